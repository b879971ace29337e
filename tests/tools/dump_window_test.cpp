// The Dump window: each button's area and file filter, the shared path, and
// files that cannot be written.
#include "tools/dump_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/bus.h"
#include "platform/command_ids.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/machine_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace dumpWindow;

// CNROM with four 8 KB CHR banks; byte i of bank b holds (b * 64 + i / 128).
std::vector<uint8_t> cnromImage() {
  ImageBuilder image(2, 4, 3, 0x00);  // horizontal mirroring: $2000 = $2400, $2800 = $2C00
  // Byte 4096 of bank 2, for example, holds 2 * 64 + 32 = 160. The highest value is 3 * 64 + 63 =
  // 255, so no value wraps and a dump from the wrong bank or the wrong half cannot match.
  for (size_t i = 0; i < image.chr.size(); ++i)
    image.chr[i] = static_cast<uint8_t>((i / 8192) * 64 + (i % 8192) / 128);
  return image.bytes();
}

std::vector<uint8_t> chrBytes(int bank, int from, int count) {
  // Rebuilds part of one bank by the same rule as cnromImage, with the start given as an offset
  // within the bank.
  std::vector<uint8_t> bytes;
  for (int i = from; i < from + count; ++i)
    bytes.push_back(static_cast<uint8_t>(bank * 64 + i / 128));
  return bytes;
}

void ppuWrite(uint16_t address, uint8_t value) {
  // The PPU address goes into $2006 high byte first, then low, and $2007 stores the value there.
  // Note that busWrite takes the value before the address.
  busWrite(address >> 8, 0x2006);
  busWrite(address & 0xFF, 0x2006);
  busWrite(value, 0x2007);
}

class DumpWindowTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    runCommand(cmdDumpData);
    host.pumpPending();
    window = host.dialogByNumber(105);
    ASSERT_NE(window, nullptr);
  }
  // Clicks the button with the save dialog answering `path`; returns the file's bytes.
  std::vector<uint8_t> dumpTo(int button, const std::string& path) {
    // The answer must be waiting before the click, since the save dialog is asked for while the
    // click is handled.
    host.answerOpenPath(path);
    window->click(button);
    return readFileBytes(path);
  }
  // Nothing but the given names in the folder: no temporary file was left.
  std::vector<std::string> namesIn(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  HeadlessDialog* window = nullptr;
};

TEST_F(DumpWindowTest, EachButtonWritesItsAreaAsTheMachineSeesItNow) {
  ASSERT_EQ(loadImageFile("game.nes", cnromImage()), 0);
  busWrite(0x5A, 0x0123);
  busWrite(0xA7, 0x07FF);
  busWrite(0x3C, 0x6005);
  // On this mapper a write to the ROM area selects the CHR bank, so both tile table dumps must
  // come from bank 2 rather than from the start of the file's CHR data.
  busWrite(2, 0x8000);  // CHR bank 2
  ppuWrite(0x2005, 0x11);
  ppuWrite(0x2C06, 0x22);  // the same page as $2800

  std::vector<uint8_t> ram(2048, 0), wram(8192, 0), nameTable0(1024, 0), nameTable2(1024, 0);
  ram[0x123] = 0x5A;
  ram[0x7FF] = 0xA7;
  wram[5] = 0x3C;
  nameTable0[5] = 0x11;
  nameTable2[6] = 0x22;
  struct Area {
    int button;
    std::vector<uint8_t> bytes;
  };
  // Tables 0 and 1 share one page and so do 2 and 3, so each pair expects the same bytes although
  // only one of its addresses was written.
  const Area areas[] = {
      {cpuRamButton, ram},
      {workRamButton, wram},
      {tileTable0Button, chrBytes(2, 0, 4096)},
      {tileTable1Button, chrBytes(2, 4096, 4096)},
      {nameTable0Button, nameTable0},
      {nameTable1Button, nameTable0},
      {nameTable2Button, nameTable2},
      {nameTable3Button, nameTable2},
  };
  // All the dumps go to the same path. Work RAM writes 8192 bytes and later areas 4096 and then
  // 1024, so a shorter dump must replace the longer one whole, with no old tail left behind.
  for (const Area& area : areas) {
    SCOPED_TRACE(area.button);
    EXPECT_EQ(dumpTo(area.button, folder + "/area.dmp"), area.bytes);
  }
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(DumpWindowTest, FiltersExtensionsAndOneSharedPath) {
  struct Filter {
    int button;
    const char* pattern;
    const char* extension;
  };
  const Filter filters[] = {
      {cpuRamButton, "*.ram.dmp", "ram.dmp"},     {workRamButton, "*.wram.dmp", "wram.dmp"},
      {tileTable0Button, "*.4k.chr", "4k.chr"},   {tileTable1Button, "*.4k.chr", "4k.chr"},
      {nameTable0Button, "*.nt0.dmp", "nt0.dmp"}, {nameTable1Button, "*.nt1.dmp", "nt1.dmp"},
      {nameTable2Button, "*.nt2.dmp", "nt2.dmp"}, {nameTable3Button, "*.nt3.dmp", "nt3.dmp"},
  };
  std::string previous = host.lastInitialPath;
  for (const Filter& filter : filters) {
    SCOPED_TRACE(filter.button);
    const std::string path = folder + "/dump" + std::to_string(filter.button);
    dumpTo(filter.button, path);
    EXPECT_EQ(host.lastFilters.size(), 1u);
    EXPECT_EQ(host.lastFilters.at(0).text, filter.pattern);
    EXPECT_EQ(host.lastFilters.at(0).pattern, filter.pattern);
    EXPECT_EQ(host.lastDefaultExtension, filter.extension);
    EXPECT_EQ(host.lastPathOwner, window->handle());
    // Each dialog must offer the path chosen with the button before it, although that button
    // dumped another area. The paths have no extension, so one added on the way would show here.
    EXPECT_EQ(host.lastInitialPath, previous) << "the dialog opens with the previous name";
    previous = path;
  }
}

TEST_F(DumpWindowTest, CancelWritesNothingAndCancelButtonHides) {
  host.answerCancel();
  window->click(cpuRamButton);
  // No image was loaded in this test, so the folder holds only what was there from the start.
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Mappers"});
  EXPECT_TRUE(host.boxes().empty());
  window->click(cancelButton);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(DumpWindowTest, FilesThatCannotBeWrittenSayCouldNotDumpAndLeaveNothing) {
  const std::string target = folder + "/out";
  fs::create_directory(target);
  writeFileBytes(target + "/old.dmp", {1, 2, 3});
  fs::create_directory(target + "/folder.dmp");
  struct Failure {
    const char* name;
    std::string path;
    rlim_t sizeLimit;  // 0: none
  };
  // The third case allows 1000 bytes while CPU RAM needs 2048, so writing fails partway.
  const Failure failures[] = {
      {"missing folder", target + "/missing/ram.dmp", 0},
      {"name of a folder", target + "/folder.dmp", 0},
      {"full disk over an old dump", target + "/old.dmp", 1000},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    host.clearBoxes();
    {
      // The limit is lifted at the end of this block, before the checks. With a limit of 0 the
      // pointer stays null and nothing is restricted.
      std::unique_ptr<FileSizeLimit> limit;
      if (failure.sizeLimit) limit = std::make_unique<FileSizeLimit>(failure.sizeLimit);
      host.answerOpenPath(failure.path);
      window->click(cpuRamButton);
    }
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].text, "Could not dump");
    EXPECT_EQ(host.boxes()[0].caption, "Orvandine");
    EXPECT_EQ(host.boxes()[0].owner, window->handle());
    // The same two names after every case mean that no partial or temporary file stays and the
    // missing folder was not created. The old dump must keep its three bytes even when its
    // replacement failed midway.
    EXPECT_EQ(namesIn(target), (std::vector<std::string>{"folder.dmp", "old.dmp"}));
    EXPECT_EQ(readFileBytes(target + "/old.dmp"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(fs::is_empty(target + "/folder.dmp"));
  }
}

TEST_F(DumpWindowTest, ReadOnlyFolderSaysCouldNotDump) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string target = folder + "/locked";
  fs::create_directory(target);
  // Mode 0500 lets the folder be listed and entered but not written to. The right to write is
  // given back before the checks, so the folder is usable again whatever they find.
  chmod(target.c_str(), 0500);
  host.answerOpenPath(target + "/ram.dmp");
  window->click(cpuRamButton);
  chmod(target.c_str(), 0700);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Could not dump"});
  EXPECT_TRUE(fs::is_empty(target));
}

}  // namespace
