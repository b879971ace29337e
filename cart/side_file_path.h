// Files kept per image beside the executable: states/ and save/.
#pragma once

#include <string>

// The executable's folder, ending in its '/' (or '\\').
std::string executableFolder();

// The executable's folder + subdirectory (created when missing) + the image's
// file name with its extension replaced.
std::string sideFilePath(const char* subdirectory, const char* extension);
