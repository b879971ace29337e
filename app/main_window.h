// The main window's procedure: commands, run control, TV system, save slots,
// tool windows and dropped files.
#pragma once

#include "platform/platform.h"
#include "tools/tool_window_table.h"

extern bool savedRunning;

void mainWindowProc(const WindowMessage& message);
void runLoop();
// Makes the window when it is made on first show, shows it and sends it the
// focus message (the windows refresh on it).
void showToolWindow(ToolWindow index);
void runCommand(int command);
// The Open command: asks for an image and loads it; 1 when none was chosen,
// else what loading it came to.
int openImageDialog();
// F11, Alt+Enter and "Full Screen": the picture alone on the screen, or back in its window.
void toggleFullScreen();
