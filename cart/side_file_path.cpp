#include "cart/side_file_path.h"

#include <algorithm>

#include "cart/image_path.h"
#include "platform/platform.h"

std::string executableFolder() {
  std::string path = platform().executablePath();
  size_t folderEnd = path.find_last_of("/\\");
  path.erase(folderEnd == std::string::npos ? 0 : folderEnd + 1);
  return path;
}

namespace {
std::string chosenFolder;
}  // namespace

std::string sideFileFolder() { return chosenFolder.empty() ? executableFolder() : chosenFolder; }

void setSideFileFolder(const std::string& folder) {
  chosenFolder = folder;
  if (!chosenFolder.empty() && chosenFolder.back() != '/') chosenFolder += '/';
}

std::string sideFilePath(const char* subdirectory, const char* extension, bool createFolder) {
  std::string path = sideFileFolder();

  // Folder names written with '\' are folders all the same.
  std::string folder = subdirectory;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  path += folder;
  if (createFolder) platform().createDirectory(path);

  std::string name = imageFileName(imagePath);
  // Only the image's own name has an extension to replace; a name without one
  // gets the extension appended rather than cutting into the folder names.
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos)
    name += '.';
  else
    name.erase(dot + 1);
  return path + name + extension;
}
