// The path of the image the user opened, or is about to open. An image inside
// an archive is named ARCHIVE#member.
#pragma once

#include <optional>
#include <string>

constexpr int imagePathSize = 260;

extern char imagePath[imagePathSize];

void setImagePath(const std::string& path);  // cut to what imagePath holds

struct ArchiveReference {
  std::string archive;
  std::string member;
};

// ARCHIVE#member split at the first '#' behind which an existing file ends;
// nothing when the whole path is a file or no such '#' is in it.
std::optional<ArchiveReference> archiveReferenceOf(const std::string& path);
// The file the image comes from: the archive, or the image itself.
std::string imageFileOnDisk(const std::string& path);
// The image's own file name, without folders: the member's for an archive.
std::string imageFileName(const std::string& path);
// The file of that extension ("ips") named as the image is, in the folder of
// the file on disk: Game.ips beside Game.nes, or beside the archive holding it.
std::string besideImage(const std::string& path, const std::string& extension);
