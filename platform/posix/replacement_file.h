// Writes a file beside its target and renames it over the target only when
// everything was written, so a failed or short write keeps the previous file.
// The temporary file is TARGET.XXXXXX, locked while it is written.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class ReplacementFile {
 public:
  explicit ReplacementFile(std::string target);
  ~ReplacementFile();  // drops the temporary file unless commit() succeeded
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  std::FILE* file() const { return file_; }
  // True when all bytes were written.
  bool write(const void* data, size_t bytes);
  // Flushes, closes and renames over the target; false leaves the target untouched.
  bool commit();

 private:
  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Removes the temporary files that replacements in `folder` left behind when
// the program was killed while writing: "NAME.XXXXXX" for every NAME that
// `owned` accepts. A temporary file whose writer still runs is locked and stays.
void removeLeftoverReplacements(const std::string& folder, bool (*owned)(const std::string& name));
