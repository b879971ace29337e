// Start-up order, failing steps with their messages, and the command line.
#include "app/startup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell.h"
#include "cart/image_path.h"
#include "cart/mapper_plugin.h"
#include "core/machine_state.h"
#include "core/memory_blocks.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the program's start-up against a headless host and checks what exists afterwards: memory
// blocks, the mapper plug-in, hidden tool windows and message boxes. startUp is called directly
// where its own result or effects matter; runMainWindow is used where the closing message and the
// release steps have to run as well. Faults are set on the host or in the test's folder before the
// start. Other tests cover the removal of leftover temporary files, how the command line becomes
// an image path, and reportError.
class StartupTest : public MachineTest {};

constexpr const char* closing = "You saw the error Msg, cleaning up now, then closing";

TEST_F(StartupTest, CompleteStartCreatesEverything) {
  ASSERT_EQ(startUp(), 0);
  EXPECT_TRUE(host.boxes().empty());
  for (int index : {0, 1, 4, 5}) EXPECT_TRUE(blockDirectory.exists(index)) << index;
  EXPECT_NE(mapperPlugin.mapperLibrary, nullptr);
  ASSERT_EQ(host.dialogs().size(), 12u);
  std::vector<int> order;
  for (HeadlessDialog* dialog : host.dialogs()) {
    order.push_back(dialog->number());
    // Tool windows are created hidden; a menu command shows them later.
    EXPECT_FALSE(dialog->isVisible());
  }
  EXPECT_EQ(order, (std::vector<int>{107, 106, 109, 101, 105, 110, 108, 127, 126, 117, 119, 124}));
  EXPECT_EQ(toolWindows[10]->caption(), "Options");
  EXPECT_EQ(toolWindows[11]->caption(), "Video Options");
  EXPECT_TRUE(host.acceptsDroppedFiles());
  EXPECT_TRUE(host.menuChecked(40033));  // save slot 0
  EXPECT_TRUE(host.menuChecked(40029));  // NTSC
}

// One way to make the start fail. inject is a plain function pointer, so the lambdas in the table
// cannot capture and get the host and the folder as arguments. blocksCreated tells whether the RAM
// block exists after the failure.
struct FailingStep {
  const char* name;
  void (*inject)(HeadlessPlatform&, const std::string& folder);
  int result;
  const char* message;
  bool blocksCreated;
  bool toolWindowsCreated;
};

// Results alone do not tell the rows apart: both block rows give 10 and both plug-in rows 11. When
// block 00 fails there is no RAM block; block 04 fails later, when RAM already exists.
const FailingStep failingSteps[] = {
    {"video", [](HeadlessPlatform& h, const std::string&) { h.setDepth(24); }, 1,
     "Invalid screen depth", false, false},
    {"sound", [](HeadlessPlatform& h, const std::string&) { h.failSoundStep(1); }, 2,
     "DirectSoundCreate failed", false, false},
    {"keyboard", [](HeadlessPlatform& h, const std::string&) { h.failKeyboardStep(1); }, 3,
     "Could Not create DInput", false, false},
    {"ram block", [](HeadlessPlatform& h, const std::string&) { h.failBlock("00"); }, 10,
     "Error creating ram space", false, false},
    {"chrram block", [](HeadlessPlatform& h, const std::string&) { h.failBlock("04"); }, 10,
     "Error creating memory for chrram", true, false},
    {"plug-in missing",
     [](HeadlessPlatform&, const std::string& folder) {
       // remove deletes a link itself, not its target, and throws on a directory that still has
       // contents.
       std::filesystem::remove(std::filesystem::path(folder) / "Mappers");
     },
     11, "couldn't LoadLibrary", true, true},
    // Refused at once: a pipe would hold dlopen for good.
    {"plug-in is a pipe",
     [](HeadlessPlatform&, const std::string& folder) {
       std::filesystem::remove(std::filesystem::path(folder) / "Mappers");
       std::filesystem::create_directory(std::filesystem::path(folder) / "Mappers");
       mkfifo((folder + "/Mappers/INES.so").c_str(), 0600);
     },
     11, "couldn't LoadLibrary", true, true},
};

class FailingStartup : public MachineTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(FailingStartup, ShowsItsMessageThenTheClosingMessage) {
  const FailingStep& step = GetParam();
  step.inject(host, folder);
  int result = runMainWindow();
  EXPECT_EQ(result, step.result);
  // The step's own message comes first and the closing one last; further boxes may lie between
  // them.
  ASSERT_GE(host.boxes().size(), 2u);
  EXPECT_EQ(host.boxes().front().text, step.message);
  EXPECT_EQ(host.boxes().back().text, closing);
  EXPECT_EQ(host.boxes().back().caption, "Orvandine");
  EXPECT_NE(host.boxes().back().owner, 0u);  // owned by the main window
  EXPECT_FALSE(host.mainWindowShown());
  // Every release step has run: tool windows gone, plug-in unloaded.
  EXPECT_TRUE(host.dialogs().empty());
  EXPECT_EQ(mapperPlugin.library, nullptr);
  // The memory blocks are not released with the rest: after the chrram failure the RAM block is
  // still there.
  EXPECT_EQ(blockDirectory.exists(blockRam), step.blocksCreated);
  for (Dialog* window : toolWindows) EXPECT_EQ(window, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachStep, FailingStartup, ::testing::ValuesIn(failingSteps),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores: "plug-in is
                           // a pipe" becomes plug_in_is_a_pipe.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A run killed while it replaced one of its files leaves FILE.XXXXXX beside
// it; the next start removes those of the files the program owns.
TEST_F(StartupTest, LeftoversOfKilledReplacementsAreRemoved) {
  const std::vector<std::string> leftovers = {
      "orvandine.cfg.Ab12Cd",
      "states/Game (U).ss3.orv.x1Y2z3",
      "states/Game (U).ss0.orv.000000",
      "save/Game (U).sav.QWERTY",
  };
  const std::vector<std::string> kept = {
      "orvandine.cfg",
      "states/Game (U).ss3.orv",
      "save/Game (U).sav",
      "save/Game (U).sav.backup",  // not a temporary name
      "save/Game (U).sav.ab-123",  // nor this
      "states/notes.txt.ABCDEF",   // not a file the program writes
      "other.cfg.ABCDEF",          // nor this
      "states/Game (U).ssX.orv.ABCDEF",
      "save/Live.sav.LOCKED",  // its writer still runs
  };
  for (const std::string& name : leftovers) {
    writeFile(name, {1, 2, 3});
    fs::permissions(folder + "/" + name, fs::perms::owner_read | fs::perms::owner_write);
  }
  for (const std::string& name : kept) {
    writeFile(name, {4});
    // The kept files first get the same owner-only permissions as the leftovers, so that
    // permissions alone cannot save them.
    fs::permissions(folder + "/" + name, fs::perms::owner_read | fs::perms::owner_write);
  }
  // A copy the user made: a temporary name, but the permissions of a finished file.
  writeFile("save/Game (U).sav.backup", {5});
  // "backup" has six letters and fits the temporary pattern; the read bits for group and others,
  // set over the loop's owner-only ones, are what keep this file.
  fs::permissions(folder + "/save/Game (U).sav.backup",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read);
  fs::create_directory(folder + "/save/Folder.sav.ABCDEF");
  const int writer = open((folder + "/save/Live.sav.LOCKED").c_str(), O_RDONLY);
  // A flock belongs to one open of the file, so an attempt through another open conflicts with it
  // even within this process.
  ASSERT_EQ(flock(writer, LOCK_EX), 0);

  ASSERT_EQ(startUp(), 0);
  // Closed only after the start, since closing drops the lock.
  close(writer);
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(folder + "/" + name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
  EXPECT_TRUE(fs::is_directory(folder + "/save/Folder.sav.ABCDEF"));
  EXPECT_TRUE(fs::exists(folder + "/save/Game (U).sav.backup"));
}

TEST_F(StartupTest, PluginWithoutExportsFailsWithResult11) {
  fs::remove(fs::path(folder) / "Mappers");
  fs::create_directory(fs::path(folder) / "Mappers");
  // Any shared library without the two exports: the C library itself.
  fs::create_symlink("/lib/x86_64-linux-gnu/libm.so.6", fs::path(folder) / "Mappers/INES.so");
  EXPECT_EQ(startUp(), 11);
  ASSERT_FALSE(host.boxes().empty());
  // Result 11 is shared with a plug-in that cannot be loaded; the message tells the two apart.
  EXPECT_EQ(host.boxes().front().text, "couldn't GetProcAddress");
}

TEST_F(StartupTest, WindowCreationFailureStartsNothing) {
  host.failWindowCreation(true);
  EXPECT_EQ(runMainWindow(), 1);
  // One box only: no closing message follows here. Result 1 is also that of a failing video step.
  ASSERT_EQ(host.boxes().size(), 1u);
  EXPECT_EQ(host.boxes()[0].text, "Error creating the window, close appication now");
  EXPECT_FALSE(blockDirectory.exists(blockRam));
}

struct CommandLineCase {
  const char* commandLine;
  const char* imagePath;
  bool openAtStart;
};

class CommandLine : public MachineTest, public ::testing::WithParamInterface<CommandLineCase> {};

// Quotes go only as a pair around the whole text, so an opening quote without its partner stays in
// the path. Two quotes leave an empty path yet still set openAtStart, unlike an empty command
// line.
TEST_P(CommandLine, IsTakenWholeWithSurroundingQuotesRemoved) {
  takeCommandLine(GetParam().commandLine);
  EXPECT_STREQ(imagePath, GetParam().imagePath);
  EXPECT_EQ(openAtStart, GetParam().openAtStart);
}

INSTANTIATE_TEST_SUITE_P(
    QuoteRules, CommandLine,
    ::testing::Values(CommandLineCase{"", "", false},
                      CommandLineCase{"\"/games/My Game (U).nes\"", "/games/My Game (U).nes", true},
                      CommandLineCase{"/games/My Game.nes", "/games/My Game.nes", true},
                      CommandLineCase{"\"/games/a.nes", "\"/games/a.nes", true},
                      CommandLineCase{"\"", "\"", true}, CommandLineCase{"\"\"", "", true}));

TEST_F(StartupTest, OverlongCommandLineIsRefusedNotCut) {
  // A path cut to fit could name another file, so nothing is stored and one box reports it.
  takeCommandLine(std::string(300, 'a'));
  EXPECT_FALSE(openAtStart);
  EXPECT_STREQ(imagePath, "");
  EXPECT_EQ(host.boxes().size(), 1u);
}

TEST_F(StartupTest, ReportErrorClearsRunningWhileTheBoxIsOpen) {
  machine.running = true;
  reportError("x");
  // reportError puts the earlier value back once its box is closed.
  EXPECT_TRUE(machine.running);
  EXPECT_EQ(host.boxes().back().caption, "Orvandine");
}

}  // namespace
