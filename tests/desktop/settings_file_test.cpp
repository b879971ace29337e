// "orvandine.ini": settings written and read back, the controllers'
// assignments among them, and a damaged file ignored with a line on stderr.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/qt/game_controllers.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/fifo.h"

namespace {

namespace fs = std::filesystem;

// Points the platform's settings at a file in a fresh temporary folder, then checks what saving
// and loading do with it. The tests set values in memory or write the file's text by hand, call
// saveSettings or loadSettings, and look at the value in memory, the file on disk or the line on
// stderr. Where a saved value is read back, memory is changed first, so that a match can only have
// come from the file.
class SettingsFileTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    char pattern[] = "/tmp/orvandine-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    file = folder + "/orvandine.ini";
    qt.setSettingsFile(file);
  }
  void TearDown() override {
    qt.setSettingsFile("");
    fs::remove_all(folder);
    DesktopTest::TearDown();
  }
  void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  std::string folder, file;
};

TEST_F(SettingsFileTest, DefaultFileIsBesideTheProgram) {
  qt.setSettingsFile("");
  EXPECT_EQ(fs::path(qt.settingsFile()).filename(), "orvandine.ini");
  EXPECT_EQ(fs::path(qt.settingsFile()).parent_path(), fs::path(qt.executablePath()).parent_path());
}

TEST_F(SettingsFileTest, WhatIsSavedComesBack) {
  qt.loadSettings();
  // The values hold what an ini reader could trip over: a minus sign, brackets, a semicolon,
  // quotes, an equals sign and letters outside ASCII.
  const std::pair<std::string, std::string> values[] = {
      {"Window/Left", "-12"},
      {"Video/FullScreen", "true"},
      {"RecentImages/1", "/home/me/roms/Tom & Jerry (U) [!].nes"},
      {"RecentImages/2", "/home/me/roms/été; \"quoted\" = yes.nes"},
      {"Sound/Volume", "35"},
  };
  for (const auto& [key, value] : values) qt.setSetting(key, value);
  ASSERT_TRUE(qt.saveSettings());
  EXPECT_FALSE(fs::exists(file + ".new"));
  for (const auto& [key, value] : values) qt.setSetting(key, "");
  qt.loadSettings();
  for (const auto& [key, value] : values) EXPECT_EQ(qt.setting(key), value) << key;
}

TEST_F(SettingsFileTest, ControllerAssignmentsAreTakenFromTheFile) {
  write("[Controller2]\nA=x\nB=nonsense\n");
  openMainWindow(false);
  qt.loadSettings();
  ASSERT_NE(qt.controllers(), nullptr);
  ControllerMapping expected = GameControllers::defaultMapping();
  expected[0] = SDL_CONTROLLER_BUTTON_X;  // B keeps its default
  // Controllers count from 0 here and from 1 in the file, so [Controller2] is mapping(1).
  EXPECT_EQ(qt.controllers()->mapping(1), expected);
  EXPECT_EQ(qt.controllers()->mapping(0), GameControllers::defaultMapping());
}

TEST_F(SettingsFileTest, DamagedFileIsIgnoredWithALineOnStderr) {
  for (const char* damaged : {"[Window\nLeft=5\n", "not a setting at all\n"}) {
    SCOPED_TRACE(damaged);
    write(damaged);
    // Set before the load, so that the last check shows a refused file also drops the value
    // already in memory.
    qt.setSetting("Window/Left", "77");
    testing::internal::CaptureStderr();
    qt.loadSettings();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(file), std::string::npos) << said;
    EXPECT_NE(said.find("ignored"), std::string::npos) << said;
    EXPECT_EQ(qt.setting("Window/Left"), "");
  }
  // A missing file is no damage: nothing is said.
  fs::remove(file);
  testing::internal::CaptureStderr();
  qt.loadSettings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A pipe in the file's place is told at once and kept; a link is written through.
TEST_F(SettingsFileTest, APipeIsRefusedAtOnceAndALinkIsFollowed) {
  const Fifo pipe(file);
  ASSERT_TRUE(pipe.made());
  qt.setSetting("Window/Left", "77");
  // Opening a pipe for reading normally waits for a writer, so a load that simply opened the file
  // would hang here instead of returning within the limit.
  const auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStderr();
  qt.loadSettings();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_NE(said.find(file + " cannot be read (it is a pipe (FIFO), not a regular file)"),
            std::string::npos)
      << said;
  EXPECT_FALSE(qt.saveSettings()) << "no program reads the pipe";
  EXPECT_TRUE(fs::is_fifo(file));
  // The name must be free again, because create_symlink fails on one that exists.
  fs::remove(file);

  fs::create_directory(folder + "/kept");
  // The link's target does not exist yet: the save has to create it in the other folder and leave
  // the link itself in place.
  fs::create_symlink(folder + "/kept/settings.ini", file);
  qt.setSetting("Window/Left", "78");
  ASSERT_TRUE(qt.saveSettings());
  EXPECT_TRUE(fs::is_symlink(file));
  qt.setSetting("Window/Left", "");
  qt.loadSettings();
  EXPECT_EQ(qt.setting("Window/Left"), "78");
}

TEST_F(SettingsFileTest, UnwritableFolderFailsAndKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
  write("[Window]\nLeft=5\n");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  qt.setSetting("Window/Left", "6");
  const bool saved = qt.saveSettings();
  // Restored before any check, because TearDown could not empty a folder that lacks write
  // permission.
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_FALSE(saved);
  qt.loadSettings();
  EXPECT_EQ(qt.setting("Window/Left"), "5");
}

}  // namespace
