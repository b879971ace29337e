// "About Orvandine" of the Help menu.
#include <string>

#include "app/main_window.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

// Starts the program, runs the About command and checks the one box the host recorded: its
// caption, its owner and selected parts of its text.
class AboutBoxTest : public MachineTest {};

TEST_F(AboutBoxTest, NamesTheVersionThePluginsBoardsAndTheEditor) {
  ASSERT_EQ(startUp(), 0);
  runCommand(cmdAbout);
  ASSERT_EQ(host.boxes().size(), 1u);
  const RecordedBox& box = host.boxes()[0];
  EXPECT_EQ(box.caption, "About Orvandine");
  EXPECT_EQ(box.owner, host.mainWindow());
  // rfind limited to position 0 matches only at the very start, so the version line must come
  // first.
  EXPECT_EQ(box.text.rfind("Orvandine " ORVANDINE_VERSION "\n", 0), 0u) << box.text;
  // The boards come from the loaded plug-in itself.
  for (const char* board : {"0 NROM", "1 MMC1", "4 MMC3/MMC6", "241 BxROM"})
    EXPECT_NE(box.text.find(board), std::string::npos) << board;
  EXPECT_NE(box.text.find("quillmerehold"), std::string::npos);
}

}  // namespace
