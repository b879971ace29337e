// The strongest frequency of a sample stream, by scanning a DFT.
#pragma once

#include <cstdint>
#include <vector>

double strongestFrequency(const std::vector<int16_t>& samples, double sampleRate, double low,
                          double high);
