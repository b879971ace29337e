/*
 * Turns a key event into a scan code by two separate routes. The first takes an X11 key code,
 * drops the offset of 8 and reads a 256-entry table that is built from an identity range and a
 * list of exceptions. The second takes a Qt key value and searches constant pair lists, trying the
 * numeric pad list first when the keypad flag is set. Both routes answer 0 for a key they don't
 * know, so a list must not map a key to 0.
 */
#include "platform/qt/scan_codes.h"

#include <Qt>
#include <array>

namespace {

// Linux evdev key codes 1-88 are the set-1 codes themselves (Escape 1 ... F12 88).
constexpr int identityLimit = 88;

// One row of a mapping: `from` is the number an event carries, `to` the scan code. Rows of
// evdevExtended use `from` as an index into a 256-entry table and cut `to` to a byte, so both must
// stay within 0 to 255 there. Qt key values such as Qt::Key_Escape are far larger and need the
// int.
struct Pair {
  int from;
  int to;
};

// evdev codes above 88 and their DirectInput numbers.
constexpr Pair evdevExtended[] = {
    {89, 0x73},   // RO -> ABNT_C1
    {92, 0x79},   // Henkan -> Convert
    {93, 0x70},   // Katakana/Hiragana -> Kana
    {94, 0x7B},   // Muhenkan -> NoConvert
    {96, 156},    // keypad Enter
    {97, 157},    // Right Control
    {98, 181},    // keypad /
    {99, 183},    // SysRq / Print
    {100, 184},   // Right Alt
    {102, 199},   // Home
    {103, 200},   // Up
    {104, 201},   // Page Up
    {105, 203},   // Left
    {106, 205},   // Right
    {107, 207},   // End
    {108, 208},   // Down
    {109, 209},   // Page Down
    {110, 210},   // Insert
    {111, 211},   // Delete
    {113, 160},   // Mute
    {114, 174},   // Volume Down
    {115, 176},   // Volume Up
    {116, 222},   // Power
    {117, 0x8D},  // keypad =
    {119, 197},   // Pause
    {121, 0xB3},  // keypad ,
    {124, 0x7D},  // Yen
    {125, 219},   // Left Win
    {126, 220},   // Right Win
    {127, 221},   // Menu
    {128, 232},   // Web Stop
    {140, 161},   // Calculator
    {142, 223},   // Sleep
    {143, 227},   // Wake
    {155, 236},   // Mail
    {156, 230},   // Web Favorites
    {157, 235},   // My Computer
    {158, 234},   // Web Back
    {159, 233},   // Web Forward
    {163, 153},   // Next Track
    {164, 162},   // Play/Pause
    {165, 144},   // Previous Track
    {166, 164},   // Media Stop
    {172, 178},   // Web Home
    {173, 231},   // Web Refresh
    {183, 0x64},  // F13
    {184, 0x65},  // F14
    {185, 0x66},  // F15
    {217, 229},   // Web Search
    {226, 237},   // Media Select
};

// Spreads the sparse list over a table that can be indexed directly. Entries start as 0, so gaps
// in the list such as 90, 91 and 95 stay without a scan code.
std::array<uint8_t, 256> buildEvdevTable() {
  std::array<uint8_t, 256> table{};
  for (int code = 1; code <= identityLimit; ++code) table[code] = static_cast<uint8_t>(code);
  // Runs after the identity loop, so a row for a code up to 88 would replace the identity value.
  // The row {103, 200} sets table[103] to 200, which is the 72 of keypad 8 plus 0x80.
  for (const Pair& pair : evdevExtended) table[pair.from] = static_cast<uint8_t>(pair.to);
  return table;
}

// Serves keys outside the numeric pad, and pad keys that qtKeypad lacks. Qt has one value for both
// Shift keys and one for both Control keys, so this route gives the left-hand codes 42 and 29 for
// either side. Backtab shares 15 with Tab because Qt reports Shift+Tab as Backtab.
constexpr Pair qtMainBlock[] = {
    {Qt::Key_Escape, 1},
    {Qt::Key_1, 2},
    {Qt::Key_2, 3},
    {Qt::Key_3, 4},
    {Qt::Key_4, 5},
    {Qt::Key_5, 6},
    {Qt::Key_6, 7},
    {Qt::Key_7, 8},
    {Qt::Key_8, 9},
    {Qt::Key_9, 10},
    {Qt::Key_0, 11},
    {Qt::Key_Minus, 12},
    {Qt::Key_Equal, 13},
    {Qt::Key_Backspace, 14},
    {Qt::Key_Tab, 15},
    {Qt::Key_Backtab, 15},
    {Qt::Key_Q, 16},
    {Qt::Key_W, 17},
    {Qt::Key_E, 18},
    {Qt::Key_R, 19},
    {Qt::Key_T, 20},
    {Qt::Key_Y, 21},
    {Qt::Key_U, 22},
    {Qt::Key_I, 23},
    {Qt::Key_O, 24},
    {Qt::Key_P, 25},
    {Qt::Key_BracketLeft, 26},
    {Qt::Key_BracketRight, 27},
    {Qt::Key_Return, 28},
    {Qt::Key_Control, 29},
    {Qt::Key_A, 30},
    {Qt::Key_S, 31},
    {Qt::Key_D, 32},
    {Qt::Key_F, 33},
    {Qt::Key_G, 34},
    {Qt::Key_H, 35},
    {Qt::Key_J, 36},
    {Qt::Key_K, 37},
    {Qt::Key_L, 38},
    {Qt::Key_Semicolon, 39},
    {Qt::Key_Apostrophe, 40},
    {Qt::Key_QuoteLeft, 41},
    {Qt::Key_Shift, 42},
    {Qt::Key_Backslash, 43},
    {Qt::Key_Z, 44},
    {Qt::Key_X, 45},
    {Qt::Key_C, 46},
    {Qt::Key_V, 47},
    {Qt::Key_B, 48},
    {Qt::Key_N, 49},
    {Qt::Key_M, 50},
    {Qt::Key_Comma, 51},
    {Qt::Key_Period, 52},
    {Qt::Key_Slash, 53},
    {Qt::Key_Asterisk, 55},
    {Qt::Key_Alt, 56},
    {Qt::Key_Space, 57},
    {Qt::Key_CapsLock, 58},
    {Qt::Key_F1, 59},
    {Qt::Key_F2, 60},
    {Qt::Key_F3, 61},
    {Qt::Key_F4, 62},
    {Qt::Key_F5, 63},
    {Qt::Key_F6, 64},
    {Qt::Key_F7, 65},
    {Qt::Key_F8, 66},
    {Qt::Key_F9, 67},
    {Qt::Key_F10, 68},
    {Qt::Key_NumLock, 69},
    {Qt::Key_ScrollLock, 70},
    {Qt::Key_Plus, 78},
    {Qt::Key_F11, 87},
    {Qt::Key_F12, 88},
    {Qt::Key_F13, 0x64},
    {Qt::Key_F14, 0x65},
    {Qt::Key_F15, 0x66},
    {Qt::Key_Enter, 156},
    {Qt::Key_Print, 183},
    {Qt::Key_SysReq, 183},
    {Qt::Key_AltGr, 184},
    {Qt::Key_Pause, 197},
    {Qt::Key_Home, 199},
    {Qt::Key_Up, 200},
    {Qt::Key_PageUp, 201},
    {Qt::Key_Left, 203},
    {Qt::Key_Right, 205},
    {Qt::Key_End, 207},
    {Qt::Key_Down, 208},
    {Qt::Key_PageDown, 209},
    {Qt::Key_Insert, 210},
    {Qt::Key_Delete, 211},
    {Qt::Key_Meta, 219},
    {Qt::Key_Super_L, 219},
    {Qt::Key_Super_R, 220},
    {Qt::Key_Menu, 221},
    {Qt::Key_VolumeMute, 160},
    {Qt::Key_VolumeDown, 174},
    {Qt::Key_VolumeUp, 176},
    {Qt::Key_MediaPlay, 162},
    {Qt::Key_MediaTogglePlayPause, 162},
    {Qt::Key_MediaStop, 164},
    {Qt::Key_MediaNext, 153},
    {Qt::Key_MediaPrevious, 144},
};

// Keys of the numeric pad (with and without Num Lock).
constexpr Pair qtKeypad[] = {
    {Qt::Key_0, 82},       {Qt::Key_1, 79},        {Qt::Key_2, 80},      {Qt::Key_3, 81},
    {Qt::Key_4, 75},       {Qt::Key_5, 76},        {Qt::Key_6, 77},      {Qt::Key_7, 71},
    {Qt::Key_8, 72},       {Qt::Key_9, 73},        {Qt::Key_Period, 83}, {Qt::Key_Comma, 83},
    {Qt::Key_Insert, 82},  {Qt::Key_End, 79},      {Qt::Key_Down, 80},   {Qt::Key_PageDown, 81},
    {Qt::Key_Left, 75},    {Qt::Key_Clear, 76},    {Qt::Key_Right, 77},  {Qt::Key_Home, 71},
    {Qt::Key_Up, 72},      {Qt::Key_PageUp, 73},   {Qt::Key_Delete, 83}, {Qt::Key_Minus, 74},
    {Qt::Key_Plus, 78},    {Qt::Key_Asterisk, 55}, {Qt::Key_Slash, 181}, {Qt::Key_Enter, 156},
    {Qt::Key_Return, 156}, {Qt::Key_Equal, 0x8D},
};

// Searches from the front, so the first row wins if a key is listed twice.
int lookUp(const Pair* begin, const Pair* end, int key) {
  for (const Pair* pair = begin; pair != end; ++pair)
    if (pair->from == key) return pair->to;
  return 0;
}

}  // namespace

int scanCodeFromX11(uint32_t x11KeyCode) {
  // Built on the first call and kept for later ones.
  static const std::array<uint8_t, 256> table = buildEvdevTable();
  // Accepts 8 to 263. The value 8 itself reads entry 0, which is unmapped and gives 0 as well.
  if (x11KeyCode < 8 || x11KeyCode - 8 >= table.size()) return 0;
  // Key code 111 reads entry 103 and gives 200 for Up; key code 9 reads entry 1 and gives 1 for
  // Escape.
  return table[x11KeyCode - 8];
}

// Qt uses the same value for a key on the pad and its twin elsewhere, so the flag decides:
// Qt::Key_Left gives 75 with it and 203 without, Qt::Key_Return 156 or 28.
int scanCodeFromQtKey(int qtKey, bool keypad) {
  if (keypad) {
    // A miss goes on to the main block. Num Lock with the keypad flag isn't in qtKeypad and gets
    // its 69 there.
    if (int code = lookUp(std::begin(qtKeypad), std::end(qtKeypad), qtKey)) return code;
  }
  return lookUp(std::begin(qtMainBlock), std::end(qtMainBlock), qtKey);
}
