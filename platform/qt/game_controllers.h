// Game controllers through SDL2's GameController API: the first two
// controllers drive pad 1 and pad 2; controllers arrive and leave while the
// program runs. Each pad button is taken from one controller button (the
// mapping); the left stick adds the four directions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct _SDL_GameController;

// The controller button (an SDL_GameControllerButton) of each pad button in
// the pads' order A, B, Select, Start, Up, Down, Left, Right; -1 for none.
using ControllerMapping = std::array<int, 8>;

class GameControllers {
 public:
  // `notify` receives the texts that tell the user of arrivals and removals.
  explicit GameControllers(std::function<void(const std::string&)> notify);
  ~GameControllers();
  GameControllers(const GameControllers&) = delete;
  GameControllers& operator=(const GameControllers&) = delete;

  bool available() const { return subsystem_; }
  // Takes what SDL has waiting: controllers arriving and leaving, presses.
  void update();
  // The pad buttons held on the pad's controller and those pressed since the
  // last read (bit set = held).
  uint8_t read(int pad);
  // Presses since the last call on the pad's controller: the controller
  // button last pressed, or -1.
  int takeLastPress(int pad);
  // The pad's controller's name, "" when it has none.
  std::string name(int pad) const;

  const ControllerMapping& mapping(int pad) const { return mappings_[pad & 1]; }
  void setMapping(int pad, const ControllerMapping& mapping) { mappings_[pad & 1] = mapping; }

  // The common layout: the right face button is A, the bottom one B, Back is
  // Select, Start is Start, the D-pad gives the directions.
  static ControllerMapping defaultMapping();
  // SDL's own names of the buttons ("a", "dpup", ...), kept in the settings.
  static std::string buttonName(int button);
  static int buttonFromName(const std::string& name);  // -1 when unknown
  // What the mapping dialog shows for a button ("B (right)", "D-pad Up", ...).
  static std::string buttonLabel(int button);

  // How far the left stick must lean (of 32767) to press a direction.
  static constexpr int stickDeadZone = 12000;

 private:
  struct Slot {
    _SDL_GameController* controller = nullptr;
    int32_t instance = -1;
    uint8_t pressed = 0;  // pad buttons pressed since the last read
    int lastPress = -1;
  };
  void open(int deviceIndex);
  void close(int32_t instance);
  void fillFreeSlots();
  int slotOf(int32_t instance) const;
  uint8_t padButtonsOf(int pad, int button) const;

  std::function<void(const std::string&)> notify_;
  bool subsystem_ = false;
  std::array<Slot, 2> slots_;
  std::array<ControllerMapping, 2> mappings_;
};
