#include "platform/posix/replacement_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {
  temporary_ = target_ + ".XXXXXX";
  int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    temporary_.clear();
    return;
  }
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
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  // Keep the permissions a newly created file would have had.
  if (ok) {
    mode_t mask = umask(0);
    umask(mask);
    chmod(temporary_.c_str(), 0666 & ~mask);
  }
  if (!ok || std::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  temporary_.clear();
  return true;
}
