// Archives written with libarchive for the tests: zip, 7z and gzip files
// holding the members given.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class ArchiveFormat { zip, sevenZip, gzip };

using ArchiveMembers = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// False when libarchive could not write it.
bool writeArchive(const std::string& path, ArchiveFormat format, const ArchiveMembers& members);
