#include "platform/posix/posix_platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace {

// What travels in one datagram between windows.
struct WireMessage {
  uint32_t message;
  uint32_t reserved;
  uint64_t wParam;
  int64_t lParam;
};

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

PosixPlatform::~PosixPlatform() { closeMessageSocket(); }

bool PosixPlatform::openSharedBlock(const std::string& name, size_t size, SharedBlock& out) {
  std::string shmName = "/" + name;
  int fd = shm_open(shmName.c_str(), O_CREAT | O_RDWR, 0600);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 ||
      (static_cast<size_t>(info.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0)) {
    close(fd);
    return false;
  }
  void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    close(fd);
    return false;
  }
  out.fd = fd;
  out.view = view;
  out.size = size;
  return true;
}

void PosixPlatform::releaseSharedBlock(const std::string& name, SharedBlock& block) {
  if (block.view) munmap(block.view, block.size);
  if (block.fd >= 0) {
    close(block.fd);
    shm_unlink(("/" + name).c_str());
  }
  block = SharedBlock{};
}

void* PosixPlatform::loadLibrary(const std::string& relativePath) {
  std::string path = folderOf(executablePath()) + relativePath;
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* PosixPlatform::librarySymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

void PosixPlatform::freeLibrary(void* library) {
  if (library) dlclose(library);
}

uint32_t PosixPlatform::tickMs() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void PosixPlatform::sleepMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string PosixPlatform::executablePath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

bool PosixPlatform::createDirectory(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

int PosixPlatform::startProgram(const std::string& path, const std::string& parameter) {
  if (access(path.c_str(), F_OK) != 0) {
    std::string folder = folderOf(path);
    return (!folder.empty() && access(folder.c_str(), F_OK) != 0) ? 3 : 2;
  }
  std::string program = path;
  std::string argument = parameter;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ) != 0) return 2;
  return 0;
}

std::string messageSocketFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/orvandine/";
  return "/tmp/orvandine-" + std::to_string(getuid()) + "/";
}

std::string messageSocketPath(WindowHandle window) {
  char name[16];
  std::snprintf(name, sizeof name, "%08X", window);
  return messageSocketFolder() + name;
}

bool PosixPlatform::openMessageSocket(WindowHandle window) {
  closeMessageSocket();
  std::string folder = messageSocketFolder();
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  // Refuse a folder that another user owns or others can enter.
  if (stat(folder.c_str(), &info) != 0 || info.st_uid != getuid() || (info.st_mode & 077) != 0)
    return false;
  socketPath_ = messageSocketPath(window);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath_.size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, socketPath_.c_str());
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  unlink(socketPath_.c_str());
  int on = 1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
    close(fd);
    return false;
  }
  socketFd_ = fd;
  return true;
}

void PosixPlatform::closeMessageSocket() {
  if (socketFd_ < 0) return;
  close(socketFd_);
  unlink(socketPath_.c_str());
  socketFd_ = -1;
}

bool PosixPlatform::receiveWindowMessage(WindowMessage& out) {
  while (socketFd_ >= 0) {
    WireMessage wire{};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec part{&wire, sizeof wire};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t received = recvmsg(socketFd_, &header, 0);
    if (received < 0) return false;
    const cmsghdr* credentials = CMSG_FIRSTHDR(&header);
    bool sameUser = credentials && credentials->cmsg_level == SOL_SOCKET &&
                    credentials->cmsg_type == SCM_CREDENTIALS &&
                    reinterpret_cast<const ucred*>(CMSG_DATA(credentials))->uid == getuid();
    if (!sameUser || received != static_cast<ssize_t>(sizeof wire)) continue;
    out = WindowMessage{};
    out.id = wire.message;
    out.wParam = static_cast<uintptr_t>(wire.wParam);
    out.lParam = static_cast<intptr_t>(wire.lParam);
    return true;
  }
  return false;
}

bool PosixPlatform::sendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                      intptr_t lParam) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = messageSocketPath(window);
  if (path.size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  WireMessage wire{message, 0, wParam, lParam};
  bool sent = sendto(fd, &wire, sizeof wire, 0, reinterpret_cast<sockaddr*>(&address),
                     sizeof address) == static_cast<ssize_t>(sizeof wire);
  close(fd);
  return sent;
}

bool PosixPlatform::isWindow(WindowHandle window) {
  struct stat info {};
  return window != 0 && stat(messageSocketPath(window).c_str(), &info) == 0 &&
         S_ISSOCK(info.st_mode);
}

void PosixPlatform::bringToForeground(WindowHandle) {}

namespace {
Platform* installed = nullptr;
}

Platform& platform() { return *installed; }
void installPlatform(Platform* instance) { installed = instance; }
