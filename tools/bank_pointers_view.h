// The bank pointers view (dialog 110, "Pointers"): the PRG banks at $8000-$FFFF,
// the sources of the eight pattern slots and the interrupt vectors.
#pragma once

#include "platform/platform.h"

constexpr int bankPointersRefreshBox = 1019;

DialogTemplate bankPointersTemplate();
void bankPointersProc(Dialog& dialog, const DialogEvent& event);
// Every field from the current mapping; without an image the fields keep their texts.
void refreshBankPointers(Dialog& dialog);
