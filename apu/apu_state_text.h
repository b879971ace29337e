// The APU's fields in a save state: decimal text, one group of values a line.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int apuTextFieldCount = 86;

// The values of a state's APU text, checked but not yet in the APU.
struct ApuTextValues {
  int64_t values[apuTextFieldCount] = {};
};

void writeApuText(std::FILE* file);
// Reads the fields written by writeApuText and stops after the line feed that
// ends the DMC group. On garbage, missing or out-of-range values it returns
// false and leaves the APU as it was.
bool readApuText(std::FILE* file);
// The same in two steps: reading and checking without touching the APU, then applying.
bool readApuText(std::FILE* file, ApuTextValues& out);
void applyApuText(const ApuTextValues& text);
