// Reading NSF, NSF2 and NSFe files: every fault refused with its own
// sentence, the fields a player needs, the metadata of both chunked forms.
#include "nsf/nsf_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/machine_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, as a 6502 address is stored: $8003 at $0C becomes 03 80. It
// overwrites in place, so at + 1 must already lie inside b.
void putWord(Bytes& b, size_t at, uint16_t value) {
  b[at] = static_cast<uint8_t>(value);
  b[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Grows b by four bytes, the lowest first: 90000 ($15F90) becomes 90 5F 01 00.
void appendLong(Bytes& b, uint32_t value) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The length in front counts the data alone, not the tag or itself, so a chunk takes 8 bytes more
// than its data. Exactly four characters of the tag are copied, without the string's closing zero.
void appendChunk(Bytes& b, const char* tag, const Bytes& data) {
  appendLong(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), tag, tag + 4);
  b.insert(b.end(), data.begin(), data.end());
}

// A valid one-song NSF: load and init at $8000, play at $8003, 16 program bytes.
Bytes nsf() {
  // The zeros matter as defaults: no bank registers set, so no bank switching, and no expansion
  // chips. Tests turn a feature on by changing its byte.
  Bytes b(0x80, 0);
  std::memcpy(b.data(), "NESM\x1A", 5);
  b[5] = 1;
  // Song count and starting song; songs are counted from 1 here, so 1 and 1 name the only song.
  b[6] = 1;
  b[7] = 1;
  putWord(b, 8, 0x8000);
  putWord(b, 0x0A, 0x8000);
  putWord(b, 0x0C, 0x8003);
  std::memcpy(b.data() + 0x0E, "Title", 5);
  // The play periods in microseconds, NTSC here and PAL below: 1000000 / 16666 is about 60 calls a
  // second, 1000000 / 19997 about 50.
  putWord(b, 0x6E, 16666);
  putWord(b, 0x78, 19997);
  // $60 is the 6502's RTS, so init and play would both return at once. The program covers
  // $8000-$800F, which includes the play address.
  b.insert(b.end(), 16, 0x60);
  return b;
}

// Turns the reader's result into one string a test can compare: empty for a file that was
// accepted, else the sentence of the refusal.
std::string readProblem(const Bytes& bytes) {
  MusicFile music;
  std::string problem;
  if (readMusicFile(bytes.data(), bytes.size(), music, problem)) return "";
  return problem;
}

// One way to spoil the valid file from nsf(). The name becomes part of the test's name, so it must
// be unique and hold only letters and digits; the message may be just a part of the sentence
// expected.
struct Fault {
  const char* name;
  std::function<void(Bytes&)> damage;
  const char* message;
};

const Fault faults[] = {
    {"BadMagic", [](Bytes& b) { b[3] = 'X'; }, "This is not an NSF or NSFe file"},
    {"ShortHeader", [](Bytes& b) { b.resize(100); }, "shorter than an NSF header's 128 bytes"},
    {"UnknownVersion", [](Bytes& b) { b[5] = 3; }, "NSF version 3 is not one this player knows"},
    {"NoSongs", [](Bytes& b) { b[6] = 0; }, "The file holds no song"},
    {"StartingSongPastTheLast", [](Bytes& b) { b[7] = 2; },
     "The starting song 2 is not one of the file's 1 songs"},
    {"StartingSongZero", [](Bytes& b) { b[7] = 0; }, "The starting song 0 is not one"},
    {"LoadBelow8000", [](Bytes& b) { putWord(b, 8, 0x7000); },
     "The load address $7000 lies below $8000, where only an FDS file"},
    {"FdsLoadBelowRam",
     [](Bytes& b) {
       // An FDS file may load below $8000, but only down to $6000, where its RAM starts. The chip
       // bit is therefore set to show that $5000 is refused even so.
       putWord(b, 8, 0x5000);
       b[0x7B] = chipFds;
     },
     "The load address $5000 lies below $8000"},
    {"InitOutside", [](Bytes& b) { putWord(b, 0x0A, 0x0400); },
     "The init address $0400 lies outside $6000-$FFFF"},
    {"PlayOutside", [](Bytes& b) { putWord(b, 0x0C, 0x5000); },
     "The play address $5000 lies outside $6000-$FFFF"},
    {"BankBeyondTheFile", [](Bytes& b) { b[0x71] = 5; },
     "The bank register $5FF9 starts at bank 5, but the file holds banks 0-0 only"},
    {"UnknownChipBits", [](Bytes& b) { b[0x7B] = 0x41; },
     "sound chips this player does not know (expansion bits $40)"},
    {"NoProgram", [](Bytes& b) { b.resize(0x80); }, "The file holds no program"},
    {"Nsf2LengthPastTheEnd",
     [](Bytes& b) {
       // The length at $7D is read only in an NSF2 file, hence the version change. It claims 255
       // bytes where 16 follow the header.
       b[5] = 2;
       b[0x7D] = 0xFF;
     },
     "The program length the NSF2 header gives runs past the end of the file"},
    {"Nsf2InitThatNeverReturns",
     [](Bytes& b) {
       b[5] = 2;
       b[0x7C] = 0x20;
     },
     "init routine never returns"},
};

class HeaderFault : public ::testing::TestWithParam<Fault> {};

TEST_P(HeaderFault, IsRefusedWithItsMessage) {
  Bytes bytes = nsf();
  // The undamaged file must pass first; otherwise the refusal below could come from the builder
  // and not from the damage.
  ASSERT_EQ(readProblem(bytes), "");
  GetParam().damage(bytes);
  EXPECT_NE(readProblem(bytes).find(GetParam().message), std::string::npos) << readProblem(bytes);
}

INSTANTIATE_TEST_SUITE_P(Nsf, HeaderFault, ::testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NsfFile, ReadsTheHeaderFields) {
  Bytes bytes = nsf();
  bytes[6] = 4;
  bytes[7] = 3;
  bytes[0x7A] = musicPal;
  bytes[0x7B] = chipVrc6 | chipN163;
  // Six bytes without a closing zero: the header's own zeros end the text.
  std::memcpy(bytes.data() + 0x2E, "Artist", 6);
  // A field that fills all 32 bytes has no zero after it.
  std::memset(bytes.data() + 0x4E, 'c', 32);
  MusicFile m;
  std::string problem;
  ASSERT_TRUE(readMusicFile(bytes.data(), bytes.size(), m, problem)) << problem;
  EXPECT_EQ(m.kind, MusicFile::Kind::nsf);
  EXPECT_EQ(m.songCount, 4);
  EXPECT_EQ(m.startingSong, 3);
  EXPECT_EQ(m.playAddress, 0x8003);
  EXPECT_EQ(m.title, "Title");
  EXPECT_EQ(m.artist, "Artist");
  EXPECT_EQ(m.copyright, std::string(32, 'c'));
  EXPECT_EQ(m.tv, musicPal);
  EXPECT_EQ(m.chips, chipVrc6 | chipN163);
  EXPECT_FALSE(m.bankSwitched);
  EXPECT_EQ(m.program.size(), 16u);
  // Each song gets a track entry even though a plain NSF carries no titles or times for them.
  EXPECT_EQ(m.tracks.size(), 4u);
}

TEST(NsfFile, PlacesTheProgramInBanks) {
  Bytes bytes = nsf();
  putWord(bytes, 8, 0x8123);
  // Init moves along with the load address so that it still points at the program's first byte.
  putWord(bytes, 0x0A, 0x8123);
  MusicFile plain;
  std::string problem;
  ASSERT_TRUE(readMusicFile(bytes.data(), bytes.size(), plain, problem)) << problem;
  EXPECT_EQ(plain.padding(), 0x123u);
  // Bank-switched, the load address only places the program inside its first bank.
  putWord(bytes, 8, 0xA123);
  // One non-zero bank byte is enough to turn bank switching on. This is the last of the eight, and
  // it asks for bank 1, so the file must be long enough to have one.
  bytes[0x77] = 1;
  // 7016 program bytes after $123 (291) bytes of padding make 7307, more than one bank of 4096 and
  // less than two: banks 0 and 1.
  bytes.insert(bytes.end(), 7000, 0);
  MusicFile banked;
  ASSERT_TRUE(readMusicFile(bytes.data(), bytes.size(), banked, problem)) << problem;
  EXPECT_EQ(banked.padding(), 0x123u);
  EXPECT_EQ(banked.bankCount(), 2u);
  // An FDS program without bank switching counts from $6000, where its RAM starts.
  bytes = nsf();
  putWord(bytes, 8, 0x6000);
  bytes[0x7B] = chipFds;
  MusicFile fds;
  ASSERT_TRUE(readMusicFile(bytes.data(), bytes.size(), fds, problem)) << problem;
  EXPECT_EQ(fds.padding(), 0u);
}

TEST(NsfFile, CutsAProgramThatRunsPastTheTopOfMemory) {
  Bytes bytes = nsf();
  putWord(bytes, 8, 0xFFF0);
  putWord(bytes, 0x0A, 0xFFF0);
  putWord(bytes, 0x0C, 0xFFF0);
  // The file now holds 116 program bytes, but from $FFF0 to $FFFF there is room for 16. The other
  // 100 are dropped and the file is still accepted.
  bytes.insert(bytes.end(), 100, 0x60);
  MusicFile m;
  std::string problem;
  ASSERT_TRUE(readMusicFile(bytes.data(), bytes.size(), m, problem)) << problem;
  EXPECT_EQ(m.program.size(), 16u);
}

TEST(NsfFile, ReadsNsf2FlagsAndTheMetadataAfterItsProgram) {
  Bytes bytes = nsf();
  bytes[5] = 2;
  bytes[0x7C] = 0x40;  // no play routine
  bytes[0x7D] = 16;    // the program's 16 bytes, then chunks
  Bytes titles = {'O', 'n', 'e', 0};
  appendChunk(bytes, "tlbl", titles);
  Bytes times;
  appendLong(times, 90000);
  appendChunk(bytes, "time", times);
  appendChunk(bytes, "NEND", {});
  MusicFile m;
  std::string problem;
  ASSERT_TRUE(readMusicFile(bytes.data(), bytes.size(), m, problem)) << problem;
  EXPECT_EQ(m.kind, MusicFile::Kind::nsf2);
  EXPECT_TRUE(m.suppressPlay);
  // The given length ends the program, so the chunk bytes behind it are not taken for code.
  EXPECT_EQ(m.program.size(), 16u);
  EXPECT_EQ(m.tracks[0].title, "One");
  EXPECT_EQ(m.tracks[0].lengthMs, 90000);
  // With bit 7 the metadata may hold a chunk the player must know.
  Bytes needs = nsf();
  needs[5] = 2;
  needs[0x7C] = 0x80;
  // The length is still needed here: it marks where the metadata with the unknown chunk begins.
  needs[0x7D] = 16;
  appendChunk(needs, "ZZZZ", {1});
  EXPECT_NE(readProblem(needs).find("needs the chunk \"ZZZZ\""), std::string::npos);
}

// An NSFe file in memory: INFO, DATA, then the chunks given.
Bytes nsfe(const std::vector<std::pair<const char*, Bytes>>& chunks, bool withEnd = true) {
  Bytes b = {'N', 'S', 'F', 'E'};
  // Load and init at $8000, play at $8003, low bytes first, then the TV system and chips (both 0),
  // two songs, and the starting song counted from 0.
  appendChunk(b, "INFO", {0x00, 0x80, 0x00, 0x80, 0x03, 0x80, 0, 0, 2, 0});
  appendChunk(b, "DATA", Bytes(16, 0x60));
  for (const auto& [tag, data] : chunks) appendChunk(b, tag, data);
  if (withEnd) appendChunk(b, "NEND", {});
  return b;
}

TEST(NsfeFile, RefusesWhatItCannotPlay) {
  struct Case {
    Bytes bytes;
    const char* message;
  };
  Bytes noInfo = {'N', 'S', 'F', 'E'};
  appendChunk(noInfo, "DATA", Bytes(16, 0x60));
  appendChunk(noInfo, "NEND", {});
  Bytes longChunk = nsfe({});
  // The low byte of the length, right after the four magic bytes: 10 becomes 255, while the whole
  // file has 54 bytes.
  longChunk[4] = 0xFF;  // INFO's length
  const Case cases[] = {
      {noInfo, "The file has no \"INFO\" chunk"},
      {nsfe({}, false), "no \"NEND\" chunk at its end"},
      {longChunk, "The chunk \"INFO\" runs past the end of the file"},
      {nsfe({{"ZZZZ", {}}}), "The file needs the chunk \"ZZZZ\", which this player does not know"},
      {nsfe({{"BANK", {0, 9}}}), "The bank register $5FF9 starts at bank 9"},
  };
  // Each message is searched for as a part of the sentence, so the cases need not spell it out in
  // full.
  for (const Case& c : cases)
    EXPECT_NE(readProblem(c.bytes).find(c.message), std::string::npos) << readProblem(c.bytes);
  // A chunk that only describes is skipped when it is not known.
  EXPECT_EQ(readProblem(nsfe({{"zzzz", {1, 2, 3}}})), "");
}

TEST(NsfeFile, ReadsTheTrackTitlesTimesAndAuthorsOfAnAssembledFile) {
  const Bytes bytes = readFileBytes(testRom("music/nsfe_tracks.nsfe"));
  ASSERT_FALSE(bytes.empty());
  MusicFile m;
  std::string problem;
  ASSERT_TRUE(readMusicFile(bytes.data(), bytes.size(), m, problem)) << problem;
  EXPECT_EQ(m.kind, MusicFile::Kind::nsfe);
  EXPECT_EQ(m.songCount, 3);
  EXPECT_EQ(m.startingSong, 2);  // INFO counts from 0
  EXPECT_EQ(m.loadAddress, 0x8000);
  EXPECT_EQ(m.title, "NSFe tracks");
  EXPECT_EQ(m.artist, "Somebody");
  EXPECT_EQ(m.copyright, "2027");
  EXPECT_EQ(m.ripper, "Nobody");
  ASSERT_EQ(m.tracks.size(), 3u);
  EXPECT_EQ(m.tracks[0].title, "First");
  EXPECT_EQ(m.tracks[1].title, "Second");
  EXPECT_EQ(m.tracks[2].title, "Third");
  EXPECT_EQ(m.tracks[0].lengthMs, 1000);
  EXPECT_EQ(m.tracks[1].lengthMs, 2500);
  // -1 marks a time the file does not give. It differs from 0, which is a real value: the first
  // track's fade of 0 is given, the third's is not.
  EXPECT_EQ(m.tracks[2].lengthMs, -1);
  EXPECT_EQ(m.tracks[0].fadeMs, 0);
  EXPECT_EQ(m.tracks[1].fadeMs, 1000);
  EXPECT_EQ(m.tracks[2].fadeMs, -1);
  // The playlist without the fourth song, which the file does not have.
  EXPECT_EQ(m.playlist, (std::vector<int>{2, 3}));
}

TEST(MusicFileName, IsKnownByMagicOrName) {
  const Bytes plain = nsf();
  EXPECT_TRUE(isMusicFile(plain.data(), plain.size()));
  // Four bytes are enough to be recognised, though such a file could not be played: this check
  // looks at the kind only, and readMusicFile judges the contents.
  EXPECT_TRUE(isMusicFile(reinterpret_cast<const uint8_t*>("NSFE"), 4));
  // A cartridge image shares the first three letters with an NSF; the fourth byte tells them
  // apart.
  EXPECT_FALSE(isMusicFile(reinterpret_cast<const uint8_t*>("NES\x1A"), 4));
  // The extension counts in capitals too, and for a file inside an archive it is the name after
  // the # that decides, not .zip.
  EXPECT_TRUE(hasMusicFileName("/a/Song.NSF"));
  EXPECT_TRUE(hasMusicFileName("b.zip#c.nsfe"));
  EXPECT_FALSE(hasMusicFileName("game.nes"));
}

}  // namespace
