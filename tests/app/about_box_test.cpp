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
  EXPECT_EQ(box.text.rfind("Orvandine " ORVANDINE_VERSION "\n", 0), 0u) << box.text;
  // The boards come from the loaded plug-in itself, one a line with their submapper.
  for (const char* board :
       {"\n0 - NROM\n", "\n1 - MMC1\n", "\n4 - MMC3/MMC6\n", "\n21 1 VRC4a\n", "\n241 - BxROM\n"})
    EXPECT_NE(box.text.find(board), std::string::npos) << board;
  EXPECT_NE(box.text.find("quillmerehold"), std::string::npos);
}

}  // namespace
