// The main window's procedure: commands, run control, TV system, save slots,
// tool windows and dropped files.
#pragma once

#include "platform/platform.h"

extern bool savedRunning;
extern int saveSlot;

void mainWindowProc(const WindowMessage& message);
void runLoop();
void selectMode(int mode);
void switchMode(int mode);
void selectSaveSlot(int slot);
void showToolWindow(int index);
void runCommand(int command);
