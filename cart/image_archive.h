// Images kept in archives (.zip, .7z, .gz), read through libarchive with
// limits that keep a decompression bomb from filling memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An entry may unpack to at most this many bytes, and an entry past
// ratioCheckedFrom bytes to at most largestRatio times its archive's size.
constexpr size_t largestArchiveEntry = 16 * 1024 * 1024;
constexpr size_t largestRatio = 200;
constexpr size_t ratioCheckedFrom = 1024 * 1024;

// Whether the file begins as a zip, 7z or gzip file does.
bool isArchiveFile(const std::string& path);

// Where an archive comes from: a file, or bytes in memory. `name` is the
// file's name, which names the one member of a .gz file.
struct ArchiveSource {
  std::string path;
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::string name;

  static ArchiveSource file(const std::string& path);
  static ArchiveSource memory(const uint8_t* data, size_t size, const std::string& name);
};

// The members that are NES images (by their names), in archive order.
// False with `error` set when the archive cannot be read.
bool listArchiveImages(const ArchiveSource& source, std::vector<std::string>& members,
                       std::string& error);
// The bytes of one member; false with `error` set when it is missing, cannot
// be unpacked or breaks the limits.
bool readArchiveMember(const ArchiveSource& source, const std::string& member,
                       std::vector<uint8_t>& bytes, std::string& error);
