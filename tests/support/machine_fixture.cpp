/*
 * Builds iNES images in memory and drives a whole machine on a headless host for one test. SetUp
 * installs the host, resets the globals and points the executable path into a fresh folder;
 * startUp, loadImageFile and runForFrames then work on that one global machine. TearDown shuts the
 * subsystems down, resets the globals again and deletes the folder, so the next test inherits
 * nothing.
 */
#include "tests/support/machine_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/config_file.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/machine_state.h"
#include "core/startup_sequence.h"
#include "platform/command_ids.h"

namespace fs = std::filesystem;

ImageBuilder::ImageBuilder(int prgBanks, int chrBanks, int mapper, uint8_t flags6) {
  header[4] = static_cast<uint8_t>(prgBanks);
  header[5] = static_cast<uint8_t>(chrBanks);
  // The mapper number is split over two header bytes: mapper 0x45 with flags6 1 gives 0x51 here
  // and 0x40 in byte 7.
  header[6] = static_cast<uint8_t>(flags6 | ((mapper & 0x0F) << 4));
  header[7] = static_cast<uint8_t>(mapper & 0xF0);
  // 0xEA is the 6502's NOP, so PRG that no test filled runs harmlessly on to the next code.
  prg.assign(static_cast<size_t>(prgBanks) * 16384, 0xEA);
  chr.assign(static_cast<size_t>(chrBanks) * 8192, 0);
}

ImageBuilder& ImageBuilder::code(uint16_t address, const std::vector<uint8_t>& bytes) {
  // With two banks $C010 becomes 32768 - 16384 + 0x10 = 0x4010 and $8010 becomes 0x10. With one
  // bank both land on 0x10. An offset outside the PRG makes at() throw.
  size_t base = address >= 0xC000 ? prg.size() - 16384 + (address - 0xC000) : address - 0x8000u;
  for (size_t i = 0; i < bytes.size(); ++i) prg.at(base + i) = bytes[i];
  return *this;
}

ImageBuilder& ImageBuilder::resetVector(uint16_t address) {
  // The 6502 reads its vectors low byte first.
  return code(0xFFFC, {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)});
}

ImageBuilder& ImageBuilder::vectors(uint16_t nmi, uint16_t reset, uint16_t irq) {
  return code(0xFFFA, {static_cast<uint8_t>(nmi), static_cast<uint8_t>(nmi >> 8),
                       static_cast<uint8_t>(reset), static_cast<uint8_t>(reset >> 8),
                       static_cast<uint8_t>(irq), static_cast<uint8_t>(irq >> 8)});
}

std::vector<uint8_t> ImageBuilder::bytes() const {
  // The header is copied as it stands: a test that fills the trainer must also set its flag,
  // through flags6 or in the header.
  std::vector<uint8_t> all(header, header + 16);
  all.insert(all.end(), trainer.begin(), trainer.end());
  all.insert(all.end(), prg.begin(), prg.end());
  all.insert(all.end(), chr.begin(), chr.end());
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

void resetMachineGlobals() {
  installShell();
  applyDefaultSettings();
}

void MachineTest::SetUp() {
  installPlatform(&host);
  resetMachineGlobals();
  char pattern[] = "/tmp/orvandine-test-XXXXXX";
  // mkdtemp writes the final name over the X's, which is why the pattern is a writable array.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder = pattern;
  // Linked, not copied; remove_all later deletes the link without following it.
  fs::create_directory_symlink(fs::path(ORVANDINE_BIN_DIR) / "Mappers",
                               fs::path(folder) / "Mappers");
  host.setExecutablePath(folder + "/orvandine");
}

void MachineTest::TearDown() {
  shutdownSubsystems();
  resetMachineGlobals();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

int MachineTest::startUp(bool showWindow) {
  if (!platform().mainWindow()) createMainWindow();
  int result = initSubsystems();
  if (result == 0 && showWindow) {
    platform().showMainWindow();
    finishStartup();
  }
  return result;
}

std::string MachineTest::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = folder + "/" + name;
  fs::create_directories(fs::path(path).parent_path());
  writeFileBytes(path, bytes);
  return path;
}

int MachineTest::loadImageFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  setImagePath(writeFile(name, bytes));
  return loadImage();
}

std::vector<std::string> MachineTest::boxTexts() const {
  std::vector<std::string> texts;
  for (const RecordedBox& box : host.boxes()) texts.push_back(box.text);
  return texts;
}

int MachineTest::runForFrames(int frames, const std::function<void(int)>& atPump) {
  int done = 0;
  // The handler must be in place before the Run command starts. `atPump` runs before the limit is
  // checked, so it sees the last frame too, and it may clear machine.running itself to stop early.
  host.setPumpHandler([&] {
    ++done;
    if (atPump) atPump(done);
    if (done >= frames) machine.running = false;
  });
  runCommand(cmdRun);
  // The handler refers to this call's locals and must not outlive it.
  host.setPumpHandler(nullptr);
  return done;
}

uint32_t MachineTest::pixel(int x, int y) const {
  uint32_t value;
  // The pitch counts bytes, and each pixel takes four; the mask then drops the unused top byte.
  std::memcpy(&value, host.framePixels().data() + y * host.framePitch() + x * 4, 4);
  return value & 0xFFFFFF;
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string sharedRom(const std::string& name) {
  fs::path path = fs::path(ORVANDINE_SHARED_ROMS) / name;
  return fs::exists(path) ? path.string() : std::string();
}

std::string testRom(const std::string& name) {
  return (fs::path(ORVANDINE_TEST_ROMS) / name).string();
}

std::map<std::string, uint16_t> testRomLabels(const std::string& name) {
  std::map<std::string, uint16_t> labels;
  std::ifstream in(testRom(name + ".labels"));
  std::string al, address, label;
  // A line such as "al 00C000 .reset" gives reset = 0xC000: substr(1) drops the leading dot.
  while (in >> al >> address >> label)
    labels[label.substr(1)] = static_cast<uint16_t>(std::stoul(address, nullptr, 16));
  return labels;
}
