// Keys in DirectInput scan-code numbering (set-1 codes, extended keys OR 0x80)
// from what the desktop's key events carry.
#pragma once

#include <cstdint>

// The scan code of an X11 key code (evdev code + 8), 0 when the key has none.
int scanCodeFromX11(uint32_t x11KeyCode);

// For key events without a native code (synthesized ones): the scan code of a
// Qt key, the keypad flag telling the numeric pad from the main block.
int scanCodeFromQtKey(int qtKey, bool keypad);
