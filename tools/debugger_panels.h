// The parts of the debugger window beside its listing and run control, each
// filling and answering its own controls (tools/debugger_window.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// Breakpoints: the kind, address, bank and condition fields, and the list.
void fillBreakpointKinds(Dialog& dialog);
void showBreakpoints(Dialog& dialog);
void addChosenBreakpoint(Dialog& dialog);
void toggleChosenBreakpoint(Dialog& dialog);
void removeChosenBreakpoint(Dialog& dialog);

// Registers: the edits and flag boxes, taken over by "Set" while stopped.
void showRegisterEdits(Dialog& dialog);
void setRegistersFromEdits(Dialog& dialog);

// The stack from S up to $01FF, and the watch list.
void showStack(Dialog& dialog);
void fillWatchChoices(Dialog& dialog);
void showWatches(Dialog& dialog);
void addChosenWatch(Dialog& dialog);
void removeChosenWatch(Dialog& dialog);
void forgetWatches();

// A label and comment for an address, kept in the image's label file.
void labelAddress(Dialog& dialog, uint16_t address);

// The code/data log of the .cdl form: recorded, saved and read in.
void showCodeDataLogState(Dialog& dialog);
void toggleCodeDataLog(Dialog& dialog);
void saveCodeDataLog(Dialog& dialog);
void loadCodeDataLog(Dialog& dialog);

std::string trimmed(const std::string& text);
