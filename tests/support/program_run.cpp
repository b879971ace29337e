/*
 * Quoted arguments are joined into one popen command; standard output returns through the pipe,
 * and standard error is read from its file after pclose has waited for the end.
 */
#include "tests/support/program_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

std::string shellQuoted(const std::string& text) {
  std::string result = "'";
  // A quote inside the text closes the quoting, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& errorsPath) {
  std::string command;
  for (const std::string& argument : arguments) command += shellQuoted(argument) + " ";
  command += "2>" + shellQuoted(errorsPath);
  ProgramRun result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = readText(errorsPath);
  return result;
}
