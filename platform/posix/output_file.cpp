#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/platform.h"

namespace {

constexpr int mostLinks = 40;  // as the kernel follows at most
constexpr int readerWaitTries = 50;
constexpr useconds_t readerWaitMicroseconds = 10000;

// The file a link that leads to nothing yet names, following links to links;
// `path` itself when it is no link. Empty after too many links.
std::string danglingTarget(std::string path) {
  for (int links = 0; links < mostLinks; ++links) {
    struct stat info {};
    char target[PATH_MAX];
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0) return path;
    target[length] = '\0';
    const size_t slash = path.rfind('/');
    const bool relative = target[0] != '/' && slash != std::string::npos;
    path = relative ? path.substr(0, slash + 1) + target : std::string(target);
  }
  return "";
}

mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(const std::string& path, Mode mode) {
  if (path.empty()) {
    problem_ = "no file name was given";
    return;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      problem_ = openProblem(errno);
      return;
    }
    target_ = danglingTarget(path);
    if (target_.empty())
      problem_ = openProblem(ELOOP);
    else
      openRegular(mode);
  } else if (S_ISREG(info.st_mode)) {
    char resolved[PATH_MAX];
    target_ = realpath(path.c_str(), resolved) ? resolved : path;
    // Even a user who may write anything keeps a file that was made read-only.
    if ((info.st_mode & 0222) == 0)
      problem_ = "it is read-only";
    else if (access(target_.c_str(), W_OK) != 0)
      problem_ = openProblem(errno);
    else {
      keptMode_ = static_cast<int>(info.st_mode & 07777);
      openRegular(mode);
    }
  } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
    target_ = path;
    openThrough(static_cast<int>(info.st_mode));
  } else {
    problem_ = S_ISDIR(info.st_mode) ? "it is a folder" : kindProblem(info.st_mode);
  }
}

void OutputFile::openRegular(Mode mode) {
  if (mode == replace) {
    openReplacement();
    return;
  }
  const int fd = open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!file_) {
    problem_ = openProblem(errno);
    if (fd >= 0) close(fd);
    return;
  }
  through_ = true;
}

void OutputFile::openReplacement() {
  temporary_ = target_ + ".XXXXXX";
  int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    problem_ = openProblem(errno);
    temporary_.clear();
    return;
  }
  // Tells a running writer's file from a leftover of a killed one.
  flock(fd, LOCK_EX);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    problem_ = openProblem(errno);
    close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

// A pipe whose reader is still starting (`reader < pipe &`) gets a moment;
// one that no program reads is then refused, never waited on for good.
void OutputFile::openThrough(int fileType) {
  int fd = -1;
  for (int tries = 0; tries < readerWaitTries; ++tries) {
    fd = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO) break;
    usleep(readerWaitMicroseconds);
  }
  if (fd < 0) {
    problem_ = errno == ENXIO ? "no program reads the pipe" : openProblem(errno);
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 ||
      (info.st_mode & S_IFMT) != (static_cast<mode_t>(fileType) & S_IFMT)) {
    problem_ = "the file changed while it was opened";
    close(fd);
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    problem_ = openProblem(errno);
    close(fd);
    return;
  }
  through_ = true;
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool OutputFile::write(const void* data, size_t bytes) {
  if (!file_ || failed_) return false;
  errno = 0;
  const bool complete = bytes == 0 || std::fwrite(data, 1, bytes, file_) == bytes;
  if (!complete) {
    failed_ = true;
    problem_ = std::strerror(errno != 0 ? errno : EIO);
  }
  return complete;
}

bool OutputFile::commit() {
  if (!file_) return false;
  errno = 0;
  bool ok = !failed_ && std::fflush(file_) == 0 && (through_ || fsync(fileno(file_)) == 0);
  if (ok && !through_) {
    fchmod(fileno(file_), keptMode_ >= 0 ? static_cast<mode_t>(keptMode_) : newFileMode());
    // Renamed while still open and locked, so no start-up takes it for a leftover.
    ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
  }
  if (!ok && !failed_) problem_ = std::strerror(errno != 0 ? errno : EIO);
  if (std::fclose(file_) != 0 && ok && through_) {
    ok = false;
    problem_ = std::strerror(errno);
  }
  file_ = nullptr;
  if (ok) temporary_.clear();
  return ok;
}

namespace {

constexpr size_t uniqueSuffixBytes = 7;  // ".XXXXXX" as mkstemp fills it

// The name of the file that `name` was to replace, or "" when it is no temporary file.
std::string replacedName(const std::string& name) {
  if (name.size() <= uniqueSuffixBytes || name[name.size() - uniqueSuffixBytes] != '.') return "";
  for (size_t i = name.size() - uniqueSuffixBytes + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return "";
  return name.substr(0, name.size() - uniqueSuffixBytes);
}

bool isLeftover(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // Still as mkstemp made it: a file of ours that only we may read (the
  // finished file gets the usual permissions), which no writer holds locked.
  bool gone = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
              (info.st_mode & 07777) == 0600 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return gone;
}

}  // namespace

void takeWriteSignalsAsErrors() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void removeLeftoverReplacements(const std::string& folder, bool (*owned)(const std::string& name)) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const std::string target = replacedName(name);
    if (target.empty() || !owned(target)) continue;
    const std::string path = entry.path().string();
    if (isLeftover(path)) unlink(path.c_str());
  }
}
