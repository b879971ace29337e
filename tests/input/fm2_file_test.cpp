// FM2 movies and pad scripts read into one movie, and FM2 written back.
#include "input/fm2_file.h"

#include <gtest/gtest.h>

#include "input/pad_movie.h"

namespace {

constexpr const char* header =
    "version 3\nemuVersion 20604\nrerecordCount 7\npalFlag 1\nromFilename Hero\n"
    "romChecksum base64:jjYwGG411HcjG/j9UOVM3Q==\nguid 452DE2C3-EF43-2FA9-77AC-0677FC51543B\n"
    "fourscore 0\nmicrophone 0\nport0 1\nport1 1\nport2 0\ncomment author someone\n";

TEST(Fm2File, HeaderAndInputLinesAreRead) {
  // The second input line ends in CRLF, the third gives pad 2 as spaces and the fourth leaves it
  // empty; both of these must read as nothing held.
  const std::string text = std::string(header) +
                           "|0|........|........||\n"
                           "|0|R......A|.L..T...||\r\n"
                           "|1|RLDUTSBA|        ||\n"
                           "|2|...U....|||\n";
  PadMovie movie;
  Fm2Header keys;
  std::string error;
  ASSERT_TRUE(parseFm2(text, movie, keys, error)) << error;
  EXPECT_TRUE(movie.pal);
  EXPECT_EQ(movie.rerecords, 7);
  EXPECT_EQ(movie.romChecksum, "base64:jjYwGG411HcjG/j9UOVM3Q==");
  ASSERT_EQ(movie.frames.size(), 4u);
  // Our bits: A B Select Start Up Down Left Right.
  EXPECT_EQ(movie.frames[0], (MovieFrame{{0, 0}, 0}));
  // The columns RLDUTSBA run from bit 7 down to bit 0, so R and A give 0x80 + 0x01 = 0x81, and L
  // and T give 0x40 + 0x08 = 0x48.
  EXPECT_EQ(movie.frames[1], (MovieFrame{{0x81, 0x48}, 0}));
  EXPECT_EQ(movie.frames[2], (MovieFrame{{0xFF, 0x00}, movieSoftReset}));
  EXPECT_EQ(movie.frames[3], (MovieFrame{{0x10, 0x00}, moviePower}));
  EXPECT_FALSE(movie.lastPictureCrc);
  // The key ends at the first space, and the value keeps the spaces after it.
  EXPECT_EQ(keys.back(), (std::pair<std::string, std::string>{"comment", "author someone"}));
}

TEST(Fm2File, WrittenMoviesReadBackTheSame) {
  PadMovie movie;
  movie.pal = false;
  movie.rerecords = 3;
  // The CRC and the timing model must both travel inside the text, because parseMovie gets nothing
  // else to restore them from.
  movie.lastPictureCrc = 0x5A0C31F2;
  movie.exactTiming = true;
  movie.frames = {{{0x00, 0x00}, 0}, {{0x81, 0x40}, movieSoftReset}, {{0xFF, 0x01}, 0}};
  const Fm2Facts facts{"Hero (U)", fm2Checksum(nullptr, 0, nullptr, 0), newFm2Guid()};
  const std::string text = fm2Text(movie, facts);
  // A search from position 0 backwards can match only at the very start, so this checks a prefix.
  EXPECT_EQ(text.rfind("version 3\n", 0), 0u);
  EXPECT_NE(text.find("\nromFilename Hero (U)\n"), std::string::npos);
  EXPECT_NE(text.find("\nromChecksum base64:1B2M2Y8AsgTpgAmY7PhCfg==\n"), std::string::npos)
      << "the MD5 of nothing";
  EXPECT_NE(text.find("\n|1|R......A|.L......||\n"), std::string::npos) << text;
  PadMovie read;
  std::string error;
  ASSERT_TRUE(parseMovie(text, read, error)) << error;
  EXPECT_EQ(read.frames, movie.frames);
  EXPECT_EQ(read.rerecords, 3);
  EXPECT_EQ(read.lastPictureCrc, movie.lastPictureCrc);
  EXPECT_EQ(read.exactTiming, std::optional<bool>(true));
  EXPECT_EQ(read.romChecksum, facts.romChecksum);
  // 32 hexadecimal digits and 4 hyphens; the digits differ between movies, so only the length is
  // checked.
  EXPECT_EQ(facts.guid.size(), 36u);
}

TEST(Fm2File, WhatCannotBePlayedIsRefusedNamingIt) {
  // Each text is paired with a fragment that its error must contain, so a refusal for some other
  // reason fails the test too.
  const std::pair<std::string, const char*> cases[] = {
      {"version 2\n", "version 2 (only 3 is read)"},
      {"version 3\nbinary 1\n", "binary input log"},
      {"version 3\nsavestate base64:AAAA\n", "starts from a saved state"},
      {"version 3\nfourscore 1\n", "fourscore 1: only gamepads"},
      {"version 3\nport1 2\n", "port1 2"},
      {"version 3\n|0|RLDU|........||\n", "line 2: pad 1 \"RLDU\""},
      {"version 3\n|x|........|........||\n", "bad commands x"},
      {"version 3\n|0|\n", "an input line is"},
      {"emuVersion 1\n|0|........|........||\n", "no \"version 3\" line"},
  };
  for (const auto& [text, says] : cases) {
    PadMovie movie;
    Fm2Header keys;
    std::string error;
    EXPECT_FALSE(parseFm2(text, movie, keys, error)) << text;
    EXPECT_NE(error.find(says), std::string::npos) << text << ": " << error;
  }
}

TEST(PadMovieText, PadScriptsHoldTheirButtonsFrameByFrame) {
  PadMovie movie;
  std::string error;
  ASSERT_TRUE(
      parseMovie("# a recording\n# timing exact\n0 1 -\n0 2 -\n2 1 A Right\n3 reset\n4 2 Start\n"
                 "# frames 6 crc 0000ABCD\n",
                 movie, error))
      << error;
  // The closing comment sets the length: the last input line is at frame 4, yet frame 5 exists and
  // repeats what was held.
  ASSERT_EQ(movie.frames.size(), 6u);
  EXPECT_EQ(movie.frames[1].held[0], 0);
  EXPECT_EQ(movie.frames[2].held[0], 0x81);
  // Pad 1 has no line after frame 2, so A and Right (0x01 + 0x80) stay down to the end, through
  // the reset as well.
  EXPECT_EQ(movie.frames[5].held[0], 0x81);
  EXPECT_EQ(movie.frames[5].held[1], 0x08);
  EXPECT_EQ(movie.lastPictureCrc, 0xABCDu);
  // Unlike buttons, a command belongs to its own frame alone and is gone in the next.
  EXPECT_EQ(movie.frames[3].commands, movieSoftReset);
  EXPECT_EQ(movie.frames[4].commands, 0);
  EXPECT_EQ(movie.exactTiming, std::optional<bool>(true));

  EXPECT_FALSE(parseMovie("# frames 30000000 crc 00000000\n", movie, error));
  EXPECT_NE(error.find("more than 20000000"), std::string::npos) << error;
  // Scripts number the pads 1 and 2, stored as held[0] and held[1], so pad 3 is refused.
  EXPECT_FALSE(parseMovie("0 3 A\n", movie, error));
  EXPECT_NE(error.find("input line 1"), std::string::npos) << error;
}

}  // namespace
