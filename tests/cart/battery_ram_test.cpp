// Battery RAM files in save/ beside the executable, and the paths of the
// files kept per image.
#include "cart/battery_ram.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/main_window.h"
#include "app/shell.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/side_file_path.h"
#include "core/memory_areas.h"
#include "platform/command_ids.h"
#include "tests/cart/cart_fixture.h"
#include "tests/support/fifo.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- sideFilePath ----

struct PathCase {
  const char* executable;
  const char* image;
  const char* subdirectory;
  const char* extension;
  const char* expected;  // beside the folder of the test's executable
};

// The name is what lies between the last slash or backslash and the last dot after it, so the dot
// in "/roms.d/Game" cuts nothing, "Game.v1.nes" keeps ".v1", and ".nes" leaves an empty name and
// gives "save/.sav".
const PathCase pathCases[] = {
    {"orvandine", "/roms/Game (U).nes", "save/", "sav", "save/Game (U).sav"},
    {"orvandine", "Game (U).nes", "states/", "ss3.orv", "states/Game (U).ss3.orv"},
    {"orvandine", "C:\\roms\\Game.nes", "save/", "sav", "save/Game.sav"},
    {"orvandine", "/roms\\mixed/Game.v1.nes", "save/", "sav", "save/Game.v1.sav"},
    {"orvandine", "/roms.d/Game", "save/", "sav", "save/Game.sav"},
    {"orvandine", "/roms/Game.", "save/", "sav", "save/Game.sav"},
    {"orvandine", "/roms/.nes", "save/", "sav", "save/.sav"},
    {"orvandine", "/roms/Game.nes", "save\\", "sav", "save/Game.sav"},
    {"bin.d/orvandine", "/roms/Game", "save/", "sav", "bin.d/save/Game.sav"},
};

class SideFilePath : public MachineTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(SideFilePath, BuildsThePathAndCreatesTheFolder) {
  const PathCase& c = GetParam();
  // Only the executable's own folder is made here, as "bin.d" does not exist yet. The subdirectory
  // is left to sideFilePath, or the last check would prove nothing.
  fs::create_directories(fs::path(folder + "/" + c.executable).parent_path());
  host.setExecutablePath(folder + "/" + c.executable);
  setImagePath(c.image);
  std::string path = sideFilePath(c.subdirectory, c.extension);
  EXPECT_EQ(path, folder + "/" + c.expected);
  EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path()));
}

INSTANTIATE_TEST_SUITE_P(Paths, SideFilePath, ::testing::ValuesIn(pathCases));

class SideFilePathTest : public MachineTest {};

TEST_F(SideFilePathTest, BackslashEndsTheExecutablesFolderToo) {
  // On a POSIX file system a backslash is an ordinary character, so "bin\save" is one folder
  // directly under the test folder. The path before the last separator is kept as it was given.
  host.setExecutablePath(folder + "/bin\\orvandine.exe");
  setImagePath("Game.nes");
  EXPECT_EQ(sideFilePath("save/", "sav"), folder + "/bin\\save/Game.sav");
  EXPECT_TRUE(fs::is_directory(folder + "/bin\\save"));
}

// ---- battery RAM ----

class BatteryRamTest : public CartTest {
 protected:
  // The default 0x02 is the battery bit of iNES header byte 6. Call this before setSramSize and
  // writeSave: loading declares a size of its own, and the save folder is removed here with
  // everything in it.
  void loadBatteryImage(uint8_t flags6 = 0x02, const std::string& name = "Game (U).nes") {
    ASSERT_EQ(loadImageFile(name, ImageBuilder(1, 1, 0, flags6).bytes()), 0);
    // The plug-in keeps its own battery file around resets; start without one.
    fs::remove_all(folder + "/save");
    host.clearBoxes();
    host.clearNotices();
  }
  std::string saveFile(const std::string& name = "Game (U).sav") const {
    return folder + "/save/" + name;
  }
  // The stream is a temporary, closed at the end of its statement, so the bytes are in the file
  // before a test loads it. A file already there is replaced.
  void writeSave(const Bytes& bytes) {
    fs::create_directories(folder + "/save");
    std::ofstream(saveFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  static void setSramSize(uintptr_t size) { hostFunction<HostSetSizeFn>(hostSetSramSize)(size); }
  static Bytes workRam(size_t bytes) {
    return Bytes(memoryAreas.workRam, memoryAreas.workRam + bytes);
  }
  // Values wrap at 256: with seed 3, byte 36 is 255 and byte 37 is 6. The step is odd, so a value
  // comes back only after 256 bytes and a shifted copy does not compare equal.
  static Bytes pattern(size_t bytes, uint8_t seed) {
    Bytes out(bytes);
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
  }
};

TEST_F(BatteryRamTest, SaveWritesExactlyTheDeclaredSizeAndLoadReadsItBack) {
  loadBatteryImage();
  setSramSize(8192);
  Bytes saved = pattern(8192, 3);
  std::copy(saved.begin(), saved.end(), memoryAreas.workRam);
  memoryAreas.workRam[8192] = 0xEE;  // beyond the battery RAM
  hostCall(hostSaveBatteryRam);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(readFileBytes(saveFile()), saved);

  // The whole work RAM is cleared, the 0xEE included, so the bytes compared below can only have
  // come from the file, and a load that ran past 8192 would show in the last check.
  std::fill(memoryAreas.workRam, memoryAreas.workRam + workRamSize, 0);
  hostCall(hostLoadBatteryRam);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(workRam(8192), saved);
  EXPECT_EQ(memoryAreas.workRam[8192], 0);
}

TEST_F(BatteryRamTest, SavingTwiceReplacesTheFile) {
  loadBatteryImage();
  setSramSize(1024);
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 1024, 0x11);
  saveBatteryRam();
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 1024, 0x22);
  saveBatteryRam();
  EXPECT_EQ(readFileBytes(saveFile()), Bytes(1024, 0x22));
  // A smaller size over a file of 1024 bytes: the result must be 16 bytes long, not 16 new bytes
  // followed by the old rest.
  setSramSize(16);
  saveBatteryRam();
  EXPECT_EQ(readFileBytes(saveFile()), Bytes(16, 0x22));
  // Nothing but the save itself may remain in the folder, such as a temporary file from replacing
  // it.
  EXPECT_EQ(filesIn(folder + "/save"), std::vector<std::string>{"Game (U).sav"});
  EXPECT_EQ(host.notices(), std::vector<std::string>(3, "Battery RAM saved"));
}

std::string loadFailure(const std::string& path, const std::string& problem) {
  return "Error in load sram (\"" + path + "\": " + problem +
         "). The file is kept as it is and is not saved over unless you save the battery RAM "
         "yourself (F12).";
}

TEST_F(BatteryRamTest, ShorterFileIsReportedAndWhatWasReadStays) {
  loadBatteryImage();
  setSramSize(8192);
  // The filler differs from zero, so bytes left alone can be told from bytes cleared: the file
  // fills 0 to 99, and from 100 on 0x77 must remain.
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 8192, 0x77);
  writeSave(pattern(100, 9));
  loadBatteryRam();
  EXPECT_EQ(boxTexts(),
            std::vector<std::string>{loadFailure(saveFile(), "it holds 100 of 8192 bytes")});
  EXPECT_EQ(workRam(100), pattern(100, 9));
  EXPECT_EQ(memoryAreas.workRam[100], 0x77);
  EXPECT_EQ(memoryAreas.workRam[8191], 0x77);
}

// A battery file that is there but cannot be read whole survives everything
// the board does on its own: resets, another image, the end of the program.
TEST_F(BatteryRamTest, UnreadableFileIsNeverSavedOverByTheBoard) {
  // One row for each way a file can be unreadable. The maker puts it in place before the image is
  // opened, since opening the image is what reads it, and the problem is the part of the message
  // that differs.
  struct Unreadable {
    const char* image;
    std::function<void(const std::string&)> make;
    const char* problem;
  };
  const Unreadable cases[] = {
      {"Short.nes", [](const std::string& path) { writeFileBytes(path, pattern(100, 4)); },
       "it holds 100 of 8192 bytes"},
      {"Empty.nes", [](const std::string& path) { writeFileBytes(path, {}); },
       "it holds 0 of 8192 bytes"},
      {"Folder.nes", [](const std::string& path) { fs::create_directory(path); },
       "it is a folder, not a file"},
      {"Locked.nes",
       [](const std::string& path) {
         writeFileBytes(path, pattern(8192, 6));
         fs::permissions(path, fs::perms::none);
       },
       "permission denied"},
  };
  const Bytes image = ImageBuilder(1, 1, 0, 0x02).bytes();
  for (const Unreadable& c : cases) {
    const std::string stem = fs::path(c.image).stem().string();
    const std::string path = saveFile(stem + ".sav");
    fs::create_directories(folder + "/save");
    c.make(path);
    // Permission bits do not stop the superuser, who would load the file without the expected
    // message, so the case is left out there.
    if (stem == "Locked" && access(path.c_str(), R_OK) == 0) continue;  // the superuser reads it
    // A folder has no bytes to compare, so its type is what shows that no save took its place.
    const auto before = fs::status(path).type();
    const Bytes contents = fs::is_regular_file(path) ? readFileBytes(path) : Bytes{};

    host.clearBoxes();
    // No setSramSize here: the 8192 in the expected messages is the size declared while the image
    // loads.
    ASSERT_EQ(loadImageFile(c.image, image), 0) << c.image;
    EXPECT_EQ(boxTexts(), std::vector<std::string>{loadFailure(path, c.problem)}) << c.image;
    // A reset and the opening of another image are the moments when the board saves without being
    // asked, so both are gone through before the file is looked at.
    runCommand(cmdHardReset);
    ASSERT_EQ(loadImageFile("Other.nes", ImageBuilder(1, 1).bytes()), 0);
    EXPECT_EQ(fs::status(path).type(), before) << c.image;
    if (fs::is_regular_file(path)) {
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(readFileBytes(path), contents) << c.image;
    }
  }
}

TEST_F(BatteryRamTest, PipeIsRefusedWithoutWaiting) {
  fs::create_directories(folder + "/save");
  // An ordinary open of a FIFO for reading waits for a writer, so a loader that did not look at
  // the file's type first could hang this test instead of failing it.
  Fifo pipe(saveFile("Piped.sav"));
  ASSERT_TRUE(pipe.made());
  ASSERT_EQ(loadImageFile("Piped.nes", ImageBuilder(1, 1, 0, 0x02).bytes()), 0);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{
                            loadFailure(pipe.path(), "it is a pipe (FIFO), not a regular file")});
  ASSERT_EQ(loadImageFile("Other.nes", ImageBuilder(1, 1).bytes()), 0);
  EXPECT_TRUE(fs::is_fifo(pipe.path())) << "the board did not save over it";
}

TEST_F(BatteryRamTest, SavingByHandReplacesAFileThatFailedToLoad) {
  fs::create_directories(folder + "/save");
  writeFileBytes(saveFile(), pattern(100, 4));
  ASSERT_EQ(loadImageFile("Game (U).nes", ImageBuilder(1, 1, 0, 0x02).bytes()), 0);
  ASSERT_EQ(host.boxes().size(), 1u);
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 8192, 0x3E);
  // saveBatteryRam is the board's own save and skips a file whose load failed. The command below
  // is the user's save: it overwrites the file and also lifts the block, as the reset at the end
  // shows.
  saveBatteryRam();
  EXPECT_EQ(readFileBytes(saveFile()), pattern(100, 4)) << "the board's save passes it by";

  host.clearBoxes();
  runCommand(cmdSaveBatteryRam);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(readFileBytes(saveFile()), Bytes(8192, 0x3E));
  // From then on the board saves it again.
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 8192, 0x3F);
  runCommand(cmdHardReset);
  EXPECT_EQ(readFileBytes(saveFile()), Bytes(8192, 0x3F));
}

// As a short file: some other game's save, kept whole until the user saves by hand.
TEST_F(BatteryRamTest, LongerFileIsReportedAndKeptAsItIs) {
  loadBatteryImage();
  setSramSize(2048);
  // Written after loadBatteryImage, which would have removed it.
  writeSave(pattern(10000, 5));
  loadBatteryRam();
  EXPECT_EQ(boxTexts(),
            std::vector<std::string>{loadFailure(
                saveFile(), "it holds 10000 bytes, more than the 2048 of the battery RAM")});
  EXPECT_EQ(workRam(2048), pattern(2048, 5));
  // Byte 2048 of the file is 5 (5 + 2048 * 7 = 14341, which is 5 modulo 256), so a zero here shows
  // that reading stopped at the declared size.
  EXPECT_EQ(memoryAreas.workRam[2048], 0);
  saveBatteryRam();
  EXPECT_EQ(readFileBytes(saveFile()), pattern(10000, 5)) << "the board's save passes it by";
  runCommand(cmdSaveBatteryRam);
  EXPECT_EQ(readFileBytes(saveFile()), pattern(2048, 5));
}

TEST_F(BatteryRamTest, MissingFileChangesNothing) {
  loadBatteryImage();
  setSramSize(8192);
  // A missing file is no failure: the RAM keeps its contents and no box appears.
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 8192, 0x42);
  loadBatteryRam();
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(workRam(8192), Bytes(8192, 0x42));
}

TEST_F(BatteryRamTest, SizeZeroReadsNothingAndSavesAnEmptyFile) {
  loadBatteryImage();
  setSramSize(0);
  // With size 0 the 64 bytes are not reported as too many, unlike in the longer-file test, so the
  // load does not block the save that follows. The file's first byte is 1, so a zero in RAM means
  // nothing was read.
  writeSave(pattern(64, 1));
  loadBatteryRam();
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(memoryAreas.workRam[0], 0);
  saveBatteryRam();
  EXPECT_TRUE(host.boxes().empty());
  ASSERT_TRUE(fs::exists(saveFile()));
  EXPECT_EQ(fs::file_size(saveFile()), 0u);
}

TEST_F(BatteryRamTest, NoBatteryBitSavesNothing) {
  loadBatteryImage(0x00);
  setSramSize(8192);
  saveBatteryRam();
  runCommand(40012);  // F12: an image and a size, but no battery
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_FALSE(fs::exists(saveFile()));
}

TEST_F(BatteryRamTest, SaveCommandNeedsAnImageAndASize) {
  // No image is loaded yet. The second try has an image but size 0 and gets the same message,
  // while an image without the battery bit, tested above, is passed over silently.
  runCommand(40012);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"No wram to save"});
  loadBatteryImage();
  setSramSize(0);
  runCommand(40012);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"No wram to save"});
  setSramSize(256);
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 256, 0x5C);
  host.clearBoxes();
  runCommand(40012);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(readFileBytes(saveFile()), Bytes(256, 0x5C));
}

TEST_F(BatteryRamTest, ShortWriteIsReportedAndKeepsThePreviousFile) {
  loadBatteryImage();
  setSramSize(8192);
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 8192, 0x31);
  saveBatteryRam();
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 8192, 0x32);
  {
    // The limit lies below the 8192 bytes to be written, so the write breaks off partway. The
    // block ends it before the files are read back and compared.
    FileSizeLimit limit(1000);
    saveBatteryRam();
  }
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error in save sram (\"" + saveFile() +
                                                 "\": " + std::strerror(EFBIG) + ")"});
  // Only the save that succeeded says so.
  EXPECT_EQ(host.notices(), std::vector<std::string>{"Battery RAM saved"});
  // The file holds the 0x31 of the first save in full, so a failed write neither cuts nor mixes
  // the old contents.
  EXPECT_EQ(readFileBytes(saveFile()), Bytes(8192, 0x31));
  EXPECT_EQ(filesIn(folder + "/save"), std::vector<std::string>{"Game (U).sav"});
}

TEST_F(BatteryRamTest, UncreatableFileIsReported) {
  loadBatteryImage();
  setSramSize(8192);
  // A plain file takes the folder's name, which loadBatteryImage has just freed, so the folder
  // cannot be created and there is no place to save to.
  std::ofstream(folder + "/save") << "a file where the folder belongs";
  saveBatteryRam();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Could not save SRAM"});
}

TEST_F(BatteryRamTest, ReadOnlyFileIsKeptAndALinkIsWrittenThrough) {
  loadBatteryImage();
  setSramSize(1024);
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 1024, 0x44);
  writeSave(pattern(1024, 7));
  fs::permissions(saveFile(), fs::perms::owner_read | fs::perms::group_read);
  runCommand(cmdSaveBatteryRam);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error in save sram (\"" + saveFile() +
                                                 "\": it is read-only)"});
  EXPECT_EQ(readFileBytes(saveFile()), pattern(1024, 7));

  // A save kept elsewhere, linked into save/.
  const std::string elsewhere = folder + "/cloud/Game (U).sav";
  fs::create_directories(folder + "/cloud");
  // The old file has to go first, as create_symlink fails on a name already taken. The link's
  // target does not exist yet, so the save must create it through the link.
  fs::remove(saveFile());
  fs::create_symlink(elsewhere, saveFile());
  host.clearBoxes();
  runCommand(cmdSaveBatteryRam);
  EXPECT_TRUE(host.boxes().empty());
  // Renaming a new file over the link would leave the right bytes in save/ but lose the link, and
  // the copy elsewhere would never be written.
  EXPECT_TRUE(fs::is_symlink(saveFile()));
  EXPECT_EQ(readFileBytes(elsewhere), Bytes(1024, 0x44));
}

TEST_F(BatteryRamTest, SameNameInAnotherFolderSharesTheFile) {
  loadBatteryImage(0x02, "a/Game (U).nes");
  setSramSize(512);
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 512, 0x99);
  saveBatteryRam();
  // Only the path changes, and no image is loaded, so the size and the battery bit stay. The
  // file's name comes from the image's name without its folder, so both paths lead to the same
  // save.
  setImagePath(folder + "/b/Game (U).nes");
  std::fill(memoryAreas.workRam, memoryAreas.workRam + 512, 0);
  loadBatteryRam();
  EXPECT_EQ(workRam(512), Bytes(512, 0x99));
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(BatteryRamTest, OversizedDeclarationStaysInsideTheWorkRam) {
  loadBatteryImage();
  setSramSize(0x20000);
  host.clearBoxes();
  // The file is exactly as long as the work RAM. Were the declared 0x20000 (131072) bytes used as
  // they stand, it would be reported as too short, so the absence of a box shows that the size was
  // cut to workRamSize.
  writeSave(pattern(workRamSize, 2));
  loadBatteryRam();
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(workRam(workRamSize), pattern(workRamSize, 2));
  saveBatteryRam();
  EXPECT_EQ(fs::file_size(saveFile()), workRamSize);
}

}  // namespace
