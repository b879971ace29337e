// The Edit Memory commands: a block goes to the suite that announced itself
// while it lives, else the suite beside the executable is started with the
// block's name, and a suite that cannot be found is reported.
#include "tools/companion_link.h"

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/memory_blocks.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr WindowHandle suite = 0x5150;

struct EditCommand {
  int command;
  int blockIndex;
};

const std::vector<EditCommand> editCommands = {{cmdEditInternalRam, blockRam},
                                               {cmdEditWorkRam, blockWram},
                                               {cmdEditPrgRom, blockPrgRom},
                                               {cmdEditNameTables, blockNameTables}};

class CompanionLinkTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }
  // The PRG ROM block exists once an image is loaded.
  void loadGame() {
    std::vector<uint8_t> image =
        ImageBuilder(1, 1).vectors(0xC000, 0xC000, 0xC000).code(0xC000, {0x4C, 0x00, 0xC0}).bytes();
    ASSERT_EQ(loadImageFile("game.nes", image), 0);
  }
  void announce(WindowHandle window) {
    WindowMessage message{msgCompanion, 0x32, static_cast<intptr_t>(window)};
    host.sendToMainWindow(message);
  }
  // A program file where the suite is looked for.
  void placeSuite() {
    writeFile("quillmerehold", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    fs::permissions(folder + "/quillmerehold", fs::perms::owner_all);
  }
};

TEST_F(CompanionLinkTest, ALiveSuiteIsAskedToOpenEachBlock) {
  loadGame();
  announce(suite);
  host.liveWindows.push_back(suite);
  for (const EditCommand& edit : editCommands) runCommand(edit.command);
  ASSERT_EQ(host.sentMessages.size(), editCommands.size());
  for (size_t i = 0; i < editCommands.size(); ++i) {
    EXPECT_EQ(host.sentMessages[i].window, suite);
    EXPECT_EQ(host.sentMessages[i].message, 23344u);
    EXPECT_EQ(host.sentMessages[i].wParam, editCommands[i].blockIndex * 256u + 0x26);
    EXPECT_EQ(host.sentMessages[i].lParam, 0);
  }
  EXPECT_TRUE(host.startedPrograms.empty());
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(CompanionLinkTest, WithoutALiveSuiteTheSuiteIsStartedWithTheBlockName) {
  loadGame();
  placeSuite();
  announce(suite);  // announced once, but its window is gone
  for (const EditCommand& edit : editCommands) runCommand(edit.command);
  EXPECT_TRUE(host.sentMessages.empty());
  ASSERT_EQ(host.startedPrograms.size(), editCommands.size());
  for (size_t i = 0; i < editCommands.size(); ++i) {
    EXPECT_EQ(host.startedPrograms[i].first, folder + "/quillmerehold");
    EXPECT_EQ(host.startedPrograms[i].second, memoryBlocks[editCommands[i].blockIndex].name);
  }
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(CompanionLinkTest, ASuiteThatCannotBeFoundIsReported) {
  // The file is missing, or its whole folder is.
  for (const std::string& executable : {folder + "/orvandine", folder + "/missing/orvandine"}) {
    host.clearBoxes();
    host.setExecutablePath(executable);
    runCommand(cmdEditWorkRam);
    ASSERT_EQ(host.boxes().size(), 1u) << executable;
    EXPECT_EQ(host.boxes()[0].text, "Quillmerehold not found");
    EXPECT_EQ(host.boxes()[0].caption, "Orvandine");
    EXPECT_EQ(host.boxes()[0].owner, host.mainWindow());
  }
}

TEST_F(CompanionLinkTest, ABlockThatDoesNotExistIsNotHandedOver) {
  placeSuite();
  runCommand(cmdEditPrgRom);  // no image loaded yet
  EXPECT_TRUE(host.startedPrograms.empty());
  EXPECT_EQ(boxTexts(),
            std::vector<std::string>{"Load an image first: this memory block does not exist yet"});
}

TEST_F(CompanionLinkTest, ShowingAByteGoesToTheKnownSuite) {
  EXPECT_FALSE(showByteInSuite(blockRam, 0x30)) << "no suite known";
  announce(suite);
  host.liveWindows.push_back(suite);
  EXPECT_TRUE(showByteInSuite(blockWram, 0x1FFF));
  ASSERT_EQ(host.sentMessages.size(), 1u);
  EXPECT_EQ(host.sentMessages[0].wParam, 0x191u);
  EXPECT_EQ(host.sentMessages[0].lParam, 0x1FFF);
}

}  // namespace
