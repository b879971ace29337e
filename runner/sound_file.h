// The sample stream of the run as a WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 16-bit mono 44100 Hz PCM.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples);
