// Arbitrary bytes as an image file: the header check, the questions, the
// placement into the memory blocks, a few bank switches by the host functions
// and, when asked for, the rewrite of the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cart/host_table.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/machine_state.h"
#include "core/startup_sequence.h"
#include "platform/headless/headless_platform.h"
#include "ppu/ppu_state.h"

namespace {

HeadlessPlatform* host = nullptr;
std::string workFolder;
std::string imageFile;

// Header questions are answered from the length of the file, so both ways are taken.
class AnsweringFrontEnd : public FrontEnd {
 public:
  BoxResult showBox(const std::string&, BoxKind kind) override {
    if (kind == BoxKind::ok) return BoxResult::ok;
    return answerYes ? BoxResult::yes : BoxResult::no;
  }
  void pumpMessages() override {}
  bool answerYes = false;
};

AnsweringFrontEnd frontEnd;

void removeWorkFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(workFolder, ignored);
}

bool setUp() {
  host = new HeadlessPlatform;
  installPlatform(host);
  char folder[] = "/tmp/orvandine-fuzz-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  workFolder = folder;
  std::atexit(removeWorkFolder);
  // The plug-in beside this program is loaded, so the machine starts whole.
  installProgram(ProgramParts{.frontEnd = &frontEnd});
  if (!createMainWindow() || initSubsystems() != startupDone) std::abort();
  imageFile = std::string(folder) + "/image (E).nes";
  return true;
}

bool writeImage(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(imageFile.c_str(), "wb");
  if (!file) return false;
  bool complete = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && complete;
}

// Mapper calls with banks and slots taken from the image's own bytes.
void switchBanks(const uint8_t* data, size_t size) {
  static const int mapWords[] = {
      hostMapPrg4k,    hostMapPrg8k,    hostMapPrg16k,   hostMapPrg32k,
      hostMapWram4k,   hostMapWram8k,   hostMapWram16k,  hostMapWram32k,
      hostMapChrRom1k, hostMapChrRom2k, hostMapChrRom4k, hostMapChrRom8k,
      hostMapChrRam1k, hostMapChrRam2k, hostMapChrRam4k, hostMapChrRam8k};
  for (size_t i = 16; i + 2 < size && i < 64; i += 3) {
    auto map = reinterpret_cast<HostMapFn>(hostTable[mapWords[data[i] & 15]]);
    map(data[i + 1] & 31, data[i + 2] * 37u);
    reinterpret_cast<HostSlotFn>(hostTable[hostUnmapCpuPage])(data[i + 1] & 15);
    reinterpret_cast<HostSetNameTablesFn>(hostTable[hostSetNameTables])(data[i], data[i + 1],
                                                                        data[i + 2], 255);
  }
  // Every page the tables show must be readable in full.
  unsigned sum = 0;
  for (uint8_t* page : machine.readPages) sum += page[0] + page[2047];
  for (uint8_t* page : ppu.chrPages) sum += page[0] + page[1023];
  if (sum == 0xFFFFFFFF) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = setUp();
  (void)ready;
  if (!writeImage(data, size)) return 0;
  setImagePath(imageFile);

  frontEnd.answerYes = (size & 1) != 0;

  uint8_t header[16];
  uint32_t length = readImageHeader(header);
  if (length != 0) {
    int code = checkHeader(header, length);
    if (askHeaderQuestions(code) == 0 && placeImage(length)) {
      switchBanks(data, size);
      if (imageInfo.cleanHeader) saveImage();
    }
  }
  return 0;
}
