// Start-up, the main loop and shutdown, in their fixed order.
#pragma once

#include <string>

int appMain(const std::string& commandLine);
void takeCommandLine(const std::string& commandLine);
int runMainWindow();
int initSubsystems();
int initCore();
void finishStartup();
void shutdownSubsystems();
void createToolWindows();
void destroyToolWindows();
