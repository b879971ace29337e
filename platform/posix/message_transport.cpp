/*
 * Carries window messages between processes as small datagrams on Unix sockets. The socket path
 * follows from the window handle alone, so a sender needs nothing but the handle to reach a
 * window. The receiving side binds that path in open() and then drains it with receive(), while
 * sendWindowDatagram() makes a fresh socket for each message. Both sides build the address through
 * messageSocketPath() and socketAddress(), so sender and receiver must agree on them and on the
 * layout of WireMessage.
 */
#include "platform/posix/message_transport.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What travels in one datagram between windows.
struct WireMessage {
  // The fixed widths leave no padding: 4 + 4 + 8 + 8 = 24 bytes. receive() compares the datagram
  // length with this size, so a changed layout cuts off processes that still use the old one.
  uint32_t message;
  uint32_t reserved;
  uint64_t wParam;
  int64_t lParam;
};

bool socketAddress(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  // The terminating NUL must fit too, hence >=. With the 108 bytes Linux gives sun_path, 107
  // characters pass and 108 are refused; the strcpy below relies on this.
  if (path.size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  return true;
}

}  // namespace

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

bool ensureMessageSocketFolder() {
  std::string folder = messageSocketFolder();
  // Without its last '/', so that a link in its place is seen as the link.
  const std::string entry = folder.substr(0, folder.size() - 1);
  // The result is not looked at, because the folder usually exists already. The checks below judge
  // a new and an old folder alike.
  mkdir(entry.c_str(), 0700);
  struct stat info {};
  if (lstat(entry.c_str(), &info) != 0) {
    std::fprintf(stderr, "orvandine: the message folder %s cannot be made: %s\n", folder.c_str(),
                 std::strerror(errno));
    return false;
  }
  // Refuse a folder that another user owns or others can enter.
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    std::fprintf(stderr,
                 "orvandine: the message folder %s is refused: it is not a folder of this user "
                 "closed to others; the companion editor cannot reach this window\n",
                 folder.c_str());
    return false;
  }
  return true;
}

bool sendWindowDatagram(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  sockaddr_un address;
  if (!socketAddress(messageSocketPath(window), address)) return false;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  WireMessage wire{message, 0, wParam, lParam};
  bool sent = sendto(fd, &wire, sizeof wire, 0, reinterpret_cast<sockaddr*>(&address),
                     sizeof address) == static_cast<ssize_t>(sizeof wire);
  ::close(fd);
  return sent;
}

bool windowSocketExists(WindowHandle window) {
  struct stat info {};
  return window != 0 && stat(messageSocketPath(window).c_str(), &info) == 0 &&
         S_ISSOCK(info.st_mode);
}

bool MessageSocket::open(WindowHandle window) {
  close();
  if (!ensureMessageSocketFolder()) return false;
  std::string path = messageSocketPath(window);
  sockaddr_un address;
  if (!socketAddress(path, address)) return false;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // bind() fails with EADDRINUSE while any file holds the path, such as the socket file of a run
  // that ended without close().
  unlink(path.c_str());
  int on = 1;
  // SO_PASSCRED makes the kernel attach the sender's process, user and group ids to a datagram,
  // although the sender passes none. Without it receive() would find no credentials and drop
  // everything.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void MessageSocket::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  unlink(path_.c_str());
  fd_ = -1;
}

// Skips unacceptable datagrams and goes on to the next, so one of them does not hide a good
// message queued behind it. The socket is non-blocking, so an empty queue ends the loop through a
// negative result, and `out` is then left as it was.
bool MessageSocket::receive(WindowMessage& out) {
  while (fd_ >= 0) {
    WireMessage wire{};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec part{&wire, sizeof wire};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t received = recvmsg(fd_, &header, 0);
    if (received < 0) return false;
    const cmsghdr* credentials = CMSG_FIRSTHDR(&header);
    bool sameUser = credentials && credentials->cmsg_level == SOL_SOCKET &&
                    credentials->cmsg_type == SCM_CREDENTIALS &&
                    reinterpret_cast<const ucred*>(CMSG_DATA(credentials))->uid == getuid();
    // A datagram shorter than WireMessage is dropped as well, since its last fields would hold
    // zeros that nobody sent.
    if (!sameUser || received != static_cast<ssize_t>(sizeof wire)) continue;
    out = WindowMessage{};
    out.id = wire.message;
    out.wParam = static_cast<uintptr_t>(wire.wParam);
    out.lParam = static_cast<intptr_t>(wire.lParam);
    return true;
  }
  return false;
}
