#include "core/breakpoint_file.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cart/side_file_path.h"
#include "core/breakpoints.h"
#include "core/front_end.h"
#include "core/input_file.h"
#include "core/machine_state.h"
#include "core/output_file.h"
#include "platform/platform.h"

namespace {

constexpr const char* folder = "debug/";
constexpr const char* extension = "bp";
constexpr const char* heading =
    "# Orvandine breakpoints: KIND [ADDRESS[-ADDRESS] [bank N]] [off] [if CONDITION]\n";
// More than anyone sets by hand; a longer file is not ours.
constexpr size_t mostLines = 4096;
constexpr uint64_t mostBytes = 1 << 20;

bool filesUsed = false;
std::string imageFile;  // the loaded image's breakpoint file, empty when none is kept
// Set when a load fails and tested when saving, so a file with a mistake in it is not overwritten.
bool fileDamaged = false;

// Reads the file into `list`; false with the reason when a line is not a breakpoint.
bool readLines(std::istream& in, std::vector<Breakpoint>& list, std::string& error) {
  std::string line;
  size_t number = 0;
  while (std::getline(in, line)) {
    if (++number > mostLines) {
      error = "it has more than " + std::to_string(mostLines) + " lines";
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    std::string problem;
    std::optional<Breakpoint> breakpoint = parseBreakpoint(line, problem);
    if (!breakpoint) {
      error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
    list.push_back(*breakpoint);
  }
  return true;
}

// Only a regular file of a sensible size is read: a pipe or device in its
// place is refused at once.
bool readFile(const std::string& path, std::vector<Breakpoint>& list, std::string& error) {
  std::string text;
  if (!readRegularFile(path, mostBytes, text, error)) return false;
  std::istringstream in(text);
  return readLines(in, list, error);
}

}  // namespace

void useBreakpointFiles(bool use) {
  filesUsed = use;
  imageFile.clear();
  fileDamaged = false;
}

void loadImageBreakpoints() {
  if (!filesUsed) return;
  imageFile = sideFilePath(folder, extension, false);
  fileDamaged = false;
  std::vector<Breakpoint> list;
  std::string error;
  if (!InputFile(imageFile).missing() && !readFile(imageFile, list, error)) {
    fileDamaged = true;
    list.clear();
    reportError("The breakpoint file " + imageFile + " is damaged (" + error +
                "); its breakpoints are not used, and breakpoints set now are not saved "
                "until the file is mended or removed.");
  }
  setBreakpoints(std::move(list));
}

void saveImageBreakpoints() {
  if (!filesUsed || imageFile.empty() || fileDamaged || !machine.imageLoaded) return;
  const std::vector<Breakpoint>& list = breakpoints();
  if (list.empty()) {
    std::remove(imageFile.c_str());
    return;
  }
  platform().createDirectory(imageFile.substr(0, imageFile.find_last_of('/') + 1));
  OutputFile out(imageFile);
  bool written = out.write(heading, std::char_traits<char>::length(heading));
  for (const Breakpoint& breakpoint : list) {
    const std::string line = breakpointText(breakpoint) + "\n";
    written = written && out.write(line.data(), line.size());
  }
  if (!written || !out.commit()) reportError("Could not write the breakpoint file " + imageFile);
}
