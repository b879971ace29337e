// The APU's fields in a save state: decimal text, one group of values a line.
#pragma once

#include <cstdio>

void writeApuText(std::FILE* file);
// Reads the fields written by writeApuText and stops after the line feed that
// ends the DMC group. On garbage, missing or out-of-range values it returns
// false and leaves the APU as it was.
bool readApuText(std::FILE* file);
