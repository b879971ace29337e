// The Image Information window: the header's fields for a few kinds of image,
// the clicks on mirroring and battery, and where the edited flags go.
#include "tools/image_information.h"

#include <string>
#include <vector>

#include "app/main_window.h"
#include "cart/host_table.h"
#include "cart/image.h"
#include "core/bus.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace imageInformation;

// The order is that of the expected texts in every test below, so a field added or moved here has
// to be moved in those lists too.
constexpr int allFields[] = {mapperField,    prgField,       chrField,     cartNameField,
                             mirroringField, saveRamField,   trainerField, footerField,
                             garbageField,   footerTextField};

class ImageInformationTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }
  // As the user opens it: the command shows the window, which refreshes on its focus message.
  HeadlessDialog& open() {
    runCommand(cmdHeaderInfo);
    host.pumpPending();
    return *host.dialogByNumber(101);
  }
  std::vector<std::string> fields(HeadlessDialog& window) {
    std::vector<std::string> texts;
    for (int id : allFields) texts.push_back(window.text(id));
    return texts;
  }
};

// The rest is filled with zero bytes, which the window must not show as part of the footer text. A
// text longer than the size would be cut off.
std::vector<uint8_t> padded(std::string text, size_t size) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.resize(size, 0);
  return bytes;
}

struct HeaderCase {
  const char* name;
  int prgBanks, chrBanks, mapper;
  uint8_t flags6;
  size_t trainerBytes;
  std::vector<uint8_t> extra;
  // mapper, PRG, CHR, cart name, mirroring, save RAM, trainer, footer, garbage, footer text
  std::vector<std::string> shown;
};

TEST_F(ImageInformationTest, ShowsWhatTheHeaderSays) {
  // The garbage count is shown in hexadecimal: 512 trainer bytes read 200, 128 read 80 and 200
  // read C8. In flags 0x09 the four-screen bit wins over the mirroring bit. In the last case the
  // tab and the byte 01 each become a space, and E9 becomes the two UTF-8 bytes of the same
  // letter.
  const HeaderCase cases[] = {
      {"plain image",
       2,
       1,
       0,
       0x00,
       0,
       {},
       {"0", "2", "1", "", "Vertical", "False", "False", "none", "0", ""}},
      {"battery, mirroring bit",
       1,
       2,
       1,
       0x03,
       0,
       {},
       {"1", "1", "2", "", "Horizontal", "True", "False", "none", "0", ""}},
      {"four screens over the mirroring bit",
       2,
       1,
       66,
       0x09,
       0,
       {},
       {"66", "2", "1", "", "4 Screen", "False", "False", "none", "0", ""}},
      {"trainer counted as extra bytes",
       2,
       1,
       0,
       0x04,
       512,
       {},
       {"0", "2", "1", "", "Vertical", "False", "True", "none", "200", ""}},
      {"footer",
       2,
       1,
       0,
       0x00,
       0,
       padded("Dumped by a friend", 128),
       {"0", "2", "1", "", "Vertical", "False", "False", "Found", "80", "Dumped by a friend"}},
      {"garbage with control and high bytes",
       2,
       1,
       0,
       0x00,
       0,
       padded("Hi\tthere\x01\xE9", 200),
       {"0", "2", "1", "", "Vertical", "False", "False", "Found", "C8", "Hi there \xC3\xA9"}},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ImageBuilder image(c.prgBanks, c.chrBanks, c.mapper, c.flags6);
    image.trainer.assign(c.trainerBytes, 0x77);
    image.extra = c.extra;
    ASSERT_EQ(loadImageFile("game.nes", image.bytes()), 0);  // footer questions answered No
    EXPECT_EQ(fields(open()), c.shown);
  }
}

// Below the iNES fields, the lines of an NES 2.0 header; an iNES 1 header
// names its format and leaves them empty.
TEST_F(ImageInformationTest, ShowsTheNes2FieldsBelow) {
  const std::vector<int> nes2Fields = {formatField,   submapperField, prgRamField,
                                       prgNvramField, chrRamField,    chrNvramField,
                                       timingField,   consoleField,   miscRomsField};
  const auto shown = [&](HeadlessDialog& window) {
    std::vector<std::string> texts;
    for (int id : nes2Fields) texts.push_back(window.text(id));
    return texts;
  };
  ASSERT_EQ(loadImageFile("old.nes", ImageBuilder(2, 1).bytes()), 0);
  EXPECT_EQ(shown(open()), (std::vector<std::string>{"iNES", "", "", "", "", "", "", "", ""}));

  ImageBuilder image(2, 0, 1, 0x02);
  // These go into header bytes 7 to 14. The 0x08 in byte 7 marks the NES 2.0 format, and the high
  // half of 0x20 is submapper 2. RAM sizes are 64 shifted left by the low half: 7 gives 8 KB and 9
  // gives 32 KB, while a zero half means none. The 1 in byte 12 means PAL.
  const uint8_t nes2[] = {0x08, 0x20, 0x00, 0x07, 0x09, 0x01, 0x00, 0x00};
  image.header[7] = nes2[0];
  for (int i = 1; i < 8; ++i) image.header[7 + i] = nes2[i];
  ASSERT_EQ(loadImageFile("new.nes", image.bytes()), 0);
  EXPECT_EQ(shown(open()), (std::vector<std::string>{"NES 2.0", "2", "8 KB", "none", "32 KB",
                                                     "none", "PAL", "NES/Famicom", "0"}));
}

TEST_F(ImageInformationTest, ClicksCycleMirroringAndToggleTheBattery) {
  struct Cycle {
    uint8_t flags6;
    std::vector<std::string> afterEachClick;
  };
  // The clicks go from Vertical to Horizontal to 4 Screen and back to Vertical. Starting at 4
  // Screen, the next step is Vertical whether or not the mirroring bit was also set, as 0x09 and
  // 0x08 show.
  const Cycle cycles[] = {
      {0x00, {"Horizontal", "4 Screen", "Vertical", "Horizontal"}},
      {0x09, {"Vertical", "Horizontal"}},
      {0x08, {"Vertical"}},
      {0x01, {"4 Screen", "Vertical"}},
  };
  for (const Cycle& c : cycles) {
    SCOPED_TRACE(int{c.flags6});
    ASSERT_EQ(loadImageFile("game.nes", ImageBuilder(2, 1, 0, c.flags6).bytes()), 0);
    HeadlessDialog& window = open();
    for (const std::string& expected : c.afterEachClick) {
      window.click(mirroringField);
      EXPECT_EQ(window.text(mirroringField), expected);
      // Each flag keeps its own bit value.
      EXPECT_EQ(imageInfo.fourScreenBit, expected == "4 Screen" ? 8 : 0);
      // The mirroring bit stays 1 while 4 Screen is shown, and the click back to Vertical clears
      // both bits.
      EXPECT_EQ(imageInfo.mirroringBit, expected == "Vertical" ? 0 : 1);
    }
  }
  HeadlessDialog& window = open();
  window.click(saveRamField);
  EXPECT_EQ(window.text(saveRamField), "True");
  // The battery is stored as its mask in header byte 6, so it is 2 when set, not 1.
  EXPECT_EQ(imageInfo.batteryBit, 2);
  window.click(saveRamField);
  EXPECT_EQ(window.text(saveRamField), "False");
  EXPECT_EQ(imageInfo.batteryBit, 0);
}

TEST_F(ImageInformationTest, EditedFlagsReachTheNextHardResetAndSaveRom) {
  const std::string path = folder + "/game.nes";
  ASSERT_EQ(loadImageFile("game.nes", ImageBuilder(2, 1, 0, 0x00).bytes()), 0);
  HeadlessDialog& window = open();
  window.click(mirroringField);
  window.click(saveRamField);
  // The clicks change only imageInfo. The running machine's copy in hostTable takes them over at
  // the hard reset, where mirroring 1 and battery 2 together make 3.
  EXPECT_EQ(hostTable[hostImageFlags], 0u) << "nothing changes at once";
  hardReset();
  EXPECT_EQ(hostTable[hostImageFlags], 3u);
  saveImage();
  // Byte 6 of the iNES header holds these flags, so the saved file must show the same value.
  EXPECT_EQ(readFileBytes(path).at(6), 0x03);
}

TEST_F(ImageInformationTest, SaveRomDropsTheFooter) {
  ImageBuilder image(2, 1);
  // One byte short of the 128 used above, and still reported as a footer.
  image.extra = padded("footer", 127);
  ASSERT_EQ(loadImageFile("game.nes", image.bytes()), 0);
  EXPECT_EQ(open().text(footerField), "Found");
  saveImage();
  // The window is opened again so that it refreshes. Saving must have dropped the footer from the
  // loaded image as well, since the image is not loaded again here.
  HeadlessDialog& window = open();
  EXPECT_EQ(window.text(footerField), "none");
  EXPECT_EQ(window.text(garbageField), "0");
  EXPECT_EQ(window.text(footerTextField), "");
}

TEST_F(ImageInformationTest, WorksWithoutAnImage) {
  HeadlessDialog& window = open();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(fields(window), (std::vector<std::string>{"0", "0", "0", "", "Vertical", "False",
                                                      "False", "none", "0", ""}));
  // The click must work on the cleared fields too, taking mirroring from Vertical to Horizontal as
  // it does with an image.
  window.click(mirroringField);
  EXPECT_EQ(window.text(mirroringField), "Horizontal");
  window.close();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
