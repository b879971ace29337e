/*
 * Maps the way a script ended to the runner's exit status and sends its output lines to standard
 * output.
 */
#include "runner/script_run.h"

#include <cstdio>

int RunnerScript::exitStatus() const {
  if (failed()) {
    std::fprintf(stderr, "script: %s\n", engine_.error().c_str());
    return exitScriptFailed;
  }
  // A script that simply ran to its end gives 0.
  return exited() ? engine_.exitCode() : 0;
}

void RunnerScript::print(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

void RunnerScript::message(const std::string& text) { print(text); }
