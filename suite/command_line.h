// The program's arguments and its two command-line modes: printing a block
// and changing one of its bytes.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

struct Invocation {
  enum class Mode { editor, dump, poke, help, usageError } mode = Mode::usageError;
  std::string blockName;
  std::string offset, value;  // poke
};

// A block name holds a blank, so the words that make it up are joined again
// with single blanks: the name may come quoted or not.
Invocation parseArguments(const std::vector<std::string>& arguments);
extern const char* const usageText;

// Both return the exit status and report failures on `err` as
// "quillmerehold: WHAT".
int runDump(const std::string& blockName, std::ostream& out, std::ostream& err);
int runPoke(const std::string& blockName, const std::string& offset, const std::string& value,
            std::ostream& err);
