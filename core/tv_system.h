// Choosing the TV system the machine runs: NTSC or PAL.
#pragma once

// The user's choice: stops the run and asks the frame loop for a restart.
void selectMode(int mode);
// Applies a TV system: the front end is told (the menu shows it), the window
// height and the APU's timing follow.
void switchMode(int mode);
