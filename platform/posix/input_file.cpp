/*
 * Opens a path for reading only when it leads to a regular file, and reads such a file whole up to
 * a size limit. The constructor leaves either file_ set or a reason in problem_, which
 * readRegularFile hands on.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

InputFile::InputFile(const std::string& path) {
  if (path.empty()) {
    problem_ = "no file name was given";
    return;
  }
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    missing_ = errno == ENOENT;
    problem_ = openProblem(errno);
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    problem_ = openProblem(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem_ = kindProblem(info.st_mode);
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = fdopen(fd, "rb");
    if (!file_) problem_ = openProblem(errno);
  }
  if (!file_) {
    // Without a stream the descriptor is still ours to close; after fdopen succeeds, fclose in the
    // destructor closes it.
    close(fd);
    return;
  }
  size_ = static_cast<uint64_t>(info.st_size);
}

bool readRegularFile(const std::string& path, uint64_t largest, std::string& bytes,
                     std::string& problem) {
  const InputFile file(path);
  if (!file) {
    problem = file.problem();
    return false;
  }
  if (file.size() > largest) {
    problem = "it is larger than " + std::to_string(largest) + " bytes";
    return false;
  }
  bytes.assign(static_cast<size_t>(file.size()), '\0');
  // A file that shrank since fstat gives a short count and fails here.
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    problem = "it could not be read";
    return false;
  }
  return true;
}

InputFile::~InputFile() {
  if (file_) std::fclose(file_);
}
