// Arbitrary bytes as a movie (FM2 or pad script): read, and an FM2 written
// from it reads back frame for frame.
#include <cstdint>
#include <string>

#include "input/fm2_file.h"
#include "input/pad_movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PadMovie movie;
  std::string error;
  if (!parseMovie(std::string(reinterpret_cast<const char*>(data), size), movie, error)) return 0;
  // A short text may promise millions of frames; writing them out tells nothing new.
  if (movie.frames.size() > 100000) return 0;
  PadMovie again;
  const std::string text = fm2Text(movie, Fm2Facts{"fuzz", "base64:AA==", "0-0"});
  if (!parseMovie(text, again, error) || again.frames != movie.frames) __builtin_trap();
  return 0;
}
