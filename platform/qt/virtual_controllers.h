// Stand-in game controllers made with SDL's virtual joysticks, inside this
// process: for the tests, and for trying the program without a controller.
// They are driven by text commands:
//   attach                     a new controller
//   detach [N]                 removes the N-th attached one (default: the last)
//   press BUTTON [N]           holds a button (SDL's names: a b x y back start dpup ...)
//   release BUTTON [N]         lets it go
//   axis AXIS VALUE [N]        moves an axis (leftx lefty ..., -32768 to 32767)
// N counts the controllers attached and still there, from 1 (default 1).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;
struct _SDL_Joystick;

class VirtualControllers {
 public:
  VirtualControllers() = default;
  ~VirtualControllers();
  VirtualControllers(const VirtualControllers&) = delete;
  VirtualControllers& operator=(const VirtualControllers&) = delete;

  // False when the command is unknown or cannot be carried out.
  bool run(const std::string& command);
  int count() const { return static_cast<int>(attached_.size()); }

 private:
  bool attach();
  bool detach(int number);
  _SDL_Joystick* joystick(int number) const;

  std::vector<_SDL_Joystick*> attached_;
};

// Cuts the bytes that arrive into lines. A line longer than longestLine is
// no command: it is dropped whole, with one warning on stderr.
class CommandLines {
 public:
  static constexpr size_t longestLine = 4096;
  // Calls `line` for every line that `bytes` completes.
  void take(std::string_view bytes, const std::function<void(const std::string&)>& line);

 private:
  std::string pending_;
  bool dropping_ = false;
};

// When ORVANDINE_VIRTUAL_CONTROLLER names a FIFO, its lines are commands for
// virtual controllers; each one is echoed to stderr with its outcome.
// Nothing happens when the variable is unset.
class VirtualControllerFifo {
 public:
  static std::unique_ptr<VirtualControllerFifo> fromEnvironment();
  explicit VirtualControllerFifo(int fd);
  ~VirtualControllerFifo();

 private:
  void readLines();

  int fd_;
  CommandLines lines_;
  std::unique_ptr<QSocketNotifier> notifier_;
  VirtualControllers controllers_;
};
