// The window-message transport between processes of the same user: one Unix
// datagram socket per window, named after the window handle, in a folder that
// only the user may enter. The emulator and the companion editor both use it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// The folder that holds the sockets of every window of this user.
std::string messageSocketFolder();
std::string messageSocketPath(WindowHandle window);
// Creates the socket folder (mode 0700) when missing; false when it exists but
// belongs to another user or others may enter it.
bool ensureMessageSocketFolder();

// Sends one message to the socket of `window`; false when nobody listens there.
bool sendWindowDatagram(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Whether a window of that handle has its socket open.
bool windowSocketExists(WindowHandle window);

// The receiving end of one window.
class MessageSocket {
 public:
  MessageSocket() = default;
  ~MessageSocket() { close(); }
  MessageSocket(const MessageSocket&) = delete;
  MessageSocket& operator=(const MessageSocket&) = delete;

  bool open(WindowHandle window);
  void close();
  int fd() const { return fd_; }
  // Takes one waiting datagram from a sender of the same user; false when none waits.
  bool receive(WindowMessage& out);

 private:
  int fd_ = -1;
  std::string path_;
};
