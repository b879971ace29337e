/*
 * Holds the current image path and takes apart paths of the form ARCHIVE#member. The other helpers
 * rely on archiveReferenceOf, which asks the file system, so their answers depend on which files
 * exist at the time of the call.
 */
#include "cart/image_path.h"

#include <sys/stat.h>

#include <cstring>

char imagePath[imagePathSize] = {};

void setImagePath(const std::string& path) {
  std::strncpy(imagePath, path.c_str(), imagePathSize - 1);
  // strncpy writes no terminator when the path fills the space it is given.
  imagePath[imagePathSize - 1] = '\0';
}

namespace {

bool isFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::optional<ArchiveReference> archiveReferenceOf(const std::string& path) {
  if (path.find('#') == std::string::npos || isFile(path)) return std::nullopt;
  // For "a#b.zip#Game.nes" with only "a#b.zip" on disk, the first '#' is rejected and the second
  // one splits. A '#' at the very end names no member and is skipped.
  for (size_t mark = path.find('#'); mark != std::string::npos; mark = path.find('#', mark + 1)) {
    if (mark + 1 < path.size() && isFile(path.substr(0, mark)))
      return ArchiveReference{path.substr(0, mark), path.substr(mark + 1)};
  }
  return std::nullopt;
}

std::string imageFileOnDisk(const std::string& path) {
  if (auto reference = archiveReferenceOf(path)) return reference->archive;
  return path;
}

std::string imageFileName(const std::string& path) {
  auto reference = archiveReferenceOf(path);
  const std::string& named = reference ? reference->member : path;
  const size_t nameStart = named.find_last_of("/\\");
  return nameStart == std::string::npos ? named : named.substr(nameStart + 1);
}

std::string besideImage(const std::string& path, const std::string& extension) {
  const std::string onDisk = imageFileOnDisk(path);
  const size_t folderEnd = onDisk.find_last_of('/');
  std::string name = imageFileName(path);
  // A leading dot is not taken for an extension, so ".nes" stays whole.
  // "/roms/pack.zip#sub/Game.nes" with "ips" gives "/roms/Game.ips".
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
    name.erase(dot);
  return (folderEnd == std::string::npos ? std::string() : onDisk.substr(0, folderEnd + 1)) + name +
         "." + extension;
}
