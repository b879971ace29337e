// Music files ripped from games, with their driver code: NSF (a 128-byte
// header, then the program), NSF2 (an NSF with feature flags, whose program
// may be followed by metadata chunks) and NSFe (chunks only: a 4-byte
// length, a 4-byte tag, the bytes). Reading checks everything the player
// relies on and says what is wrong in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The chips of the header's expansion byte ($7B), by bit.
enum MusicChip : uint8_t {
  chipVrc6 = 0x01,
  chipVrc7 = 0x02,
  chipFds = 0x04,
  chipMmc5 = 0x08,
  chipN163 = 0x10,
  chipSunsoft5b = 0x20,
};
constexpr uint8_t knownChips = 0x3F;

// Bits of the header's TV byte ($7A).
enum MusicTv : uint8_t { musicPal = 0x01, musicDual = 0x02 };

struct MusicTrack {
  std::string title;
  int32_t lengthMs = -1;  // -1: not given
  int32_t fadeMs = -1;
};

struct MusicFile {
  enum class Kind { nsf, nsf2, nsfe } kind = Kind::nsf;
  uint16_t loadAddress = 0;
  uint16_t initAddress = 0;
  uint16_t playAddress = 0;
  int songCount = 0;
  int startingSong = 1;  // 1 up
  uint16_t ntscMicroseconds = 16666;
  uint16_t palMicroseconds = 19997;
  uint8_t banks[8] = {};  // what $5FF8-$5FFF start with
  bool bankSwitched = false;
  uint8_t tv = 0;  // MusicTv bits
  uint8_t chips = 0;
  std::string title, artist, copyright, ripper;
  std::vector<uint8_t> program;
  std::vector<MusicTrack> tracks;  // songCount entries
  // The chunk "plst": the songs (1 up) in the order they play; empty, all in turn.
  std::vector<int> playlist;
  // NSF2's feature flags.
  bool irqSupport = false;
  bool suppressPlay = false;

  // The program as the player's memory holds it: banks of 4 KB from $8000
  // (from $6000 for an FDS file without bank switching), the program at its
  // load address; a bank-switched program starts in its first bank at the
  // load address's place in 4 KB.
  uint32_t padding() const;
  uint32_t bankCount() const;
};

// Whether the bytes begin as an NSF or NSFe file does.
bool isMusicFile(const uint8_t* bytes, size_t size);
// Whether the name ends in .nsf or .nsfe (any case).
bool hasMusicFileName(const std::string& path);

// False with `problem` set to a sentence for the user when the file cannot be played.
bool readMusicFile(const uint8_t* bytes, size_t size, MusicFile& music, std::string& problem);
