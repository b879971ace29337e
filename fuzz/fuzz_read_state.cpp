// Any bytes as a save state: read into a machine that runs an MMC3 image with
// CHR RAM, then one frame runs on what was loaded. The first byte chooses
// whether the bytes are the whole file or only what follows the binary
// sections (the APU text, the mapper block and the chunks), and whether the
// machine runs the classic or the exact timing model.
// The plug-in Mappers/INES.so must sit beside this program (build INES too);
// without it only the reading is exercised.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apu/apu_state_text.h"
#include "apu/sound_output.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/mapper_plugin.h"
#include "core/bus.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "core/startup_sequence.h"
#include "core/tv_system.h"
#include "platform/headless/headless_platform.h"
#include "ppu/ppu_state.h"
#include "state/save_state.h"
#include "state/state_chunks.h"

namespace {

std::vector<uint8_t> fileBytes(std::FILE* file) {
  std::fflush(file);
  long end = std::ftell(file);
  std::vector<uint8_t> bytes(end > 0 ? static_cast<size_t>(end) : 0);
  std::rewind(file);
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  return bytes;
}

std::FILE* fileOf(const uint8_t* data, size_t size) {
  std::FILE* file = std::tmpfile();
  if (!file) std::abort();
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::rewind(file);
  return file;
}

// 32 KB of PRG for MMC3 with a loop at $E000 that keeps the PPU, the APU and
// the pads busy, and no CHR ROM.
std::vector<uint8_t> testImage() {
  std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, 2, 0, 0x40, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> prg(32768, 0xEA);
  const std::vector<uint8_t> code = {
      0xA9, 0x80, 0x8D, 0x00, 0x20,  // lda #$80, sta $2000
      0xA9, 0x1E, 0x8D, 0x01, 0x20,  // lda #$1E, sta $2001
      0xA9, 0x1F, 0x8D, 0x15, 0x40,  // lda #$1F, sta $4015
      0xE6, 0x00,                    // loop: inc $00
      0xA5, 0x00,                    // lda $00
      0x8D, 0x07, 0x20,              // sta $2007
      0x8D, 0x02, 0x40,              // sta $4002
      0x8D, 0x0E, 0x40,              // sta $400E
      0x8D, 0x00, 0xC0,              // sta $C000 (IRQ latch)
      0x8D, 0x01, 0x80,              // sta $8001
      0xAD, 0x16, 0x40,              // lda $4016
      0x4C, 0x0F, 0xE0,              // jmp loop
  };
  const size_t base = 0x6000;  // $E000 in the last 8 KB
  for (size_t i = 0; i < code.size(); ++i) prg[base + i] = code[i];
  const uint8_t vectors[6] = {0x40, 0xE1, 0x00, 0xE0, 0x40, 0xE1};  // NMI, reset, IRQ
  for (size_t i = 0; i < 6; ++i) prg[0x7FFA + i] = vectors[i];
  prg[0x6140] = 0x40;  // rti
  image.insert(image.end(), prg.begin(), prg.end());
  return image;
}

// A state of each timing model, as the machine wrote it.
struct Baseline {
  std::vector<uint8_t> bytes;
  size_t textStart = 0;  // where the APU text begins
};

struct Machine {
  HeadlessPlatform host;
  bool canRun = false;
  Baseline baselines[2];  // classic, exact
};

Baseline baselineNow() {
  Baseline baseline;
  std::FILE* file = std::tmpfile();
  if (writeState(file) != 0) std::abort();
  baseline.bytes = fileBytes(file);
  std::fclose(file);
  file = std::tmpfile();
  writeApuText(file);
  const size_t textBytes = fileBytes(file).size();
  std::fclose(file);
  // What follows the APU text: the mapper block, the chunks, the checksum.
  size_t after = instanceEntry<MapperStateFn>(instanceSaveState) ? 128 : 0;
  std::vector<uint8_t> chunks;
  appendStateChunks(chunks);
  after += chunks.size() + 8;
  baseline.textStart = baseline.bytes.size() - textBytes - after;
  return baseline;
}

// The machine in the model, from a hard reset, a few frames on.
void runModel(bool exact, bool canRun) {
  machine.exactTiming = exact;
  if (!canRun) return;
  hardReset();
  for (int i = 0; i < 3; ++i) runOneFrame();
}

// The message pump at the end of every frame stops the run: one frame a call.
class OneFrameFrontEnd : public FrontEnd {
 public:
  BoxResult showBox(const std::string&, BoxKind kind) override {
    return kind == BoxKind::ok ? BoxResult::ok : BoxResult::no;
  }
  void pumpMessages() override { machine.running = false; }
};

OneFrameFrontEnd frontEnd;

Machine& machineUnderTest() {
  static Machine* ready = [] {
    auto* m = new Machine;
    installPlatform(&m->host);
    installProgram(ProgramParts{.frontEnd = &frontEnd});
    soundEnabled = false;  // the headless device would keep every sample
    if (!createMainWindow()) std::abort();
    if (initSubsystems() == startupDone) {
      m->host.showMainWindow();
      switchMode(tvSystem());
      char folder[] = "/tmp/orvandine-fuzz-XXXXXX";
      if (!mkdtemp(folder)) std::abort();
      std::string path = std::string(folder) + "/fuzz.nes";
      std::vector<uint8_t> image = testImage();
      if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(image.data(), 1, image.size(), out);
        std::fclose(out);
      }
      setImagePath(path);
      m->canRun = loadImage() == 0;
      std::remove(path.c_str());
      rmdir(folder);
    } else if (createMachineBlocks() != 0) {
      std::abort();
    }
    if (!m->canRun) std::fprintf(stderr, "fuzz_read_state: no image runs; reading only\n");
    for (int exact = 0; exact < 2; ++exact) {
      runModel(exact, m->canRun);
      m->baselines[exact] = baselineNow();
    }
    return m;
  }();
  return *ready;
}

std::vector<uint8_t> savedState() {
  std::FILE* file = std::tmpfile();
  if (!file || writeState(file) != 0) std::abort();
  std::vector<uint8_t> bytes = fileBytes(file);
  std::fclose(file);
  return bytes;
}

void requireInRange() {
  if (ppu.tempAddress > 0x7FFF || ppu.vramAddress > 0x7FFF || ppu.fineX > 7 || ppu.writeToggle > 1)
    std::abort();
  for (uint8_t entry : ppu.paletteRam)
    if (entry > 0x3F) std::abort();
  if (machine.padStrobeStep > 1 || machine.padReadCount[0] > 0x7F || machine.padReadCount[1] > 0x7F)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Machine& m = machineUnderTest();
  const bool exact = size > 0 && (data[0] & 2);
  if (exact != machine.exactTiming) runModel(exact, m.canRun);
  const Baseline& baseline = m.baselines[exact];
  std::FILE* file = fileOf(baseline.bytes.data(), baseline.bytes.size());
  if (readState(file) != 0) std::abort();
  std::fclose(file);
  const std::vector<uint8_t> before = savedState();

  std::vector<uint8_t> bytes;
  if (size > 0 && (data[0] & 1)) {
    bytes.assign(baseline.bytes.begin(),
                 baseline.bytes.begin() + static_cast<std::ptrdiff_t>(baseline.textStart));
    bytes.insert(bytes.end(), data + 1, data + size);
  } else {
    bytes.assign(data, data + size);
  }
  file = fileOf(bytes.data(), bytes.size());
  int code = readState(file);
  std::fclose(file);
  if (code != 0 && code != 10 && code != 11 && code != 20 && code != 21 && code != 22 &&
      code != 40 && (code < 50 || code > 55) && code != 60 && code != 70 &&
      (code < 73 || code > 74) && (code < 80 || code > 83))
    std::abort();
  // A failed load changes nothing.
  if (code != 0 && savedState() != before) std::abort();
  requireInRange();
  if (m.canRun) runOneFrame();
  return 0;
}
