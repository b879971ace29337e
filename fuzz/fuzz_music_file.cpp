// Arbitrary bytes as an NSF, NSF2 or NSFe file: a file that reads is one the
// player can start (a song to start at, its tracks, banks inside the file).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nsf/nsf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MusicFile music;
  std::string problem;
  if (!readMusicFile(data, size, music, problem)) {
    if (problem.empty()) std::abort();
    return 0;
  }
  if (music.songCount < 1 || music.startingSong < 1 || music.startingSong > music.songCount)
    std::abort();
  if (music.tracks.size() != static_cast<size_t>(music.songCount)) std::abort();
  if (music.program.empty() || music.padding() + music.program.size() > music.bankCount() * 4096)
    std::abort();
  if (music.bankSwitched)
    for (uint8_t bank : music.banks)
      if (bank >= music.bankCount()) std::abort();
  if (!music.bankSwitched && music.loadAddress + music.program.size() > 0x10000) std::abort();
  return 0;
}
