// The bank pointers view (dialog 110, "Pointers"): the PRG banks at $8000-$FFFF,
// the sources of the eight pattern slots and the interrupt vectors.
#pragma once

#include "platform/platform.h"

// The window's control ids.
namespace bankPointers {
enum Control {
  prg8000 = 1002,
  prgA000 = 1005,
  prgC000 = 1006,
  prgE000 = 1007,
  pattern0000 = 1008,  // the eight pattern slots are 1008-1015
  nmiVector = 1016,
  resetVector = 1017,
  irqVector = 1018,
  refreshBox = 1019,
};
}  // namespace bankPointers

DialogTemplate bankPointersTemplate();
void bankPointersProc(Dialog& dialog, const DialogEvent& event);
// Every field from the current mapping; without an image the fields keep their texts.
void refreshBankPointers(Dialog& dialog);
