// The File menu's commands for archives and soft patches, as a user gives them.
#include "app/exchange_commands.h"

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/recent_images.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/image_source.h"
#include "core/machine_state.h"
#include "platform/command_ids.h"
#include "ppu/colour_table.h"
#include "ppu/palette_file.h"
#include "tests/support/archive_writer.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/patch_builders.h"

namespace {

// An image whose code is JMP $8000, a jump to itself, with the three vectors pointing there too.
// The mark is the fourth byte, which is never executed: it sits at offset 3 of prgRom and at 16 +
// 3 = 19 in the file, after the 16-byte header. Tests patch it or read it to tell which image is
// loaded.
std::vector<uint8_t> spinningImage(uint8_t mark) {
  return ImageBuilder(2, 1)
      .code(0x8000, {0x4C, 0x00, 0x80, mark})
      .vectors(0x8000, 0x8000, 0x8000)
      .bytes();
}

class ExchangeCommandsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }
  // The answer is queued before the command, because the command asks for the path while it runs.
  void open(const std::string& path) {
    host.answerOpenPath(path);
    runCommand(cmdOpen);
  }
};

TEST_F(ExchangeCommandsTest, ApplyPatchReloadsWithItAndTheTitleNamesIt) {
  const std::vector<uint8_t> original = spinningImage(0x10);
  const std::string image = writeFile("Quest.nes", original);
  // Named unlike the image, so that opening Quest.nes does not pick it up by itself and the title
  // stays plain until the command is used.
  writeFile("fix.ips", ipsPatch({{16 + 3, {0x42}}}));
  open(image);
  ASSERT_TRUE(machine.imageLoaded);
  EXPECT_EQ(host.title(), "Orvandine");

  host.answerOpenPath(folder + "/fix.ips");
  runCommand(cmdApplyPatch);
  // The dialog starts from the image's own name with the patch extension, not from the file chosen
  // in it.
  EXPECT_EQ(host.lastInitialPath, folder + "/Quest.ips");
  ASSERT_TRUE(machine.imageLoaded);
  EXPECT_EQ(imageInfo.prgRom[3], 0x42);
  EXPECT_EQ(host.title(), "Orvandine [fix.ips]");

  // Reload keeps the patch; the file is as it was.
  runCommand(cmdReload);
  EXPECT_EQ(imageInfo.prgRom[3], 0x42);
  // The patch is applied to the image in memory; the file on disk keeps 0x10.
  EXPECT_EQ(readFileBytes(image), original);
}

// The title names the patch as soon as the image is loaded, before any frame runs.
TEST_F(ExchangeCommandsTest, ThePatchBesideTheImageIsInTheTitleAtOnce) {
  const std::string image = writeFile("Quest.nes", spinningImage(0x10));
  writeFile("Quest.ips", ipsPatch({{16 + 3, {0x42}}}));
  open(image);
  ASSERT_TRUE(machine.imageLoaded);
  // Shows that the title below was not set by a running frame.
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(host.title(), "Orvandine [Quest.ips]");
  // An image without a patch beside it must also clear the name of the last one.
  open(writeFile("Plain.nes", spinningImage(0x10)));
  EXPECT_EQ(host.title(), "Orvandine");
}

TEST_F(ExchangeCommandsTest, APatchThatDoesNotFitIsTakenBackAndTheImagePlaysOn) {
  const std::string image = writeFile("Quest.nes", spinningImage(0x10));
  // Built for a source of three bytes, so it cannot match the image.
  writeFile("other.bps", bpsPatch({1, 2, 3}, {1, 2, 3}, {{BpsAction::sourceRead, 3, {}, 0}}));
  open(image);
  host.answerOpenPath(folder + "/other.bps");
  runCommand(cmdApplyPatch);
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_NE(boxTexts()[0].find("the patch is for another image"), std::string::npos);
  EXPECT_NE(boxTexts()[0].find("The image is loaded again without it."), std::string::npos)
      << boxTexts()[0];
  // The command falls back to the unpatched image, so the message must not claim that the load
  // failed.
  EXPECT_EQ(boxTexts()[0].find("not loaded"), std::string::npos) << boxTexts()[0];
  EXPECT_TRUE(machine.imageLoaded);
  EXPECT_TRUE(appliedPatches().empty());
  EXPECT_EQ(imageInfo.prgRom[3], 0x10);

  // Once taken back, a patch of its own that no longer fits refuses the load as before.
  writeFile("Quest.bps", bpsPatch({1, 2, 3}, {1, 2, 3}, {{BpsAction::sourceRead, 3, {}, 0}}));
  // Now the misfit lies beside the image under its name instead of being chosen by the command.
  // There is no step to take back, so the load itself fails and the image is gone.
  runCommand(cmdReload);
  ASSERT_EQ(boxTexts().size(), 2u);
  EXPECT_NE(boxTexts()[1].find("The image is not loaded."), std::string::npos) << boxTexts()[1];
  EXPECT_FALSE(machine.imageLoaded);
}

TEST_F(ExchangeCommandsTest, SaveRomOfAPatchedImageAsksForANewFile) {
  const std::vector<uint8_t> original = spinningImage(0x10);
  const std::string image = writeFile("Quest.nes", original);
  writeFile("Quest.ips", ipsPatch({{16 + 3, {0x42}}}));
  open(image);

  host.answerOpenPath(image);  // the original is refused
  runCommand(cmdSaveRom);
  EXPECT_EQ(host.lastInitialPath, folder + "/Quest (patched).nes");
  // Answering with the original's path brings one message and leaves the file unwritten.
  EXPECT_EQ(readFileBytes(image), original);
  ASSERT_EQ(boxTexts().size(), 1u);

  host.answerOpenPath(folder + "/Quest (patched).nes");
  runCommand(cmdSaveRom);
  // The saved file is the whole image, header included, with just the patched byte changed.
  std::vector<uint8_t> patched = original;
  patched[16 + 3] = 0x42;
  EXPECT_EQ(readFileBytes(folder + "/Quest (patched).nes"), patched);
}

TEST_F(ExchangeCommandsTest, RecentImagesRememberArchiveAndMember) {
  ASSERT_TRUE(writeArchive(folder + "/set.zip", ArchiveFormat::zip,
                           {{"a.nes", spinningImage(1)}, {"b.nes", spinningImage(2)}}));
  // Choices count from 0, so 1 is the second member, b.nes.
  host.answerChoice(1);
  open(folder + "/set.zip");
  ASSERT_TRUE(machine.imageLoaded);
  ASSERT_FALSE(recentImages.empty());
  // Archive and member are joined with '#', which makes the entry enough to find the member again.
  EXPECT_EQ(recentImages.front(), folder + "/set.zip#b.nes");

  open(writeFile("plain.nes", spinningImage(3)));
  // plain.nes is now at the front of the list, so the archive has moved to the second entry.
  runCommand(cmdRecentImage1 + 1);
  EXPECT_EQ(std::string(imagePath), folder + "/set.zip#b.nes");
  // The mark 2 proves that b.nes was loaded, not a.nes with mark 1.
  EXPECT_EQ(imageInfo.prgRom[3], 2);
  // Still the one question from the first opening: a recent entry does not ask for the member
  // again.
  EXPECT_EQ(host.choices.size(), 1u);
}

TEST_F(ExchangeCommandsTest, PaletteCommandChoosesAFileOrTheDefaultAndKeepsIt) {
  // 64 colours of three bytes, red first. Colour $0F starts at 15 x 3 = 45, so a 0x44 there must
  // come out as 0x440000.
  std::vector<uint8_t> bytes(192, 0);
  bytes[0x0F * 3] = 0x44;  // colour $0F, the machine's black
  writeFile("dusk.pal", bytes);
  host.answerChoice(1);
  host.answerOpenPath(folder + "/dusk.pal");
  runCommand(cmdPalette);
  ASSERT_EQ(host.choices.size(), 1u);
  EXPECT_EQ(host.choices[0].items,
            (std::vector<std::string>{"Default", "A palette file (.pal)..."}));
  EXPECT_EQ(paletteInUse(), folder + "/dusk.pal");
  EXPECT_EQ(host.setting("Video/Palette"), folder + "/dusk.pal");
  EXPECT_EQ(colourTable32[0x0F], 0x440000u);
  EXPECT_EQ(host.notices().back(), "Palette: dusk.pal");

  host.answerChoice(0);
  runCommand(cmdPalette);
  EXPECT_EQ(paletteInUse(), "");
  // The default is kept as an empty setting, not as a name.
  EXPECT_EQ(host.setting("Video/Palette"), "");
  EXPECT_EQ(colourTable32[0x0F], masterPalette[0x0F]);

  // A file that is no palette is refused and the colours stay.
  writeFile("wrong.pal", std::vector<uint8_t>(10, 1));
  host.answerChoice(1);
  host.answerOpenPath(folder + "/wrong.pal");
  runCommand(cmdPalette);
  // The default chosen above is still in use after the refusal.
  EXPECT_EQ(paletteInUse(), "");
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_NE(boxTexts()[0].find("it holds 10 bytes"), std::string::npos);
}

TEST_F(ExchangeCommandsTest, AnImagesOwnPaletteWinsUntilTheNextImage) {
  std::vector<uint8_t> own(192, 0), user(192, 0);
  // The two palettes differ in the same colour: +1 is the green byte and gives 0x005500, +2 the
  // blue one and gives 0x000066. The colour alone then tells which palette is in use.
  own[0x0F * 3 + 1] = 0x55;
  user[0x0F * 3 + 2] = 0x66;
  writeFile("Quest.pal", own);
  writeFile("user.pal", user);
  host.answerChoice(1);
  host.answerOpenPath(folder + "/user.pal");
  runCommand(cmdPalette);
  open(writeFile("Quest.nes", spinningImage(1)));
  EXPECT_EQ(colourTable32[0x0F], 0x005500u);
  open(writeFile("Other.nes", spinningImage(1)));
  // Other.nes has no palette beside it, so the user's choice comes back without being chosen
  // again.
  EXPECT_EQ(colourTable32[0x0F], 0x000066u);
}

}  // namespace
