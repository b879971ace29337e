/*
 * Turns key and controller states into one word per pad, in which a clear bit means a held button.
 * pollPads reads both sources, maps keys through keyMap by the pad's mode, drops opposite
 * directions when asked, and lays the script's override on top. The word before the override is
 * kept too, so setting or clearing an override rebuilds PadBits at once without another poll.
 * initInput has to succeed before polling, since a poll that can't read the keyboard stops the
 * machine.
 */
#include "input/pads.h"

#include <cstring>
#include <memory>

#include "core/front_end.h"
#include "core/machine_state.h"
#include "platform/platform.h"

uint8_t keyMap[4][8] = {};
uint8_t padMode[2] = {0, 3};
uint16_t PadBits[2] = {0xFF, 0xFF};
bool neverHoldOpposite = true;

namespace {

// Rows are pad modes, columns the buttons in the pads' order. By keyNames the first row is X, Z,
// A, S and then the arrow keys.
constexpr uint8_t defaultKeyMap[4][8] = {
    {45, 44, 30, 31, 200, 208, 203, 205},
    {83, 82, 16, 156, 17, 31, 30, 32},
    {31, 30, 26, 27, 200, 208, 203, 205},
    {51, 52, 37, 38, 72, 76, 75, 77},
};

// Check-mark items of the "Input One" and "Input Two" menus, by pad and mode.
enum Button { buttonUp = 4, buttonDown = 5, buttonLeft = 6, buttonRight = 7 };

std::unique_ptr<Keyboard> keyboard;
uint8_t polledKeys[256] = {};
uint16_t previousPadBits[2] = {0xFF, 0xFF};

// A script's buttons for the next frame, held or let go whatever the keys say.
struct PadOverride {
  uint8_t pressed = 0;
  uint8_t released = 0;
};
PadOverride padOverride[2];
// The words the last poll read, before any override.
uint16_t polledPadBits[2] = {0xFF, 0xFF};

// Sets the released bits first and clears the pressed ones last, so pressed would win if both
// named a button. With word 0xFF, pressed 0x01 gives 0xFE: only button 0 held.
uint16_t overridden(int pad, uint16_t word) {
  const PadOverride& o = padOverride[pad];
  return static_cast<uint16_t>((word | o.released) & ~o.pressed);
}

constexpr bool pressed(uint16_t word, int button) { return (word & (1u << button)) == 0; }

// Goes from button 7 down to 0 because each step shifts the word left, which leaves button 0 in
// bit 0. No keys down gives 0xFF.
uint16_t padWord(const uint8_t state[256], int mode) {
  uint16_t word = 0;
  for (int i = 7; i >= 0; --i)
    word = static_cast<uint16_t>((word << 1) | (state[keyMap[mode & 3][i]] == 0 ? 1 : 0));
  return word;
}

// Left wins over Right and Up over Down. Left and Right together read 0x3F; setting bit 7 gives
// 0xBF, Left alone.
uint16_t withoutOpposites(uint16_t word) {
  if (pressed(word, buttonLeft) && pressed(word, buttonRight)) word |= 1u << buttonRight;
  if (pressed(word, buttonUp) && pressed(word, buttonDown)) word |= 1u << buttonDown;
  return word;
}

}  // namespace

// Display names by scan code for the pad dialog; "???" where a code has no name.
const char* const keyNames[256] = {
    /*   0 */ "",
    "Escape",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    /*   8 */ "7",
    "8",
    "9",
    "0",
    "- (Keyboard)",
    "=",
    "Backspace",
    "Tab",
    /*  16 */ "Q",
    "W",
    "E",
    "R",
    "T",
    "Y",
    "U",
    "I",
    /*  24 */ "O",
    "P",
    "[",
    "]",
    "Return",
    "Left Control",
    "A",
    "S",
    /*  32 */ "D",
    "F",
    "G",
    "H",
    "J",
    "K",
    "L",
    ";",
    /*  40 */ "'",
    "???",
    "Left Shift",
    "\\",
    "Z",
    "X",
    "C",
    "V",
    /*  48 */ "B",
    "N",
    "M",
    ",",
    ". (Keyboard)",
    "/ (Keyboard)",
    "Right Shift",
    "* (keypad)",
    /*  56 */ "Left Alt",
    "Space",
    "Caps Lock",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    /*  64 */ "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "Num Lock",
    "Scroll Lock",
    "7 (Numpad)",
    /*  72 */ "8 (Numpad)",
    "9 (Numpad)",
    "- (Numpad)",
    "4 (Numpad)",
    "5 (Numpad)",
    "6 (Numpad)",
    "+ (Numpad)",
    "1 (Numpad)",
    /*  80 */ "2 (Numpad)",
    "3 (Numpad)",
    "0 (Numpad)",
    ". (Numpad)",
    "???",
    "???",
    "???",
    "F11",
    /*  88 */ "F12",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    /*  96 */ "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    /* 104 */ "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    /* 112 */ "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    /* 120 */ "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    /* 128 */ "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    /* 136 */ "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    /* 144 */ "Previous Track",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    /* 152 */ "???",
    "Next Track",
    "???",
    "???",
    "Enter (Numpad)",
    "Right Control",
    "???",
    "???",
    /* 160 */ "Mute",
    "Calculator",
    "Play/Pause",
    "???",
    "Media Stop",
    "???",
    "???",
    "???",
    /* 168 */ "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "Volume Down",
    "???",
    /* 176 */ "Volume Up",
    "???",
    "Web Home",
    "???",
    "???",
    "/ (Numpad)",
    "???",
    "SysRq",
    /* 184 */ "Right Alt",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    /* 192 */ "???",
    "???",
    "???",
    "???",
    "???",
    "Pause",
    "???",
    "Home",
    /* 200 */ "Up Arrow",
    "PgUp",
    "???",
    "Left Arrow",
    "???",
    "Right Arrow",
    "???",
    "End",
    /* 208 */ "Down Arrow",
    "PgDn",
    "Insert",
    "Delete",
    "???",
    "???",
    "???",
    "???",
    /* 216 */ "???",
    "???",
    "???",
    "Left Win Key",
    "Right Win Key",
    "App Menu Key",
    "Power Button",
    "Sleep Button",
    /* 224 */ "???",
    "???",
    "???",
    "Wake Key",
    "???",
    "Web Search",
    "Web Favorites",
    "Web Refresh",
    /* 232 */ "Web Stop",
    "Web Forward",
    "Web Back",
    "My Computer",
    "Mail",
    "Media Select",
    "???",
    "???",
    /* 240 */ "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    /* 248 */ "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
    "???",
};

void applyDefaultKeyMap() { std::memcpy(keyMap, defaultKeyMap, sizeof keyMap); }

// Each step needs the one before it, and the result tells which one failed; 0 is success. After a
// failure a keyboard object that was created stays until closeInput or the next call.
int initInput() {
  keyboard = platform().createKeyboard();
  if (!keyboard || !keyboard->create()) {
    reportError("Could Not create DInput");
    return 1;
  }
  if (!keyboard->createDevice()) {
    reportError("Could Not create DInput's Device");
    return 2;
  }
  if (!keyboard->setDataFormat()) {
    reportError("huh? Couldn't set data format");
    return 3;
  }
  keyboard->setCooperative();
  if (!keyboard->acquire()) {
    reportError("Couldn't Acquire dinput device");
    return 5;
  }
  return 0;
}

void closeInput() {
  keyboard.reset();
  // Without this keyDownAtLastPoll would go on reporting keys from before the close.
  std::memset(polledKeys, 0, sizeof polledKeys);
}

void pollPads() {
  uint8_t state[256] = {};
  uint8_t controllerHeld[2] = {};
  platform().readControllers(controllerHeld);
  if (!keyboard || !keyboard->readState(state)) {
    // A missing or unreadable keyboard ends the run, even when the controllers could still be
    // read.
    machine.running = false;
    // The frame still ends; let it see every button released.
    std::memset(state, 0, sizeof state);
    controllerHeld[0] = controllerHeld[1] = 0;
  }
  // Copied after the failure branch, so a failed read also leaves no key down for
  // keyDownAtLastPoll.
  std::memcpy(polledKeys, state, sizeof polledKeys);
  for (int pad = 0; pad < 2; ++pad) {
    // Has to come before PadBits is rewritten below. It takes the word with its override,
    // including one set since the last poll, as that is what was in force.
    previousPadBits[pad] = PadBits[pad];
    // A button is pressed when its key or its controller button is.
    uint16_t word = padWord(state, padMode[pad]) & static_cast<uint16_t>(~controllerHeld[pad]);
    // The filter sees keys and controller merged, so Left on one and Right on the other still
    // count as opposites. The override comes after it, so a script can hold both directions.
    polledPadBits[pad] = neverHoldOpposite ? withoutOpposites(word) : word;
    PadBits[pad] = overridden(pad, polledPadBits[pad]);
  }
}

// Replaces the pad's earlier override as a whole rather than adding to it. PadBits is rebuilt from
// the last poll's word, so buttons the new override doesn't name return to what the player held.
void setPadOverride(int pad, uint8_t pressed, uint8_t released) {
  if (pad < 0 || pad > 1) return;
  padOverride[pad] = PadOverride{pressed, static_cast<uint8_t>(released & ~pressed)};
  PadBits[pad] = overridden(pad, polledPadBits[pad]);
}

void clearPadOverride() {
  for (int pad = 0; pad < 2; ++pad) {
    // A pad without an override keeps its PadBits untouched.
    if (padOverride[pad].pressed == 0 && padOverride[pad].released == 0) continue;
    padOverride[pad] = PadOverride{};
    PadBits[pad] = polledPadBits[pad];
  }
}

bool keyDownAtLastPoll(int scanCode) { return polledKeys[scanCode & 255] != 0; }

uint16_t padBitsOfLastFrame(int pad) { return previousPadBits[pad & 1]; }

// A bad pad number is ignored, while a mode beyond 3 wraps: 5 becomes 1.
void setPadMode(int pad, int mode) {
  if (pad < 0 || pad > 1) return;
  padMode[pad] = static_cast<uint8_t>(mode & 3);
  settingChanged(ShownSetting::padModes);
}

// Reads the keyboard afresh and leaves the polled keys alone. The lowest scan code down wins: with
// 30 and 44 both down, 30 is stored. With no key down, or no readable keyboard, the working map
// stays as it was, so the caller can call again until a key arrives.
void captureKey(uint8_t (&workingKeyMap)[4][8], int mode, int button) {
  if (mode < 0 || mode > 3 || button < 0 || button > 7) return;
  uint8_t state[256] = {};
  if (!keyboard || !keyboard->readState(state)) std::memset(state, 0, sizeof state);
  for (int code = 1; code < 256; ++code) {
    if (state[code] != 0) {
      workingKeyMap[mode][button] = static_cast<uint8_t>(code);
      return;
    }
  }
}

void savePadPort(uint8_t (&bytes)[padPortSectionBytes]) {
  // Strobe step and first read count share a byte: step 1 and count 5 give 0x85. Only the step's
  // lowest bit and the count's low seven bits survive.
  bytes[0] = static_cast<uint8_t>((machine.padStrobeStep << 7) | (machine.padReadCount[0] & 0x7F));
  bytes[1] = static_cast<uint8_t>(machine.padReadCount[1] & 0x7F);
  bytes[2] = 0;
  bytes[3] = 0;
}

// Undoes savePadPort's packing: 0x85 gives step 1 and count 5. The last two bytes are ignored.
void loadPadPort(const uint8_t (&bytes)[padPortSectionBytes]) {
  machine.padStrobeStep = bytes[0] >> 7;
  machine.padReadCount[0] = bytes[0] & 0x7F;
  machine.padReadCount[1] = bytes[1] & 0x7F;
}
