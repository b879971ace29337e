#include "suite/block_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace {

// Never waits: a pipe planted under the name is opened at once, then refused.
int openByName(const std::string& name) {
  return shm_open(("/" + name).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC, 0);
}

}  // namespace

std::unique_ptr<BlockFile> BlockFile::open(const std::string& name, std::string& error) {
  const std::string quoted = "\"" + name + "\"";
  int fd = openByName(name);
  if (fd < 0) {
    int cause = errno;
    if (cause == ENOENT)
      error = "there is no shared block " + quoted + " (has the emulator ended?)";
    else
      error = "the shared block " + quoted + " cannot be opened: " + std::strerror(cause);
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = "the shared block " + quoted + " is no memory block: " + kindProblem(info.st_mode);
    return nullptr;
  }
  if (fstat(fd, &info) != 0 || info.st_uid != getuid()) {
    ::close(fd);
    error = "the shared block " + quoted + " does not belong to you";
    return nullptr;
  }
  // The emulator makes its blocks for its user alone; one that others may
  // open was not made by it, or not for this user's eyes only.
  if ((info.st_mode & 077) != 0) {
    ::close(fd);
    error = "the shared block " + quoted + " is open to other users";
    return nullptr;
  }
  return std::unique_ptr<BlockFile>(new BlockFile(fd, name, info.st_dev, info.st_ino));
}

BlockFile::~BlockFile() { ::close(fd_); }

// Asked anew on every call, since the owner may resize the block; a failure counts as size 0,
// which makes write refuse every offset.
uint64_t BlockFile::size() const {
  struct stat info {};
  return fstat(fd_, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// pread may deliver less than asked, so the loop goes on until the span is full, the block ends or
// an error stops it.
size_t BlockFile::read(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t got =
        pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

bool BlockFile::write(uint64_t offset, uint8_t value) {
  // Writing past the end would grow the block; the owner decides its size.
  if (offset >= size()) return false;
  ssize_t written;
  do {
    written = pwrite(fd_, &value, 1, static_cast<off_t>(offset));
  } while (written < 0 && errno == EINTR);
  return written == 1;
}

bool BlockFile::stillNamed() const {
  int fd = openByName(name_);
  if (fd < 0) return false;
  struct stat info {};
  // fd_ keeps the old block's inode in use, so a new block cannot have the same number.
  bool same = fstat(fd, &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
  ::close(fd);
  return same;
}
