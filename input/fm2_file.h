// FM2 movies, the text format speed-run sites and other emulators trade: a
// header of "key value" lines, then one line per frame,
// |commands|RLDUTSBA|RLDUTSBA|| (a '.' or ' ' for a button not held), the
// commands a number (1 soft reset, 2 power).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "input/pad_movie.h"

// What the header says besides the frames, in the file's order.
using Fm2Header = std::vector<std::pair<std::string, std::string>>;

bool parseFm2(const std::string& text, PadMovie& movie, Fm2Header& header, std::string& error);

struct Fm2Facts {
  std::string romFilename;
  std::string romChecksum;  // "base64:..."
  std::string guid;
};
// The movie as an FM2 file: version 3, two pads in ports 0 and 1; the
// timing model and the last picture's CRC, when known, as comments of ours.
std::string fm2Text(const PadMovie& movie, const Fm2Facts& facts);
// One input line, with its newline.
std::string fm2FrameLine(const MovieFrame& frame);
// "base64:" and the MD5 of the bytes, as FM2 gives a ROM's checksum.
std::string fm2Checksum(const uint8_t* first, size_t firstBytes, const uint8_t* second,
                        size_t secondBytes);
// A new random GUID in FM2's form.
std::string newFm2Guid();
