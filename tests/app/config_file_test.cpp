// The configuration file beside the executable: defaults, the 39-byte layout,
// short and long files, and a save that fails.
#include "app/config_file.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/shell.h"
#include "app/startup.h"
#include "apu/sound_output.h"
#include "core/machine_state.h"
#include "core/startup_sequence.h"
#include "input/pads.h"
#include "ppu/video_options.h"
#include "tests/support/fifo.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Checks loadConfig and saveConfig by comparing the settings in memory with the bytes on disk.
// Tests set the globals or write a crafted file, run one or both calls, then compare
// currentSettings with an expected Settings or the file with expected bytes. Bytes 0-31 hold the
// keys, byte 32 both pad modes and the TV system, byte 34 three options, byte 36 two and byte 38
// the spare value; bytes 33, 35 and 37 are expected to be written as 0.
constexpr uint8_t defaultKeys[32] = {45,  44,  30, 31, 200, 208, 203, 205, 83, 82,  16,
                                     156, 17,  31, 30, 32,  31,  30,  26,  27, 200, 208,
                                     203, 205, 51, 52, 37,  38,  72,  76,  75, 77};

// Every setting the file holds, as read back from the owners.
struct Settings {
  std::vector<uint8_t> keys;
  int pad1Mode, pad2Mode, tv;
  bool runInBackground, neverHoldOpposite, soundEnabled, showAllLines, clipRight8;
  int spare;
  bool operator==(const Settings&) const = default;
};

// Copies the values out, so a snapshot does not change when later calls alter the globals. keyMap
// is read as one run of 32 bytes.
Settings currentSettings() {
  const uint8_t* keys = &keyMap[0][0];
  return Settings{std::vector<uint8_t>(keys, keys + 32),
                  padMode[0],
                  padMode[1],
                  tvSystem(),
                  runInBackground,
                  neverHoldOpposite,
                  soundEnabled,
                  showAllLines,
                  clipRight8,
                  configSpare};
}

const Settings defaults{std::vector<uint8_t>(defaultKeys, defaultKeys + 32),
                        0,
                        3,
                        0,
                        false,
                        true,
                        true,
                        false,
                        false,
                        1};

// Lets a failed comparison print both sides. Keys are converted to int because a uint8_t would be
// printed as a character.
std::ostream& operator<<(std::ostream& out, const Settings& s) {
  out << "keys";
  for (uint8_t key : s.keys) out << ' ' << int(key);
  return out << " modes " << s.pad1Mode << '/' << s.pad2Mode << " tv " << s.tv << " options "
             << s.runInBackground << s.neverHoldOpposite << s.soundEnabled << s.showAllLines
             << s.clipRight8 << " spare " << s.spare;
}

class ConfigFileTest : public MachineTest {
 protected:
  std::string configPath() const { return folder + "/orvandine.cfg"; }
  size_t filesInFolder() const {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
  }
};

TEST_F(ConfigFileTest, MissingFileGivesDefaultsAndSavingWritesThem) {
  // Three settings are given other values first, so that the comparison shows loadConfig itself
  // restoring the defaults.
  padMode[0] = 2;
  soundEnabled = false;
  configSpare = 9;
  loadConfig();
  EXPECT_EQ(currentSettings(), defaults);
  EXPECT_TRUE(host.boxes().empty());

  saveConfig();
  std::vector<uint8_t> bytes = readFileBytes(configPath());
  ASSERT_EQ(bytes.size(), 39u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 32),
            std::vector<uint8_t>(defaultKeys, defaultKeys + 32));
  // 0x0C is pad mode 0 in bits 0-1, 3 in bits 2-3 and TV system 0 in bits 4-5. 0x06 is the two
  // options that default to on.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.end()),
            (std::vector<uint8_t>{0x0C, 0, 0x06, 0, 0, 0, 1}));
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(ConfigFileTest, EverySettingSurvivesSaveAndLoad) {
  const Settings changed{std::vector<uint8_t>(32, 57), 3, 1, 1, true, false, false, true, true, 15};
  std::memset(keyMap, 57, sizeof keyMap);
  padMode[0] = 3;
  padMode[1] = 1;
  machine.statusFlags = tvPal;
  runInBackground = true;
  neverHoldOpposite = false;
  soundEnabled = false;
  showAllLines = true;
  clipRight8 = true;
  configSpare = 15;
  saveConfig();
  std::vector<uint8_t> bytes = readFileBytes(configPath());
  ASSERT_EQ(bytes.size(), 39u);
  // 0x17 is 3 + (1 << 2) + (1 << 4): pad modes 3 and 1, then PAL.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.end()),
            (std::vector<uint8_t>{0x17, 0, 0x01, 0, 0x03, 0, 0x0F}));

  // Puts memory back to the defaults, so the changed values can only come from the file.
  applyDefaultSettings();
  loadConfig();
  EXPECT_EQ(currentSettings(), changed);
}

TEST_F(ConfigFileTest, PalAndAnEditedKeyAreThereAfterARestart) {
  machine.statusFlags = tvPal;
  keyMap[1][3] = 57;  // pad Start on Space
  saveConfig();
  shutdownSubsystems();
  resetMachineGlobals();  // a new process

  // Loading comes before startUp, so the checks also show that starting does not reset the TV
  // system.
  loadConfig();
  ASSERT_EQ(startUp(), 0);
  EXPECT_EQ(tvSystem(), tvPal);
  EXPECT_TRUE(host.menuChecked(40030));
  EXPECT_FALSE(host.menuChecked(40029));
  EXPECT_EQ(keyMap[1][3], 57);
  // The key next to the edited one, position 10 of the defaults, is unchanged.
  EXPECT_EQ(keyMap[1][2], 16);
}

// A file of the full layout whose every setting differs from its default.
std::vector<uint8_t> fullFile() {
  std::vector<uint8_t> bytes(39);
  for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(100 + i);
  bytes[32] = 0x1B;  // pad 1 mode 3, pad 2 mode 2, PAL
  bytes[33] = 0xEE;  // ignored
  bytes[34] = 0x01;  // run in background; the other two off
  bytes[35] = 0xEE;
  bytes[36] = 0x03;
  bytes[37] = 0xEE;
  bytes[38] = 0x06;
  return bytes;
}

// The expected result for a file cut to the given length. A setting counts as present only when
// its own byte is there: length 35 includes byte 34 but leaves the settings of bytes 36 and 38 at
// their defaults.
Settings settingsOfFullFile(size_t length) {
  Settings s = defaults;
  for (size_t i = 0; i < 32 && i < length; ++i) s.keys[i] = static_cast<uint8_t>(100 + i);
  if (length > 32) s.pad1Mode = 3, s.pad2Mode = 2, s.tv = 1;
  if (length > 34) s.runInBackground = true, s.neverHoldOpposite = false, s.soundEnabled = false;
  if (length > 36) s.showAllLines = true, s.clipRight8 = true;
  if (length > 38) s.spare = 6;
  return s;
}

TEST_F(ConfigFileTest, ShortFilesKeepTheDefaultOfEveryMissingByte) {
  std::vector<uint8_t> full = fullFile();
  for (size_t length = 0; length <= 39; ++length) {
    writeFile("orvandine.cfg", std::vector<uint8_t>(full.begin(), full.begin() + length));
    applyDefaultSettings();
    loadConfig();
    EXPECT_EQ(currentSettings(), settingsOfFullFile(length)) << "length " << length;
  }
}

TEST_F(ConfigFileTest, LongerFilesAreReadUpToTheLayout) {
  std::vector<uint8_t> bytes = fullFile();
  // The excess is 0xFF, so any of it that leaked into a setting would show.
  bytes.resize(39 + 100000, 0xFF);
  writeFile("orvandine.cfg", bytes);
  loadConfig();
  EXPECT_EQ(currentSettings(), settingsOfFullFile(39));
}

TEST_F(ConfigFileTest, UnknownTvSystemStartsInNtsc) {
  for (uint8_t system : {2, 3}) {
    std::vector<uint8_t> bytes = fullFile();
    // Gives 0x25 and 0x35: TV values 2 and 3 with both pad modes 1, which must survive the
    // rejected TV value.
    bytes[32] = static_cast<uint8_t>(system << 4 | 0x05);
    writeFile("orvandine.cfg", bytes);
    loadConfig();
    EXPECT_EQ(tvSystem(), tvNtsc) << int(system);
    EXPECT_EQ(padMode[0], 1);
    EXPECT_EQ(padMode[1], 1);
  }
}

TEST_F(ConfigFileTest, UnusedBitsAreNotWrittenBack) {
  std::vector<uint8_t> bytes = fullFile();
  bytes[32] = 0xD1;  // bits 6-7 set; TV bits 01
  bytes[34] = 0xFF;
  bytes[36] = 0xFF;
  bytes[38] = 0xFA;
  writeFile("orvandine.cfg", bytes);
  loadConfig();
  saveConfig();
  std::vector<uint8_t> saved = readFileBytes(configPath());
  ASSERT_EQ(saved.size(), 39u);
  // 0xD1 loses bits 6-7 and becomes 0x11. The option bytes keep three and two bits, and 0xFA keeps
  // its low four, 0x0A.
  EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 32, saved.end()),
            (std::vector<uint8_t>{0x11, 0, 0x07, 0, 0x03, 0, 0x0A}));
}

TEST_F(ConfigFileTest, FailingSaveKeepsTheOldFile) {
  std::vector<uint8_t> old = fullFile();
  writeFile("orvandine.cfg", old);
  size_t files = filesInFolder();
  machine.statusFlags = tvPal;
  {
    // The limit is below the 39 bytes a save writes and lasts only for this block, so the checks
    // run without it.
    FileSizeLimit limit(10);
    saveConfig();
  }
  EXPECT_EQ(readFileBytes(configPath()), old);
  EXPECT_EQ(filesInFolder(), files) << "no temporary file is left behind";
  ASSERT_EQ(host.boxes().size(), 1u);
  EXPECT_EQ(host.boxes()[0].text, "Could not save configuration file");
  EXPECT_EQ(host.boxes()[0].caption, "Orvandine");
}

TEST_F(ConfigFileTest, FileThatIsNotARegularFileGivesDefaultsAndSaysWhy) {
  // Each case makes an obstacle at the path and gives the reason the box must state. The second is
  // a link to itself, which can never be resolved.
  const struct {
    std::function<void(const std::string&)> make;
    const char* problem;
  } cases[] = {
      {[](const std::string& path) { fs::create_directory(path); }, "it is a folder, not a file"},
      {[](const std::string& path) { fs::create_symlink(path, path); },
       "too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    // Removes what the previous case left; for a link this deletes the link itself.
    fs::remove_all(configPath());
    c.make(configPath());
    host.clearBoxes();
    padMode[0] = 2;
    loadConfig();
    EXPECT_EQ(currentSettings(), defaults) << c.problem;
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"Could not read configuration file \"" + configPath() +
                                       "\": " + c.problem + ". The default settings are used."});
  }
  fs::remove_all(configPath());
  // Opening a FIFO for reading normally waits for a writer, so a plain open in loadConfig would
  // hang the test instead of failing it.
  const Fifo pipe(configPath());
  ASSERT_TRUE(pipe.made());
  host.clearBoxes();
  loadConfig();
  EXPECT_EQ(currentSettings(), defaults);
  EXPECT_EQ(boxTexts(),
            std::vector<std::string>{"Could not read configuration file \"" + configPath() +
                                     "\": it is a pipe (FIFO), not a regular file. "
                                     "The default settings are used."});
}

TEST_F(ConfigFileTest, FolderThatCannotHoldTheFile) {
  // The configuration file belongs beside the executable, and that folder does not exist. Saving
  // must report the failure and not create the folder.
  host.setExecutablePath(folder + "/missing/orvandine");
  saveConfig();
  EXPECT_FALSE(fs::exists(folder + "/missing"));
  ASSERT_EQ(host.boxes().size(), 1u);
  EXPECT_EQ(host.boxes()[0].text, "Could not save configuration file");
}

}  // namespace
