/*
 * Turns the bytes of an NSF or NSFe file into a MusicFile, or into a sentence that says why it
 * can't be played. readMusicFile picks the reader by the magic: readNsf takes its values from a
 * fixed 128-byte header, readNsfe from chunks. Both fill in what playing needs, pass it through
 * checkPlayable, and only then read the chunks with titles and times, because that check also
 * sizes the track list they go into. A failure travels up as false with its text in `problem`.
 * padding and bankCount then tell how the program lies in 4 KB banks.
 */
#include "nsf/nsf_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t headerBytes = 0x80;
constexpr uint32_t bankBytes = 4096;
// What a whole player's memory can show: $8000-$FFFF in 256 banks of 4 KB.
constexpr size_t largestProgram = 256 * bankBytes;

// Both readers take little-endian values byte by byte, so neither alignment nor the host's byte
// order matters.
uint16_t word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t longWord(const uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

std::string hex(unsigned value, int digits) {
  char text[8];
  // The buffer holds seven digits and the ending zero; the callers ask for 2 or 4.
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Text of a fixed field or a chunk: up to its first zero; bytes a font has
// no letter for shown as '?'.
std::string textOf(const uint8_t* bytes, size_t size) {
  std::string text;
  for (size_t i = 0; i < size && bytes[i] != 0; ++i)
    text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '?';
  return text;
}

// The zero-ended texts of a chunk, one after another.
std::vector<std::string> textsOf(const uint8_t* bytes, size_t size) {
  std::vector<std::string> texts;
  size_t at = 0;
  while (at < size) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(bytes + at, 0, size - at));
    // A last text without its zero runs to the end of the chunk. The bytes 'A', 0, 0, 'B' give
    // "A", "" and "B", so an empty text keeps its place in the list; a zero as the very last byte
    // adds no further text.
    const size_t length = end ? static_cast<size_t>(end - (bytes + at)) : size - at;
    texts.push_back(textOf(bytes + at, length));
    at += length + 1;
  }
  return texts;
}

// Returns false so that a check can set the reason and leave in one statement.
bool fail(std::string& problem, std::string text) {
  problem = std::move(text);
  return false;
}

// ---- what every kind must hold ----
bool checkPlayable(MusicFile& m, std::string& problem) {
  if (m.chips & ~knownChips)
    return fail(problem,
                "The file asks for sound chips this player does not know (expansion bits $" +
                    hex(m.chips & ~knownChips, 2) + ")");
  if (m.songCount == 0) return fail(problem, "The file holds no song");
  // Songs count from 1 here; readNsfe has already added 1 to its file's number.
  if (m.startingSong < 1 || m.startingSong > m.songCount)
    return fail(problem, "The starting song " + std::to_string(m.startingSong) +
                             " is not one of the file's " + std::to_string(m.songCount) + " songs");
  const bool fds = m.chips & chipFds;
  if (m.loadAddress < 0x8000 && !(fds && m.loadAddress >= 0x6000))
    return fail(problem, "The load address $" + hex(m.loadAddress, 4) +
                             " lies below $8000, where only an FDS file, whose RAM begins at "
                             "$6000, may load");
  if (m.initAddress < 0x6000)
    return fail(problem,
                "The init address $" + hex(m.initAddress, 4) + " lies outside $6000-$FFFF");
  if (!m.suppressPlay && m.playAddress < 0x6000)
    return fail(problem,
                "The play address $" + hex(m.playAddress, 4) + " lies outside $6000-$FFFF");
  if (m.program.empty()) return fail(problem, "The file holds no program");
  if (m.program.size() > largestProgram)
    return fail(problem, "The program is larger than the 1 MB a player's banks can show");
  if (m.bankSwitched) {
    // At least 1, since an empty program was refused above, so banks - 1 in the message can't
    // wrap.
    const uint32_t banks = m.bankCount();
    for (int i = 0; i < 8; ++i)
      if (m.banks[i] >= banks)
        return fail(problem, "The bank register $" + hex(0x5FF8 + i, 4) + " starts at bank " +
                                 std::to_string(m.banks[i]) + ", but the file holds banks 0-" +
                                 std::to_string(banks - 1) + " only");
  } else if (m.loadAddress + m.program.size() > 0x10000) {
    // Without bank switching whatever lies past $FFFF is never seen.
    m.program.resize(0x10000 - m.loadAddress);
  }
  // A period of 0 would mean no time between calls of play. These defaults come to about 60 and 50
  // calls a second.
  if (m.ntscMicroseconds == 0) m.ntscMicroseconds = 16666;
  if (m.palMicroseconds == 0) m.palMicroseconds = 19997;
  // readMetadata fills only entries that exist, so this must come before it.
  m.tracks.resize(static_cast<size_t>(m.songCount));
  return true;
}

// ---- chunks (NSFe, and NSF2's metadata) ----
struct Chunk {
  // One byte longer than a tag and zeroed, so that it is a zero-ended string after four bytes are
  // copied in.
  char tag[5] = {};
  // Points into the file's own bytes, which must outlive the chunk.
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
};

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Splits `bytes` into chunks up to "NEND" (or the end, when `endTagNeeded` is false).
bool splitChunks(const uint8_t* bytes, size_t size, bool endTagNeeded, std::vector<Chunk>& chunks,
                 std::string& problem) {
  size_t at = 0;
  while (at < size) {
    // A header is 8 bytes: the length, then the tag. The length counts only what follows the
    // header.
    if (size - at < 8) return fail(problem, "The file ends inside a chunk's header");
    Chunk chunk;
    const uint32_t length = longWord(bytes + at);
    std::memcpy(chunk.tag, bytes + at + 4, 4);
    at += 8;
    // The tag may end up in a message, so unprintable bytes become '?'. Zeros stay and end the tag
    // early.
    for (char& c : chunk.tag)
      if (c && !std::isprint(static_cast<unsigned char>(c))) c = '?';
    // Compared with what is left rather than as at + length, which could overflow on a huge
    // length.
    if (length > size - at)
      return fail(problem,
                  std::string("The chunk \"") + chunk.tag + "\" runs past the end of the file");
    chunk.bytes = bytes + at;
    chunk.size = length;
    at += length;
    // NEND itself is not added, and whatever follows it is ignored.
    if (std::strcmp(chunk.tag, "NEND") == 0) return true;
    chunks.push_back(chunk);
  }
  if (endTagNeeded) return fail(problem, "The file has no \"NEND\" chunk at its end");
  return true;
}

// The chunks that only describe (titles, times), for NSFe and NSF2 alike.
void readMetadata(const Chunk& c, MusicFile& m) {
  const std::string tag = c.tag;
  if (tag == "auth") {
    std::vector<std::string> texts = textsOf(c.bytes, c.size);
    // Missing texts become empty and extra ones are dropped, so the four reads below are in range.
    // In an NSF2 file these replace the header's texts.
    texts.resize(4);
    m.title = texts[0];
    m.artist = texts[1];
    m.copyright = texts[2];
    m.ripper = texts[3];
  } else if (tag == "tlbl") {
    const std::vector<std::string> titles = textsOf(c.bytes, c.size);
    // Titles past the last song are dropped; songs past the last title keep an empty one.
    for (size_t i = 0; i < titles.size() && i < m.tracks.size(); ++i) m.tracks[i].title = titles[i];
  } else if (tag == "plst") {
    // An entry past the last song names nothing to play.
    m.playlist.clear();
    // The chunk counts songs from 0, the player from 1: with 3 songs, the bytes 2, 0, 5 give the
    // playlist 3, 1.
    for (size_t i = 0; i < c.size; ++i)
      if (c.bytes[i] < m.songCount) m.playlist.push_back(c.bytes[i] + 1);
  } else if (tag == "time" || tag == "fade") {
    // Reads whole 4-byte entries only, so a cut-off last one is skipped. Negative values are kept:
    // the player takes a negative length as none given and a negative fade as 0.
    for (size_t i = 0; i * 4 + 4 <= c.size && i < m.tracks.size(); ++i) {
      const auto ms = static_cast<int32_t>(longWord(c.bytes + i * 4));
      (tag == "time" ? m.tracks[i].lengthMs : m.tracks[i].fadeMs) = ms;
    }
  }
}

bool isMetadataTag(const std::string& tag) {
  return tag == "auth" || tag == "tlbl" || tag == "time" || tag == "fade";
}

// A chunk whose tag begins with a capital letter is one the player must understand.
bool refuseUnknownNeeded(const Chunk& c, std::string& problem) {
  return fail(problem, std::string("The file needs the chunk \"") + c.tag +
                           "\", which this player does not know");
}

// Needs at least the 4 bytes of the magic, which readMusicFile has compared before it calls.
bool readNsfe(const uint8_t* bytes, size_t size, MusicFile& m, std::string& problem) {
  m.kind = MusicFile::Kind::nsfe;
  std::vector<Chunk> chunks;
  if (!splitChunks(bytes + 4, size - 4, true, chunks, problem)) return false;
  // These point into `chunks`, which must not grow or shrink while they are in use. When a tag
  // occurs twice, the later chunk counts.
  const Chunk* info = nullptr;
  const Chunk* data = nullptr;
  for (const Chunk& c : chunks) {
    const std::string tag = c.tag;
    if (tag == "INFO") {
      info = &c;
    } else if (tag == "DATA") {
      data = &c;
    } else if (tag == "BANK") {
      // The chunk's presence alone turns bank switching on, even with all banks 0, unlike in an
      // NSF header. A short chunk sets only the first registers.
      m.bankSwitched = true;
      std::memcpy(m.banks, c.bytes, std::min<size_t>(c.size, 8));
    } else if (tag == "RATE") {
      // Two bytes give the NTSC period only, four give the PAL one as well.
      if (c.size >= 2) m.ntscMicroseconds = word(c.bytes);
      if (c.size >= 4) m.palMicroseconds = word(c.bytes + 2);
    } else if (tag == "NSF2") {
      if (c.size >= 1) {
        m.irqSupport = c.bytes[0] & 0x10;
        m.suppressPlay = c.bytes[0] & 0x40;
        if (c.bytes[0] & 0x20)
          return fail(problem,
                      "The file's init routine never returns, which this player does not "
                      "support");
      }
    } else if (!c.tag[0] || (isUpper(c.tag[0]) && !isMetadataTag(tag))) {
      return refuseUnknownNeeded(c, problem);
    }
  }
  if (!info) return fail(problem, "The file has no \"INFO\" chunk");
  if (info->size < 9) return fail(problem, "The \"INFO\" chunk is shorter than its 9 bytes");
  if (!data) return fail(problem, "The file has no \"DATA\" chunk");
  m.loadAddress = word(info->bytes);
  m.initAddress = word(info->bytes + 2);
  m.playAddress = word(info->bytes + 4);
  m.tv = info->bytes[6] & 3;
  m.chips = info->bytes[7];
  m.songCount = info->bytes[8];
  // The tenth byte is optional and counts from 0; without it the first song starts.
  m.startingSong = info->size >= 10 ? info->bytes[9] + 1 : 1;
  m.program.assign(data->bytes, data->bytes + data->size);
  if (!checkPlayable(m, problem)) return false;
  // A second pass, because a title or time chunk may stand before INFO, when the number of songs
  // is not known yet.
  for (const Chunk& c : chunks) readMetadata(c, m);
  return true;
}

bool readNsf(const uint8_t* bytes, size_t size, MusicFile& m, std::string& problem) {
  // Comes before any field is read: the offsets below go up to $7F.
  if (size < headerBytes)
    return fail(problem, "The file is shorter than an NSF header's 128 bytes");
  const uint8_t version = bytes[5];
  if (version != 1 && version != 2)
    return fail(problem, "NSF version " + std::to_string(version) +
                             " is not one this player knows (1 and 2 are)");
  m.kind = version == 2 ? MusicFile::Kind::nsf2 : MusicFile::Kind::nsf;
  m.songCount = bytes[6];
  m.startingSong = bytes[7];
  m.loadAddress = word(bytes + 8);
  m.initAddress = word(bytes + 0x0A);
  m.playAddress = word(bytes + 0x0C);
  m.title = textOf(bytes + 0x0E, 32);
  m.artist = textOf(bytes + 0x2E, 32);
  m.copyright = textOf(bytes + 0x4E, 32);
  m.ntscMicroseconds = word(bytes + 0x6E);
  std::memcpy(m.banks, bytes + 0x70, 8);
  // The header has no flag for bank switching; eight zeros mean the program lies straight at its
  // load address.
  m.bankSwitched = std::any_of(m.banks, m.banks + 8, [](uint8_t b) { return b != 0; });
  m.palMicroseconds = word(bytes + 0x78);
  m.tv = bytes[0x7A] & 3;
  m.chips = bytes[0x7B];
  // Unless an NSF2 header gives a length, everything after the header is program.
  size_t programEnd = size;
  bool metadataNeeded = false;
  if (version == 2) {
    const uint8_t flags = bytes[0x7C];
    m.irqSupport = flags & 0x10;
    m.suppressPlay = flags & 0x40;
    metadataNeeded = flags & 0x80;
    if (flags & 0x20)
      return fail(problem,
                  "The file's init routine never returns, which this player does not support");
    // Three bytes, low one first. 0 means the program runs to the end of the file and no chunks
    // follow it; a length of $2000 puts the first chunk at file offset $2080.
    const uint32_t length =
        bytes[0x7D] | bytes[0x7E] << 8 | static_cast<uint32_t>(bytes[0x7F]) << 16;
    if (length != 0) {
      if (length > size - headerBytes)
        return fail(problem,
                    "The program length the NSF2 header gives runs past the end of the file");
      programEnd = headerBytes + length;
    }
  }
  m.program.assign(bytes + headerBytes, bytes + programEnd);
  if (!checkPlayable(m, problem)) return false;
  // Compares file offsets, not m.program.size(), which checkPlayable may have cut down.
  if (programEnd == size) return true;
  std::vector<Chunk> chunks;
  if (!splitChunks(bytes + programEnd, size - programEnd, false, chunks, problem)) return false;
  for (const Chunk& c : chunks) {
    // Flag $80 of the header makes chunks with a capital letter binding; without it, unknown ones
    // are passed over.
    if (metadataNeeded && isUpper(c.tag[0]) && !isMetadataTag(c.tag))
      return refuseUnknownNeeded(c, problem);
    readMetadata(c, m);
  }
  return true;
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// Bytes of zero before the program's first byte. With bank switching it is the offset within a 4
// KB bank: load address $8123 gives $123. Without, it is the distance from the start of the memory
// shown, so $9000 gives $1000, or $3000 for an FDS file. The subtraction can't wrap once
// checkPlayable has accepted the load address.
uint32_t MusicFile::padding() const {
  if (bankSwitched) return loadAddress & (bankBytes - 1);
  return loadAddress - ((chips & chipFds) ? 0x6000u : 0x8000u);
}

// Rounded up, padding included: $123 (291) bytes of padding and 8000 of program make 8291, which
// needs 3 banks.
uint32_t MusicFile::bankCount() const {
  return static_cast<uint32_t>((padding() + program.size() + bankBytes - 1) / bankBytes);
}

// Looks at the magic only, so a true result does not mean that readMusicFile will accept the file.
bool isMusicFile(const uint8_t* bytes, size_t size) {
  return (size >= 5 && std::memcmp(bytes, "NESM\x1A", 5) == 0) ||
         (size >= 4 && std::memcmp(bytes, "NSFE", 4) == 0);
}

bool hasMusicFileName(const std::string& path) {
  const std::string lower = lowerCase(path);
  auto endsWith = [&](const char* end) {
    const size_t n = std::strlen(end);
    return lower.size() >= n && lower.compare(lower.size() - n, n, end) == 0;
  };
  // Both are needed, as a name in ".nsfe" does not end in ".nsf".
  return endsWith(".nsf") || endsWith(".nsfe");
}

bool readMusicFile(const uint8_t* bytes, size_t size, MusicFile& music, std::string& problem) {
  // Clears what an earlier file left. After a failure `music` may be half filled, so it is to be
  // used only when the result is true.
  music = MusicFile{};
  if (size >= 4 && std::memcmp(bytes, "NSFE", 4) == 0) return readNsfe(bytes, size, music, problem);
  if (size < 5 || std::memcmp(bytes, "NESM\x1A", 5) != 0)
    return fail(problem,
                "This is not an NSF or NSFe file: it begins with neither \"NESM\" and $1A "
                "nor \"NSFE\"");
  return readNsf(bytes, size, music, problem);
}
