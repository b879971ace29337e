/*
 * Turns text commands into input on SDL virtual joysticks. Bytes written to the FIFO wake a socket
 * notifier on the Qt event loop, are cut into lines and run one at a time, with each outcome
 * printed to stderr. Every attached device holds an open joystick and one reference on SDL's game
 * controller subsystem, and detaching gives both back.
 */
#include "platform/qt/virtual_controllers.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <sstream>

VirtualControllers::~VirtualControllers() {
  while (!attached_.empty()) detach(count());
}

bool VirtualControllers::run(const std::string& command) {
  std::istringstream words(command);
  std::string verb, name;
  words >> verb;
  if (verb == "attach") return attach();
  if (verb == "detach") {
    // With nothing after the verb the extraction leaves this default, the last device. A word that
    // is no number stores 0, which joystick() turns down.
    int number = count();
    words >> number;
    return detach(number);
  }
  if (verb == "press" || verb == "release") {
    int number = 1;
    words >> name >> number;
    SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    SDL_Joystick* device = joystick(number);
    return device && button != SDL_CONTROLLER_BUTTON_INVALID &&
           SDL_JoystickSetVirtualButton(device, button, verb == "press") == 0;
  }
  if (verb == "axis") {
    int value = 0, number = 1;
    words >> name >> value >> number;
    SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
    SDL_Joystick* device = joystick(number);
    // The range is checked before the cast, since 40000 would otherwise wrap to -25536 as a
    // Sint16.
    return device && axis != SDL_CONTROLLER_AXIS_INVALID && value >= -32768 && value <= 32767 &&
           SDL_JoystickSetVirtualAxis(device, axis, static_cast<Sint16>(value)) == 0;
  }
  return false;
}

bool VirtualControllers::attach() {
  // SDL counts these initializations, so each success needs exactly one SDL_QuitSubSystem: below
  // when attaching fails, otherwise in detach().
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  // One axis and one button per SDL game controller constant, so run() can pass those constants
  // directly as indices.
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  SDL_Joystick* device = index < 0 ? nullptr : SDL_JoystickOpen(index);
  if (!device) {
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return false;
  }
  attached_.push_back(device);
  return true;
}

bool VirtualControllers::detach(int number) {
  SDL_Joystick* device = joystick(number);
  if (!device) return false;
  // Read before the close, which ends the use of the pointer. Device indices shift as joysticks
  // come and go, so the loop finds the device by this ID.
  const SDL_JoystickID instance = SDL_JoystickInstanceID(device);
  SDL_JoystickClose(device);
  for (int index = 0; index < SDL_NumJoysticks(); ++index)
    if (SDL_JoystickGetDeviceInstanceID(index) == instance) SDL_JoystickDetachVirtual(index);
  // Later devices move down: with three attached, detaching 1 makes the old 2 and 3 the new 1 and
  // 2.
  attached_.erase(attached_.begin() + (number - 1));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  return true;
}

SDL_Joystick* VirtualControllers::joystick(int number) const {
  return number >= 1 && number <= count() ? attached_[number - 1] : nullptr;
}

std::unique_ptr<VirtualControllerFifo> VirtualControllerFifo::fromEnvironment() {
  const char* path = std::getenv("ORVANDINE_VIRTUAL_CONTROLLER");
  if (!path || !*path) return nullptr;
  // Read and write: the FIFO never reads as ended when a writer goes away.
  const int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
    std::fprintf(stderr, "orvandine: ORVANDINE_VIRTUAL_CONTROLLER: %s is not a FIFO\n", path);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  return std::make_unique<VirtualControllerFifo>(fd);
}

// Takes over the descriptor, which the destructor closes.
VirtualControllerFifo::VirtualControllerFifo(int fd) : fd_(fd) {
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readLines(); });
}

VirtualControllerFifo::~VirtualControllerFifo() {
  // The notifier goes first, so that it never watches a closed descriptor.
  notifier_.reset();
  close(fd_);
}

// A line may span calls: "att" and then "ach\n" give one "attach". The unfinished part waits in
// pending_.
void CommandLines::take(std::string_view bytes,
                        const std::function<void(const std::string&)>& line) {
  for (char c : bytes) {
    if (c == '\n') {
      if (!dropping_) line(pending_);
      pending_.clear();
      dropping_ = false;
    } else if (!dropping_) {
      pending_ += c;
      // 4096 bytes still pass; the 4097th starts dropping, which lasts until the next newline.
      if (pending_.size() > longestLine) {
        std::fprintf(stderr,
                     "orvandine: virtual controller: a line longer than %zu bytes is dropped\n",
                     longestLine);
        pending_.clear();
        dropping_ = true;
      }
    }
  }
}

void VirtualControllerFifo::readLines() {
  char bytes[256];
  ssize_t length;
  // The descriptor is non-blocking, so an empty FIFO makes read() return -1 and ends the loop
  // instead of stalling the event loop.
  while ((length = read(fd_, bytes, sizeof bytes)) > 0) {
    lines_.take(std::string_view(bytes, static_cast<size_t>(length)),
                [this](const std::string& line) {
                  if (line.empty()) return;
                  const bool done = controllers_.run(line);
                  std::fprintf(stderr, "orvandine: virtual controller: %s: %s\n", line.c_str(),
                               done ? "done" : "refused");
                });
  }
}
