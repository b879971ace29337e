/*
 * Opens a file for reading and accepts it only if it is a regular file, recording its size or the
 * reason it was refused. The descriptor belongs to the constructor until `fdopen` succeeds; from
 * then on the stream owns it and the destructor closes both.
 */
#include "core/input_file.h"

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
  // Without O_NONBLOCK, opening a named pipe that has no writer would wait here, before its kind
  // could be checked.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    missing_ = errno == ENOENT;
    problem_ = openProblem(errno);
    return;
  }
  struct stat info {};
  // The open descriptor is examined, not the path, so the answer holds for the very file that will
  // be read.
  if (fstat(fd, &info) != 0) {
    problem_ = openProblem(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem_ = kindProblem(info.st_mode);
  } else {
    // Only the open needed the flag; reads go back to blocking mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = fdopen(fd, "rb");
    if (!file_) problem_ = openProblem(errno);
  }
  if (!file_) {
    close(fd);
    return;
  }
  size_ = static_cast<uint64_t>(info.st_size);
}

InputFile::~InputFile() {
  if (file_) std::fclose(file_);
}
