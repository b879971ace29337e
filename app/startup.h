// The program's start-up, message loop and shutdown, in their fixed order.
#pragma once

#include <string>

// Connects the shell to the machine: its front end, main window procedure,
// menus and tool windows. Every program and test fixture that runs the shell
// starts with it.
void installShell();

int appMain(const std::string& commandLine);
void takeCommandLine(const std::string& commandLine);
// After the main window: the subsystems, the window shown and the finishing
// steps. 0, or the failing step's code once its message has been shown.
int startSubsystems();
int runMainWindow();
void finishStartup();
void createToolWindows();
void destroyToolWindows();
