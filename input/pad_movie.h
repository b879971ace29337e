// A movie: the pads' buttons frame by frame from a power-on, with the resets
// made between frames. Pad scripts and FM2 files both read into one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum MovieCommand : uint8_t {
  movieSoftReset = 1,  // before the frame: the Reset button
  moviePower = 2,      // before the frame: power off and on
};

struct MovieFrame {
  uint8_t held[2] = {};  // bit i = button i held (A B Select Start Up Down Left Right)
  uint8_t commands = 0;  // MovieCommand bits
  bool operator==(const MovieFrame&) const = default;
};

// Longer movies (over 92 hours) are refused rather than held in memory.
constexpr int largestMovieFrames = 20000000;

struct PadMovie {
  std::vector<MovieFrame> frames;
  bool pal = false;
  long long rerecords = 0;
  std::string romChecksum;  // FM2's "base64:..." of the ROM's MD5, "" when unknown
  // The CRC-32 of the last frame's picture, when the file gives it.
  std::optional<uint32_t> lastPictureCrc;
  // The timing model it was made in, when the file says.
  std::optional<bool> exactTiming;
};

// A pad script or an FM2 movie, told apart by their text. False with `error`
// naming the line that is wrong.
bool parseMovie(const std::string& text, PadMovie& movie, std::string& error);
bool readMovieFile(const std::string& path, PadMovie& movie, std::string& error);
// Whether the text is an FM2 movie (it begins with its "version" line).
bool looksLikeFm2(const std::string& text);
bool isFm2File(const std::string& path);
