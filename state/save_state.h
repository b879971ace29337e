// Save states: ten slots per image.
#pragma once

#include <cstdio>
#include <string>

void saveState();
void loadState();
int writeState(std::FILE* file);
int readState(std::FILE* file);
void reportStateError(int code);
