#include "core/breakpoint_file.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cart/side_file_path.h"
#include "core/breakpoints.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "core/replacement_file.h"
#include "platform/platform.h"

namespace {

constexpr const char* folder = "debug/";
constexpr const char* extension = "bp";
constexpr const char* heading =
    "# Orvandine breakpoints: KIND [ADDRESS[-ADDRESS] [bank N]] [off] [if CONDITION]\n";
// More than anyone sets by hand; a longer file is not ours.
constexpr size_t mostLines = 4096;

bool filesUsed = false;
std::string imageFile;  // the loaded image's breakpoint file, empty when none is kept
bool fileDamaged = false;

// Reads the file into `list`; false with the reason when a line is not a breakpoint.
bool readFile(std::ifstream& in, std::vector<Breakpoint>& list, std::string& error) {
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
  if (in.bad()) {
    error = "it could not be read";
    return false;
  }
  return true;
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
  std::ifstream in(imageFile, std::ios::binary);
  std::string error;
  if (in && !readFile(in, list, error)) {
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
  ReplacementFile out(imageFile);
  bool written = out.write(heading, std::char_traits<char>::length(heading));
  for (const Breakpoint& breakpoint : list) {
    const std::string line = breakpointText(breakpoint) + "\n";
    written = written && out.write(line.data(), line.size());
  }
  if (!written || !out.commit()) reportError("Could not write the breakpoint file " + imageFile);
}
