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

#include <memory>
#include <string>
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
  std::string pending_;
  std::unique_ptr<QSocketNotifier> notifier_;
  VirtualControllers controllers_;
};
