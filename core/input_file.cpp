/*
 * Opens the path without blocking, then judges the open descriptor with fstat and wraps it in a
 * stdio stream only when it is a regular file. A failure leaves file_ null and a short reason in
 * problem_, built from errno or the file mode.
 */
#include "core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string openProblem(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "there is no such file";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ELOOP:
      return "too many levels of symbolic links";
    default:
      return std::strerror(error);
  }
}

std::string kindProblem(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a pipe (FIFO), not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

}  // namespace

InputFile::InputFile(const std::string& path) {
  if (path.empty()) {
    problem_ = "no file name was given";
    return;
  }
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // ENOTDIR gets the same text as ENOENT but does not count as missing.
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
    // Only the open had to be non-blocking, so the flag comes off before the first read.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = fdopen(fd, "rb");
    if (!file_) problem_ = openProblem(errno);
  }
  // Without a stream nothing else owns the descriptor; once fdopen succeeds, fclose closes it.
  if (!file_) {
    close(fd);
    return;
  }
  size_ = static_cast<uint64_t>(info.st_size);
}

InputFile::~InputFile() {
  if (file_) std::fclose(file_);
}
