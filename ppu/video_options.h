// Video options and the main window's size.
#pragma once

extern bool showAllLines;
extern bool clipRight8;
extern int windowScale;

int shownLines();  // 240 in PAL or with showAllLines, else 224
void setWindowSize(int scale, int lines);
// Sets windowScale (1-3) and moves the "Video Size" check mark along with it;
// the window keeps its size until setWindowSize.
void selectWindowScale(int scale);
