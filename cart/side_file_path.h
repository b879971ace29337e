// Files kept per image beside the executable: states/ and save/.
#pragma once

#include <string>

// The executable's folder, ending in its '/' (or '\\').
std::string executableFolder();

// The folder that holds the files kept per image, ending in '/': the
// executable's, unless another was chosen ("" chooses the executable's again).
std::string sideFileFolder();
void setSideFileFolder(const std::string& folder);

// The side-file folder + subdirectory (created when missing, unless asked
// not to) + the image's file name with its extension replaced.
std::string sideFilePath(const char* subdirectory, const char* extension, bool createFolder = true);
