// The "Pad Input" tool window (dialog 117): the keys of the four input modes.
// A mode is chosen in the list; clicking a box and pressing a key assigns that
// key and moves to the next box, so eight presses enter a whole mode. The
// window works on a copy of the key sets, which OK makes the pads' own.
#pragma once

#include "platform/platform.h"

DialogTemplate padInputTemplate();
void padInputProc(Dialog& dialog, const DialogEvent& event);
