// UNIF images: loaded as the NES 2.0 image of the board they name, with
// their PRG and CHR chunks joined in order, the mirroring, battery and TV
// system they give; damaged ones and unknown boards are refused by name.
#include "cart/unif.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cart/image.h"
#include "core/bus.h"
#include "core/machine_state.h"
#include "core/tv_system.h"
#include "tests/cart/cart_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A chunk is a four-character tag, the data's length as 32 bits with the low byte first, and the
// data. For 16384 bytes the length is 00 40 00 00. The tag must have at least four characters,
// since four are read.
Bytes chunk(const char* tag, const Bytes& data) {
  Bytes out(tag, tag + 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The added 1 keeps the terminating zero as part of the chunk's data.
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s) + 1); }

Bytes unifImage(const std::vector<Bytes>& chunks) {
  Bytes image = {'U', 'N', 'I', 'F', 7, 0, 0, 0};
  // The header takes 32 bytes, and the first chunk starts right after it.
  image.resize(32, 0);
  for (const Bytes& c : chunks) image.insert(image.end(), c.begin(), c.end());
  return image;
}

// Two 16 KB PRG chunks, the second ending in a loop and its vectors.
Bytes prgHalves() {
  // This is the second chunk alone, seen at $C000-$FFFF, so index 0x3FF0 is $FFF0. The bytes 4C F0
  // FF there jump to themselves, and 0x3FFC holds the reset vector $FFF0, low byte first.
  Bytes second(16384, 0xEA);
  second[0x3FF0] = 0x4C;
  second[0x3FF1] = 0xF0;
  second[0x3FF2] = 0xFF;
  second[0x3FFC] = 0xF0;
  second[0x3FFD] = 0xFF;
  return second;
}

class UnifTest : public CartTest {};

TEST_F(UnifTest, LoadsAsTheBoardItNames) {
  ASSERT_EQ(startUp(), 0);
  const Bytes image = unifImage({chunk("MAPR", text("NES-SNROM")),
                                 chunk("PRG0", Bytes(16384, 0x11)), chunk("PRG1", prgHalves()),
                                 chunk("MIRR", {1}), chunk("BATR", {1}), chunk("TVCI", {1})});
  ASSERT_EQ(loadImageFile("game.unf", image), 0);
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(imageInfo.mapperNumber, 1);
  EXPECT_TRUE(imageInfo.nes2.present);
  EXPECT_EQ(imageInfo.prgBanks, 2);
  EXPECT_EQ(imageInfo.chrBanks, 0);
  EXPECT_EQ(imageInfo.mirroringBit, 1);
  // The value is the battery bit's weight in the header's flag byte, so a set bit gives 2.
  EXPECT_EQ(imageInfo.batteryBit, 2);
  EXPECT_EQ(imageInfo.nes2.prgNvramBytes, 8192u);
  EXPECT_EQ(tvSystem(), tvPal);
  EXPECT_EQ(busRead(0x8000), 0x11) << "PRG0 first";
  EXPECT_EQ(busRead(0xFFF0), 0x4C);
}

TEST_F(UnifTest, UnknownBoardsAndDamagedFilesAreRefused) {
  ASSERT_EQ(startUp(), 0);
  const Bytes unknown =
      unifImage({chunk("MAPR", text("UNL-NoSuchBoard")), chunk("PRG0", Bytes(16384))});
  EXPECT_NE(loadImageFile("odd.unf", unknown), 0);
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_NE(boxTexts()[0].find("\"UNL-NoSuchBoard\" is not known"), std::string::npos)
      << boxTexts()[0];
  // Without this, the size check below would also count the box of the unknown board.
  host.clearBoxes();

  Bytes cut = unifImage({chunk("MAPR", text("NES-NROM-256"))});
  // The chunk claims 0xFFFF (65535) bytes, but two follow.
  cut.insert(cut.end(), {'P', 'R', 'G', '0', 0xFF, 0xFF, 0, 0, 1, 2});
  EXPECT_NE(loadImageFile("cut.unf", cut), 0);
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_NE(boxTexts()[0].find("runs past the end"), std::string::npos);
  EXPECT_FALSE(machine.imageLoaded);
}

TEST(UnifBoards, NamesWithAndWithoutTheirPrefix) {
  // An unknown name gives a null pointer, so this is asserted before the next line follows it.
  ASSERT_TRUE(unifBoardNamed("NES-TLROM"));
  EXPECT_EQ(unifBoardNamed("NES-TLROM")->mapper, 4);
  EXPECT_EQ(unifBoardNamed("UNL-Sachen-8259A")->mapper, 141);
  EXPECT_EQ(unifBoardNamed("ANROM")->mapper, 7);
  EXPECT_EQ(unifBoardNamed("NES-NOPE"), nullptr);
}

}  // namespace
