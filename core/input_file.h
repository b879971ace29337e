// Opens a file for reading only when it is a regular file. Opening never
// waits (a FIFO without a writer, a device) and anything but a regular file is
// refused, so no file given to the program can hang it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The whole of a regular file of at most `largest` bytes into `bytes`; false,
// with `problem` saying why, for anything else (a pipe, a device, a folder).
bool readRegularFile(const std::string& path, uint64_t largest, std::string& bytes,
                     std::string& problem);

class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  explicit operator bool() const { return file_ != nullptr; }
  std::FILE* get() const { return file_; }
  uint64_t size() const { return size_; }
  // No file of that name exists (a case several callers pass over in silence).
  bool missing() const { return missing_; }
  // Why the file could not be opened, in a few words for a message.
  const std::string& problem() const { return problem_; }

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  bool missing_ = false;
  std::string problem_;
};
