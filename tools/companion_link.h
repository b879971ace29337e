// The link to the companion editor, Quillmerehold: it announces its window
// with message 23344, and the emulator asks it through the same message to
// open one of the machine's memory blocks or to show one byte of a block.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Command bytes in the low byte of wParam; the block index is in the byte above.
constexpr uint8_t suiteAnnounce = '2';  // from the suite, lParam its window
constexpr uint8_t suiteOpenBlock = 0x26;
constexpr uint8_t suiteShowByte = 0x91;  // lParam the byte's offset in the block's data

// The suite's window as it last announced itself; 0 until then.
extern WindowHandle suiteWindow;

void suiteAnnounced(uintptr_t wParam, intptr_t lParam);

// Hands the block of that name to the running suite, or starts the suite
// beside the executable with the name when none answers.
void openBlockInSuite(const char* blockName);

// Asks the known suite to show one byte of a block and brings it forward;
// false when no suite is known or it did not take the message.
bool showByteInSuite(int blockIndex, uint32_t offset);
