// Any bytes as a music file: a file the reader takes is played a few frames
// on the player's board (odd sizes in the exact timing model), with a change
// of song, and its state then loads back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apu/sound_output.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/frame_scheduler.h"
#include "core/machine_interface.h"
#include "core/machine_state.h"
#include "core/startup_sequence.h"
#include "core/tv_system.h"
#include "nsf/music_player.h"
#include "platform/headless/headless_platform.h"

namespace {

// The message pump at the end of every frame stops the run: one frame a call.
class OneFrameFrontEnd : public FrontEnd {
 public:
  BoxResult showBox(const std::string&, BoxKind kind) override {
    return kind == BoxKind::ok ? BoxResult::ok : BoxResult::no;
  }
  void pumpMessages() override { machine.running = false; }
};

OneFrameFrontEnd frontEnd;
std::string tunePath;

bool setUp() {
  auto* host = new HeadlessPlatform;
  installPlatform(host);
  installProgram(ProgramParts{.frontEnd = &frontEnd});
  soundEnabled = false;  // the headless device would keep every sample
  if (!createMainWindow() || initSubsystems() != startupDone) std::abort();
  host->showMainWindow();
  char folder[] = "/tmp/orvandine-fuzz-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  tunePath = std::string(folder) + "/tune.nsf";
  return true;
}

bool writeTune(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(tunePath.c_str(), "wb");
  if (!file) return false;
  const bool complete = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && complete;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = setUp();
  (void)ready;
  if (!writeTune(data, size)) return 0;
  machine.exactTiming = (size & 1) != 0;
  setImagePath(tunePath);
  if (loadImage() != loadDone) return 0;
  if (!musicLoaded()) std::abort();
  for (int i = 0; i < 3; ++i) runOneFrame();
  nextSong();
  runOneFrame();
  const std::vector<uint8_t> state = machineState();
  if (state.empty() || loadMachineState(state) != 0) std::abort();
  runOneFrame();
  return 0;
}
