// Runs one of our programs through the shell, as a user at a terminal would,
// and collects its exit status and what it printed.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // the exit status, -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The text quoted for the shell, whatever characters it holds.
std::string shellQuoted(const std::string& text);

std::string readText(const std::string& path);

// Runs `arguments` (the program first), standard error going through `errorsPath`.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& errorsPath);
