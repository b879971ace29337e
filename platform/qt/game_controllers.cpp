/*
 * Keeps up to two SDL controllers in two slots, one per pad, and turns their buttons and left
 * stick into a byte of pad buttons. update() drains the SDL event queue: arrivals and removals
 * fill and empty the slots, while button presses are stored in the slot. read() then merges those
 * stored presses with the live state of the buttons and the stick. Presses therefore get into a
 * slot only through update(), so it has to run regularly alongside read().
 */
#include "platform/qt/game_controllers.h"

#include <SDL.h>

#include <utility>

namespace {

// The value is both the index into a ControllerMapping and the bit number in the byte from read():
// padStart is 3, so its bit is 0x08. Reordering changes both.
enum PadButton { padA, padB, padSelect, padStart, padUp, padDown, padLeft, padRight };

struct ButtonLabel {
  SDL_GameControllerButton button;
  const char* label;
};

constexpr ButtonLabel buttonLabels[] = {
    {SDL_CONTROLLER_BUTTON_A, "A (bottom)"},
    {SDL_CONTROLLER_BUTTON_B, "B (right)"},
    {SDL_CONTROLLER_BUTTON_X, "X (left)"},
    {SDL_CONTROLLER_BUTTON_Y, "Y (top)"},
    {SDL_CONTROLLER_BUTTON_BACK, "Back"},
    {SDL_CONTROLLER_BUTTON_GUIDE, "Guide"},
    {SDL_CONTROLLER_BUTTON_START, "Start"},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, "Left Stick"},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "Right Stick"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Left Shoulder"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "Right Shoulder"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "D-pad Up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "D-pad Down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "D-pad Left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "D-pad Right"},
};

std::string padNumber(int pad) { return std::to_string(pad + 1); }

}  // namespace

GameControllers::GameControllers(std::function<void(const std::string&)> notify)
    : notify_(std::move(notify)) {
  // The arrays hold plain ints, and 0 is SDL's A button rather than "none", so both mappings need
  // real values from the start.
  mappings_ = {defaultMapping(), defaultMapping()};
  // The program handles SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Controllers that are already there arrive as events on the first update.
  subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

GameControllers::~GameControllers() {
  // The controllers are closed while the subsystem that opened them is still running.
  for (Slot& slot : slots_)
    if (slot.controller) SDL_GameControllerClose(slot.controller);
  // SDL counts the starts of a subsystem, so only a start that succeeded is matched with a quit.
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

ControllerMapping GameControllers::defaultMapping() {
  ControllerMapping mapping{};
  mapping[padA] = SDL_CONTROLLER_BUTTON_B;
  mapping[padB] = SDL_CONTROLLER_BUTTON_A;
  mapping[padSelect] = SDL_CONTROLLER_BUTTON_BACK;
  mapping[padStart] = SDL_CONTROLLER_BUTTON_START;
  mapping[padUp] = SDL_CONTROLLER_BUTTON_DPAD_UP;
  mapping[padDown] = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
  mapping[padLeft] = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
  mapping[padRight] = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  return mapping;
}

std::string GameControllers::buttonName(int button) {
  // SDL returns null for a number that is no button, such as -1; that becomes the empty string.
  const char* name =
      SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  return name ? name : "";
}

int GameControllers::buttonFromName(const std::string& name) {
  if (name.empty()) return -1;
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
  return button == SDL_CONTROLLER_BUTTON_INVALID ? -1 : button;
}

std::string GameControllers::buttonLabel(int button) {
  for (const ButtonLabel& entry : buttonLabels)
    if (entry.button == button) return entry.label;
  // Buttons outside the table still get a text, namely SDL's own name for them.
  return button < 0 ? "(none)" : buttonName(button);
}

void GameControllers::update() {
  if (!subsystem_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_CONTROLLERDEVICEADDED:
        // For an arrival `which` is a device index; for removals and button events it is the
        // instance id, which is why only this case goes through open().
        open(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        close(event.cdevice.which);
        fillFreeSlots();
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (int pad = slotOf(event.cbutton.which); pad >= 0) {
          // Storing the press keeps a tap that starts and ends between two reads from being lost.
          slots_[pad].pressed |= padButtonsOf(pad, event.cbutton.button);
          // The raw controller button is kept even when no pad button uses it, so that it can
          // still be picked for a mapping.
          slots_[pad].lastPress = event.cbutton.button;
        }
        break;
      default:
        break;
    }
  }
}

void GameControllers::open(int deviceIndex) {
  // A controller may be offered twice, by its arrival event and by fillFreeSlots(); the one that
  // already has a slot is left alone.
  if (slotOf(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0) return;
  // A free slot has instance -1, so this search gives the lowest free pad.
  int pad = slotOf(-1);
  if (pad < 0) return;  // both pads have their controller
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  slots_[pad] = Slot{controller, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))};
  notify_("Controller " + padNumber(pad) + " connected: " + name(pad));
}

void GameControllers::close(int32_t instance) {
  int pad = slotOf(instance);
  if (pad < 0) return;
  SDL_GameControllerClose(slots_[pad].controller);
  // An empty Slot frees the pad and drops its stored presses. The mapping belongs to the pad, not
  // the slot, and stays.
  slots_[pad] = Slot{};
  notify_("Controller " + padNumber(pad) + " removed");
}

// A pad whose controller left takes one that waited for a free pad.
void GameControllers::fillFreeSlots() {
  for (int index = 0; index < SDL_NumJoysticks() && slotOf(-1) >= 0; ++index)
    if (SDL_IsGameController(index)) open(index);
}

int GameControllers::slotOf(int32_t instance) const {
  for (int pad = 0; pad < 2; ++pad)
    if (slots_[pad].instance == instance) return pad;
  return -1;
}

uint8_t GameControllers::padButtonsOf(int pad, int button) const {
  uint8_t bits = 0;
  // One controller button may serve several pad buttons, so the search goes on after a match. In
  // the default mapping SDL's B is at index 0 and gives 0x01.
  for (int i = 0; i < 8; ++i)
    if (mappings_[pad][i] == button) bits |= static_cast<uint8_t>(1u << i);
  return bits;
}

uint8_t GameControllers::read(int pad) {
  Slot& slot = slots_[pad & 1];
  if (!slot.controller) return 0;
  // Taking the stored presses clears them, so each counts for one read; a button still down is
  // found again by the live query below.
  uint8_t held = std::exchange(slot.pressed, 0);
  const ControllerMapping& mapping = mappings_[pad & 1];
  for (int i = 0; i < 8; ++i)
    if (mapping[i] >= 0 && SDL_GameControllerGetButton(
                               slot.controller, static_cast<SDL_GameControllerButton>(mapping[i])))
      held |= static_cast<uint8_t>(1u << i);
  const int x = SDL_GameControllerGetAxis(slot.controller, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(slot.controller, SDL_CONTROLLER_AXIS_LEFTY);
  // SDL's y axis grows downwards. The limits are exclusive, and two directions can combine: x
  // 20000 and y -15000 give Right (0x80) and Up (0x10), together 0x90.
  if (x < -stickDeadZone) held |= 1u << padLeft;
  if (x > stickDeadZone) held |= 1u << padRight;
  if (y < -stickDeadZone) held |= 1u << padUp;
  if (y > stickDeadZone) held |= 1u << padDown;
  return held;
}

// Independent of read(), which leaves lastPress alone. A press waits here until taken, so a caller
// that wants only new ones first takes and drops the old one.
int GameControllers::takeLastPress(int pad) { return std::exchange(slots_[pad & 1].lastPress, -1); }

std::string GameControllers::name(int pad) const {
  SDL_GameController* controller = slots_[pad & 1].controller;
  if (!controller) return "";
  const char* text = SDL_GameControllerName(controller);
  // A nameless controller gets a general text, because "" means that the pad has no controller.
  return text && *text ? text : "game controller";
}
