#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {
  temporary_ = target_ + ".XXXXXX";
  int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    temporary_.clear();
    return;
  }
  // Tells a running writer's file from a leftover of a killed one.
  flock(fd, LOCK_EX);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

ReplacementFile::~ReplacementFile() {
  if (file_) std::fclose(file_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool ReplacementFile::write(const void* data, size_t bytes) {
  if (!file_) return false;
  bool complete = bytes == 0 || std::fwrite(data, 1, bytes, file_) == bytes;
  if (!complete) failed_ = true;
  return complete;
}

bool ReplacementFile::commit() {
  if (!file_) return false;
  bool ok = !failed_ && std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  if (ok) {
    // Keep the permissions a newly created file would have had.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fileno(file_), 0666 & ~mask);
    // Renamed while still open and locked, so no start-up takes it for a leftover.
    ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
  }
  std::fclose(file_);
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
