/*
 * Turns errno values and file modes into the short phrases that messages are built from;
 * regularFileProblem combines both, and its result stays empty when the path opens and is a
 * regular file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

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

std::string regularFileProblem(const std::string& path) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that fstat can tell its
  // type instead of the call waiting.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return openProblem(errno);
  struct stat info {};
  std::string problem;
  if (fstat(fd, &info) != 0)
    problem = openProblem(errno);
  else if (!S_ISREG(info.st_mode))
    problem = kindProblem(info.st_mode);
  close(fd);
  return problem;
}

std::string kindProblem(unsigned mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a pipe (FIFO), not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}
