// The Cheats window driven through its controls: the code field says what it
// decodes to, codes are added, turned off and deleted, the list is kept in
// cheats/NAME.cht and comes back with the image, and a memory search match
// becomes a RAM cheat.
#include "tools/cheats_window.h"

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/shell.h"
#include "cart/cheats.h"
#include "core/memory_areas.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"
#include "tools/memory_search.h"

namespace {

using namespace cheatsWindow;

// Reads $C200 into $02 every frame (from the NMI); $C200 holds $11.
std::vector<uint8_t> readerImage() {
  // The code at $C000 turns the NMI on and then jumps to itself for good. The NMI handler at $C100
  // copies $C200 to $02 and returns, so $02 shows within a frame or so what the CPU reads from
  // $C200, cheat or no cheat.
  return ImageBuilder(1, 1)
      .code(0xC000, {0xA9, 0x80, 0x8D, 0x00, 0x20, 0x4C, 0x05, 0xC0})
      .code(0xC100, {0xAD, 0x00, 0xC2, 0x85, 0x02, 0x40})
      .code(0xC200, {0x11})
      .vectors(0xC100, 0xC000, 0xC100)
      .bytes();
}

// Each test starts with Reader.nes loaded, cheat files switched on and the Cheats window open. The
// tests work through the window's controls, then check the result in its list, in cheatList(), in
// the machine's RAM or in the file named after the image.
class CheatsWindowTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    useCheatFiles(true);  // as the desktop program does
    ASSERT_EQ(loadImageFile("Reader.nes", readerImage()), 0);
    runCommand(cmdCheats);
    window = host.dialogByNumber(140);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
  }
  void add(const std::string& code, const std::string& name) {
    window->typeText(codeEdit, code);
    window->typeText(nameEdit, name);
    window->click(addButton);
  }
  std::vector<std::string> items() const { return window->control(cheatsList).items; }
  std::string cheatFile() const { return folder + "/cheats/Reader.cht"; }

  HeadlessDialog* window = nullptr;
};

TEST_F(CheatsWindowTest, TheCodeFieldSaysWhatItDecodesToAsItIsTyped) {
  window->typeText(codeEdit, "SXBOPO");
  EXPECT_EQ(window->text(decodedText),
            "Not a code: 'B' (the 3rd letter) is not a Game Genie letter: they are A P Z L G I T "
            "Y E O X U K S V N");
  // A six-letter code carries no compare value, so the message shows only address and value.
  window->typeText(codeEdit, "SXIOPO");
  EXPECT_EQ(window->text(decodedText), "Game Genie: address $91D9, value $AD");
  window->typeText(codeEdit, "0007E5FF");
  EXPECT_EQ(window->text(decodedText), "Pro Action Replay: address $07E5, value $FF");
  // The fields are address, value and compare, all in hexadecimal.
  window->typeText(codeEdit, "0075:09:03");
  EXPECT_EQ(window->text(decodedText), "RAM: address $0075, value $09, compare $03");

  // Add must refuse a code that does not decode: the list stays empty.
  window->typeText(codeEdit, "SXBOPO");
  window->click(addButton);
  EXPECT_TRUE(items().empty());
}

TEST_F(CheatsWindowTest, AnAddedGameGenieCodeIsInForceAndKept) {
  // The baseline: $02 holds the ROM's own byte before any cheat is added.
  runForFrames(2);
  EXPECT_EQ(memoryAreas.internalRam[2], 0x11);
  // The arguments are address, value and compare. The compare is $11, the byte the ROM really
  // holds at $C200, so the code applies and the game reads $99 there.
  add(gameGenieCode(0xC200, 0x99, 0x11), "Ninety-nine");
  ASSERT_EQ(items().size(), 1u);
  // rfind from position 0 tests for a prefix only; "[x] " marks a cheat that is on.
  EXPECT_EQ(items()[0].rfind("[x] ", 0), 0u) << items()[0];
  EXPECT_NE(items()[0].find("Ninety-nine"), std::string::npos);
  runForFrames(2);
  EXPECT_EQ(memoryAreas.internalRam[2], 0x99);
  // No step here saves the list: adding the cheat must have written the file already.
  const std::vector<uint8_t> kept = readFileBytes(cheatFile());
  EXPECT_NE(std::string(kept.begin(), kept.end())
                .find("GG:" + gameGenieCode(0xC200, 0x99, 0x11) + ":Ninety-nine\n"),
            std::string::npos);

  // Off with the box: the game reads its ROM again; the file keeps it off.
  window->select(cheatsList, 0);
  window->click(enabledBox);
  EXPECT_EQ(items()[0].rfind("[ ] ", 0), 0u) << items()[0];
  runForFrames(2);
  EXPECT_EQ(memoryAreas.internalRam[2], 0x11);

  // The image comes back with its cheats.
  window->select(cheatsList, 0);
  // Turned on again before the reload, so that $99 in RAM afterwards shows the cheat came back
  // from its file in force, not merely listed.
  window->click(enabledBox);
  runCommand(cmdReload);
  ASSERT_EQ(cheatList().size(), 1u);
  EXPECT_EQ(cheatList()[0].name, "Ninety-nine");
  runForFrames(2);
  EXPECT_EQ(memoryAreas.internalRam[2], 0x99);

  window->select(cheatsList, 0);
  window->click(deleteButton);
  EXPECT_TRUE(items().empty());
  // Deleting the last cheat takes the file away instead of leaving an empty one.
  EXPECT_FALSE(std::filesystem::exists(cheatFile()));
}

TEST_F(CheatsWindowTest, ChangeRewritesTheChosenCheat) {
  add("0010:05", "Five");
  window->select(cheatsList, 0);
  // Choosing a row puts its code back into the field, ready to be edited.
  EXPECT_EQ(window->text(codeEdit), "0010:05");
  window->typeText(codeEdit, "0010:06");
  window->typeText(nameEdit, "Six");
  window->click(changeButton);
  // Still one cheat: Change replaces the chosen one and does not add a second.
  ASSERT_EQ(cheatList().size(), 1u);
  EXPECT_EQ(cheatList()[0].value, 6);
  EXPECT_EQ(cheatList()[0].name, "Six");
  runForFrames(1);
  // The reader program never writes $10, so the 6 can only come from the cheat.
  EXPECT_EQ(memoryAreas.internalRam[0x10], 6);
}

TEST_F(CheatsWindowTest, AMemorySearchMatchBecomesARamCheat) {
  // With no match chosen yet, the button only explains itself in the decoded text.
  window->click(fromSearchButton);
  EXPECT_EQ(window->text(decodedText), "Choose a match in the Memory Search window first.");

  runForFrames(2);  // $02 holds $11, the only byte of RAM that does
  HeadlessDialog* search = host.dialogByNumber(127);
  ASSERT_NE(search, nullptr);
  search->setChecked(searchRamCheck, true);
  // The search value is typed in decimal: 17 is the $11 that the NMI stored.
  search->typeText(searchValueEdit, "17");
  search->click(searchFindButton);
  ASSERT_GE(search->listCount(searchResultList), 1);
  search->select(searchResultList, 0);
  window->click(fromSearchButton);
  // The match fills the code field as address:value in hexadecimal; it joins the list only with
  // the click on Add below.
  EXPECT_EQ(window->text(codeEdit), "0002:11");
  EXPECT_EQ(window->text(decodedText), "RAM: address $0002, value $11");
  window->click(addButton);
  ASSERT_EQ(cheatList().size(), 1u);
  EXPECT_EQ(cheatList()[0].kind, CheatKind::ram);
}

}  // namespace
