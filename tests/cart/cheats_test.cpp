// Cheats: the three code forms decoded, the .cht lines, Game Genie codes seen
// by a program through its reads (with a compare byte per bank), and RAM
// cheats written at every frame boundary.
#include "cart/cheats.h"

#include <gtest/gtest.h>

#include "cart/image.h"
#include "cart/read_substitution.h"
#include "core/bus.h"
#include "core/machine_interface.h"
#include "core/memory_areas.h"
#include "tests/cart/cart_fixture.h"

namespace {

struct DecodeCase {
  const char* code;
  CheatKind kind;
  uint16_t address;
  uint8_t value;
  int compare;  // -1: none
};

TEST(CheatCodes, TheThreeFormsDecode) {
  const DecodeCase cases[] = {
      {"SXIOPO", CheatKind::gameGenie, 0x91D9, 0xAD, -1},
      {"sxio-po", CheatKind::gameGenie, 0x91D9, 0xAD, -1},
      {"AAAAAA", CheatKind::gameGenie, 0x8000, 0x00, -1},
      {"NNNNNN", CheatKind::gameGenie, 0xFFFF, 0xFF, -1},
      // The eighth letter's top bit is the value's bit 3; the sixth's the compare's.
      {"AAAAAAAN", CheatKind::gameGenie, 0x8000, 0x08, 0x70},
      {"AAAAANAA", CheatKind::gameGenie, 0x8700, 0x00, 0x08},
      {"AAAAAANA", CheatKind::gameGenie, 0x8000, 0x00, 0x87},
      {"0007E5FF", CheatKind::proActionReplay, 0x07E5, 0xFF, -1},
      {"007FFF01", CheatKind::proActionReplay, 0x7FFF, 0x01, -1},
      {"0075:09", CheatKind::ram, 0x0075, 0x09, -1},
      {"$6010:80:7f", CheatKind::ram, 0x6010, 0x80, 0x7F},
      {"S:0075:09", CheatKind::ram, 0x0075, 0x09, -1},
      {"GG:SXIOPO", CheatKind::gameGenie, 0x91D9, 0xAD, -1},
  };
  for (const DecodeCase& c : cases) {
    Cheat cheat;
    std::string error;
    ASSERT_TRUE(decodeCheat(c.code, cheat, error)) << c.code << ": " << error;
    EXPECT_EQ(cheat.kind, c.kind) << c.code;
    EXPECT_EQ(cheat.address, c.address) << c.code;
    EXPECT_EQ(cheat.value, c.value) << c.code;
    EXPECT_EQ(cheat.compare.has_value(), c.compare >= 0) << c.code;
    if (c.compare >= 0 && cheat.compare) {
      EXPECT_EQ(*cheat.compare, c.compare) << c.code;
    }
  }
}

TEST(CheatCodes, GameGenieLettersRoundTrip) {
  for (uint32_t address = 0x8000; address <= 0xFFFF; address += 0x0123) {
    const uint8_t value = static_cast<uint8_t>(address * 7),
                  compare = static_cast<uint8_t>(address >> 3);
    for (bool withCompare : {false, true}) {
      std::optional<uint8_t> expected =
          withCompare ? std::optional<uint8_t>(compare) : std::nullopt;
      const std::string code = gameGenieCode(static_cast<uint16_t>(address), value, expected);
      Cheat cheat;
      std::string error;
      ASSERT_TRUE(decodeCheat(code, cheat, error)) << code;
      EXPECT_EQ(cheat.address, address) << code;
      EXPECT_EQ(cheat.value, value) << code;
      EXPECT_EQ(cheat.compare, expected) << code;
    }
  }
  EXPECT_EQ(gameGenieCode(0x91D9, 0xAD, std::nullopt), "SXIOPO");
}

TEST(CheatCodes, WrongCodesNameWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"SXBOPO", "'B' (the 3rd letter) is not a Game Genie letter"},
      {"SXIOPOVC", "'C' (the 8th letter) is not a Game Genie letter"},
      {"0007G5FF", "'G' (the 5th digit) is not a hexadecimal digit"},
      {"1207E5FF", "begins with 00"},
      {"00801234", "$8012 is not RAM"},
      {"0075:1G", "'G' in the value \"1G\" is not a hexadecimal digit"},
      {"0075:109", "the value $109 is larger than $FF"},
      {"4016:01", "$4016 is not RAM"},
      {"0075", "has 4 letters"},
      {"", "no code was given"},
  };
  for (const auto& [code, says] : cases) {
    Cheat cheat;
    std::string error;
    EXPECT_FALSE(decodeCheat(code, cheat, error)) << code;
    EXPECT_NE(error.find(says), std::string::npos) << code << ": " << error;
  }
}

TEST(CheatCodes, FileLinesRoundTripAndSayWhatTheyHold) {
  Cheat lives;
  std::string error;
  ASSERT_TRUE(decodeCheat("SXIOPO", lives, error));
  lives.name = "Lives: never lost";
  Cheat gold;
  ASSERT_TRUE(decodeCheat("6010:80:7F", gold, error));
  gold.name = "Gold";
  gold.enabled = false;
  Cheat hold;
  ASSERT_TRUE(decodeCheat("0007E5FF", hold, error));
  EXPECT_EQ(cheatFileLine(lives), "GG:SXIOPO:Lives: never lost");
  EXPECT_EQ(cheatFileLine(gold), "-SC:6010:80:7F:Gold");
  EXPECT_EQ(cheatFileLine(hold), "PAR:0007E5FF:");
  EXPECT_EQ(describeCheat(gold), "RAM: address $6010, value $80, compare $7F");

  std::vector<Cheat> read;
  ASSERT_TRUE(parseCheatFile(cheatFileText({lives, gold, hold}) + "\r\n# a note\nS:0001:02:x\r\n",
                             read, error))
      << error;
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0], lives);
  EXPECT_EQ(read[1], gold);
  EXPECT_EQ(read[2], hold);
  EXPECT_EQ(read[3].name, "x");

  EXPECT_FALSE(parseCheatFile("S:0001:02:ok\nGG:0001:02:wrong kind\n", read, error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_FALSE(parseCheatFile("X:1:2:3\n", read, error));
  EXPECT_FALSE(parseCheatFile("SC:0001:02\n", read, error));
}

// ---- in the machine ----

class CheatRunTest : public CartTest {
 protected:
  void TearDown() override {
    setCheats({});
    CartTest::TearDown();
  }
  static Cheat code(const std::string& text) {
    Cheat cheat;
    std::string error;
    EXPECT_TRUE(decodeCheat(text, cheat, error)) << text << ": " << error;
    return cheat;
  }
  uint8_t ram(uint16_t address) const { return memoryAreas.internalRam[address]; }
};

// UxROM: bank 0 at $8000 reads $8100 into $00, bank 1 reads it into $01,
// the fixed bank's $C200 goes to $02. PRG byte o holds o >> 10: $8100 is 0
// in bank 0 and $10 in bank 1; $C200 is $10.
std::vector<uint8_t> bankReader() {
  return markedImage(2, 1, 2)
      .code(0xC000, {0xA9, 0x00, 0x8D, 0xF0, 0xC0,  // bank 0 (a table byte: no bus conflict)
                     0xAD, 0x00, 0x81, 0x85, 0x00,  // $8100 -> $00
                     0xA9, 0x01, 0x8D, 0xF1, 0xC0,  // bank 1
                     0xAD, 0x00, 0x81, 0x85, 0x01,  // $8100 -> $01
                     0xAD, 0x00, 0xC2, 0x85, 0x02,  // $C200 -> $02
                     0x4C, 0x19, 0xC0})
      .code(0xC0F0, {0x00, 0x01})
      .vectors(0xC019, 0xC000, 0xC019)
      .bytes();
}

TEST_F(CheatRunTest, GameGenieSubstitutesReadsWithTheCompareDecidingPerBank) {
  const std::string withCompare = gameGenieCode(0x8100, 0x77, 0x10);
  const std::string fixed = gameGenieCode(0xC200, 0x55, std::nullopt);
  ASSERT_EQ(loadImageFile("reader.nes", bankReader()), 0);
  setCheats({code(withCompare), code(fixed)});
  hardReset();
  runForFrames(1);
  EXPECT_EQ(ram(0), 0x00) << "bank 0 has another byte at $8100";
  EXPECT_EQ(ram(1), 0x77) << "bank 1 has the compare byte";
  EXPECT_EQ(ram(2), 0x55);
  // The ROM and the bank the mapper reports stay as they are.
  EXPECT_EQ(imageInfo.prgRom[0x4200], 0x10);
  EXPECT_EQ(imageInfo.prgRom[0x4100], 0x10);
  EXPECT_EQ(mappedReadPage(0x8000 >> 11), imageInfo.prgRom + 0x4000);

  // Without a compare byte every bank shows it; a code turned off reads the ROM.
  Cheat off = code(fixed);
  off.enabled = false;
  setCheats({code(gameGenieCode(0x8100, 0x66, std::nullopt)), off});
  hardReset();
  runForFrames(1);
  EXPECT_EQ(ram(0), 0x66);
  EXPECT_EQ(ram(1), 0x66);
  EXPECT_EQ(ram(2), 0x10);

  setCheats({});
  EXPECT_EQ(machine.readPages[0xC200 >> 11], imageInfo.prgRom + 0x4000);
}

// The ROM behind a substituted window changes under the code: straight in its
// block, as the companion editor writes it, or through the machine's
// interface, as a script pokes it. The CPU sees each change by the next frame
// at the latest (the program read $C200 once, at reset), the compare byte
// deciding anew, and a poke reaches the ROM.
class RomUnderACode : public CheatRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RomUnderACode, ChangesShowAndPokesReachTheRom) {
  machine.exactTiming = GetParam();
  ASSERT_EQ(loadImageFile("reader.nes", bankReader()), 0);
  setCheats({code(gameGenieCode(0xC200, 0x55, 0x10))});
  hardReset();
  runForFrames(1);
  ASSERT_EQ(ram(2), 0x55);

  imageInfo.prgRom[0x4201] = 0x99;  // $C201, beside the code's byte
  imageInfo.prgRom[0x4200] = 0x11;  // the code's byte: the compare no longer holds
  runForFrames(1);
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0xC201), 0x99);
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0xC200), 0x11);

  EXPECT_TRUE(pokeMemory(MemoryArea::cpu, 0xC200, 0x10));
  EXPECT_EQ(imageInfo.prgRom[0x4200], 0x10) << "the ROM is written, not the copy";
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0xC200), 0x55) << "the compare holds again, at once";
  EXPECT_TRUE(pokeMemory(MemoryArea::cpu, 0xC202, 0x42));
  EXPECT_EQ(imageInfo.prgRom[0x4202], 0x42);
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0xC202), 0x42);
  setCheats({});
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0xC202), 0x42) << "kept without the code";
}

INSTANTIATE_TEST_SUITE_P(BothModels, RomUnderACode, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Exact" : "Classic"; });

TEST_F(CheatRunTest, RamCheatsHoldTheirByteAtEveryFrameBoundary) {
  // $10 = 50 at reset, then the NMI takes one from it every frame; $11 = 3.
  const auto image =
      ImageBuilder(1, 1)
          .code(0xC000, {0xA9, 50, 0x85, 0x10, 0xA9, 3, 0x85, 0x11, 0xA9, 0x80, 0x8D, 0x00, 0x20,
                         0x4C, 0x0D, 0xC0})
          .code(0xC020, {0xC6, 0x10, 0xC6, 0x12, 0x40})  // NMI: DEC $10, DEC $12, RTI
          .vectors(0xC020, 0xC000, 0xC020)
          .bytes();
  ASSERT_EQ(loadImageFile("frozen.nes", image), 0);
  runForFrames(5);
  const uint8_t freeRunning = ram(0x10);
  EXPECT_LT(freeRunning, 50);

  setCheats({code("0010:63"), code("0011:09:03"), code("0012:20:99"), code("00001377")});
  runForFrames(5);
  EXPECT_EQ(ram(0x10), 0x62) << "written at the frame's start, then the NMI's DEC";
  EXPECT_EQ(ram(0x11), 0x09) << "it held the compare byte";
  EXPECT_NE(ram(0x12), 0x20) << "it never held the compare byte";
  EXPECT_EQ(ram(0x13), 0x77) << "the Pro Action Replay code";
}

}  // namespace
