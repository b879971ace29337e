/*
 * Loads a movie from either of two text formats. readMovieFile reads the whole file and hands it
 * to parseMovie, which goes by the first eight characters: "version " leads to parseFm2, anything
 * else is taken as a pad script, which fromPadScript spreads out into single frames.
 */
#include "input/pad_movie.h"

#include <cstdio>

#include "core/input_file.h"
#include "input/fm2_file.h"
#include "input/pad_script.h"

namespace {

constexpr uint64_t largestMovieFile = 256u << 20;

// A pad script's changes held frame by frame: up to its recorded end, or
// through the frame of its last change.
bool fromPadScript(const std::string& text, PadMovie& movie, std::string& error) {
  PadScript script;
  if (!parsePadScript(text, script, error)) return false;
  // A last change at frame 9 gives 10 frames, 0 to 9; a recorded end replaces that count.
  int frames = script.changes.empty() ? 0 : script.changes.back().frame + 1;
  if (script.end) {
    frames = script.end->frames;
    movie.lastPictureCrc = script.end->crc;
  }
  if (frames > largestMovieFrames) {
    error = "the movie runs " + std::to_string(frames) + " frames, more than " +
            std::to_string(largestMovieFrames);
    return false;
  }
  movie.exactTiming = script.exactTiming;
  // Declared outside the loop so that buttons stay held until a later change of that pad; only
  // commands is cleared for each frame.
  MovieFrame frame;
  size_t next = 0, nextReset = 0;
  movie.frames.reserve(static_cast<size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    for (; next < script.changes.size() && script.changes[next].frame <= n; ++next)
      frame.held[script.changes[next].pad] = script.changes[next].buttons;
    frame.commands = 0;
    for (; nextReset < script.resets.size() && script.resets[nextReset] <= n; ++nextReset)
      if (script.resets[nextReset] == n) frame.commands = movieSoftReset;
    movie.frames.push_back(frame);
  }
  return true;
}

}  // namespace

bool looksLikeFm2(const std::string& text) { return text.rfind("version ", 0) == 0; }

bool isFm2File(const std::string& path) {
  InputFile file(path);
  char start[8] = {};
  // A file that cannot be opened or is shorter than these 8 bytes counts as not FM2.
  return file && std::fread(start, 1, sizeof start, file.get()) == sizeof start &&
         looksLikeFm2(std::string(start, sizeof start));
}

bool parseMovie(const std::string& text, PadMovie& movie, std::string& error) {
  // fromPadScript sets lastPictureCrc only when the script has an end, so an old value must be
  // cleared first.
  movie = PadMovie{};
  if (!looksLikeFm2(text)) return fromPadScript(text, movie, error);
  Fm2Header header;
  return parseFm2(text, movie, header, error);
}

bool readMovieFile(const std::string& path, PadMovie& movie, std::string& error) {
  InputFile file(path);
  if (!file) {
    error = "cannot read the movie " + path + ": " + file.problem();
    return false;
  }
  // Checked before the text is allocated, so an oversized file takes no memory; exactly 256 MB
  // still passes.
  if (file.size() > largestMovieFile) {
    error = "the movie " + path + " is larger than 256 MB";
    return false;
  }
  std::string text(static_cast<size_t>(file.size()), '\0');
  if (!text.empty() && std::fread(text.data(), 1, text.size(), file.get()) != text.size()) {
    error = "cannot read the movie " + path + " to its end";
    return false;
  }
  return parseMovie(text, movie, error);
}
