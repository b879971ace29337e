/*
 * Keeps one suite window per emulator by means of a locked file that holds the window's handle as
 * eight hex digits. registerOrHandOver alternates between claim, which takes the lock and writes
 * the handle, and registeredSuite, which reads the handle without locking, until one of them leads
 * to an outcome. The lock decides who is registered; the text only tells a later suite where to
 * send its block.
 */
#include "suite/suite_link.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/posix/message_transport.h"
#include "suite/hex_format.h"

namespace {

std::string registrationPath(WindowHandle emulator) {
  return messageSocketFolder() + "suite-" + hexAddress(emulator, 8);
}

// Compares device and inode of the open file with those of the path. lstat keeps a symbolic link
// at the path from passing as the file it points to.
bool sameFile(int fd, const std::string& path) {
  struct stat opened {
  }, named{};
  return fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

bool announceToEmulator(WindowHandle emulator, WindowHandle suite) {
  return sendWindowDatagram(emulator, msgCompanion, commandAnnounce, static_cast<intptr_t>(suite));
}

bool SuiteRegistration::claim(WindowHandle emulator, WindowHandle suite) {
  release();
  if (!ensureMessageSocketFolder()) return false;
  const std::string path = registrationPath(emulator);
  for (;;) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    // The lock goes with the process, so a file left behind by a killed suite can be claimed
    // again.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return false;
    }
    // A suite that was ending may have removed the file between our open and
    // our lock; then the lock guards nothing and we start over.
    if (sameFile(fd, path)) {
      fd_ = fd;
      path_ = path;
      break;
    }
    close(fd);
  }
  const std::string handle = hexAddress(suite, 8);
  // Emptied first, so that a reader in between gets fewer than 8 bytes and registeredSuite answers
  // 0 rather than an old handle.
  if (ftruncate(fd_, 0) != 0 || pwrite(fd_, handle.data(), handle.size(), 0) != 8) {
    release();
    return false;
  }
  return true;
}

void SuiteRegistration::release() {
  if (fd_ < 0) return;
  // Removed while the lock is still held. After the close another suite could lock the same file,
  // and this unlink would take its registration away.
  unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

WindowHandle registeredSuite(WindowHandle emulator) {
  // O_NONBLOCK keeps the open from waiting should the path be a pipe; the S_ISREG check then turns
  // it down.
  int fd = open(registrationPath(emulator).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return 0;
  }
  char text[9] = {};
  ssize_t got = read(fd, text, 8);
  close(fd);
  std::optional<uint32_t> handle = got == 8 ? parseNumber(std::string("0x") + text) : std::nullopt;
  return handle.value_or(0);
}

StartOutcome registerOrHandOver(SuiteRegistration& registration, const BlockAddress& block,
                                WindowHandle self) {
  using namespace std::chrono_literals;
  // 40 tries with 50 ms after each: about two seconds before giving up.
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (registration.claim(block.emulator, self)) return StartOutcome::registered;
    WindowHandle running = registeredSuite(block.emulator);
    // Block 3 gives 0x0326: the index above, the command 0x26 in the low byte.
    uintptr_t open = static_cast<uintptr_t>(block.index) << 8 | commandOpenBlock;
    if (running != 0 && running != self && sendWindowDatagram(running, msgCompanion, open, 0))
      return StartOutcome::handedOver;
    std::this_thread::sleep_for(50ms);
  }
  return StartOutcome::failed;
}
