// The desktop's Lua script: one at a time, run from the Script window, its
// output and errors kept for the window, its drawing over the picture, and
// the last ten scripts kept in the settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int recentScriptCount = 10;

// Newest first.
extern std::vector<std::string> recentScripts;

// Starts the script (ending one that runs); false when it could not be
// loaded or failed at once, as its output then says.
bool runScript(const std::string& path);
void stopScript();
// The last script run, from its start.
void restartScript();
bool scriptRunning();
// The script last run, "" before the first.
const std::string& scriptPath();
// One line: running, waiting for the machine, finished, stopped, or the error.
std::string scriptStatusText();

// The script's print output, its errors ("FILE:LINE: message") and the
// engine's own lines about its start and end, oldest first; the oldest go
// beyond a few thousand lines.
const std::vector<std::string>& scriptOutput();
// How many lines the output has had since it was last cleared.
uint64_t scriptOutputTotal();
void clearScriptOutput();
// Told after every change of the output or the status (the Script window).
void setScriptListener(void (*listener)());

void takeRecentScripts();  // from the settings
void keepRecentScripts();  // into the settings
// The end of the session: the script ends (its exit function runs).
void endScriptSession();
void resetScriptSession();
