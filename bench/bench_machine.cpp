/*
 * Starts one headless machine on first demand and lets the cases run it in bursts. The pump counts
 * frames and clears machine.running at each multiple of framesPerRun, so a case sets that flag
 * again before every burst.
 */
#include "bench/bench_machine.h"

#include "cart/image.h"
#include "cart/image_path.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "core/startup_sequence.h"
#include "core/tv_system.h"
#include "platform/headless/headless_platform.h"

namespace {

class FrameCounter : public FrontEnd {
 public:
  BoxResult showBox(const std::string&, BoxKind kind) override {
    return kind == BoxKind::ok ? BoxResult::ok : BoxResult::no;
  }
  void pumpMessages() override {
    if (++frames % framesPerRun == 0) machine.running = false;
  }
  int64_t frames = 0;
};

FrameCounter counter;

}  // namespace

bool startedMachine() {
  // The initialiser runs once, so a failed start is remembered too: later calls return false
  // without trying again.
  static bool started = [] {
    installPlatform(new HeadlessPlatform);
    installProgram(ProgramParts{.frontEnd = &counter});
    if (!createMainWindow() || initSubsystems() != startupDone) return false;
    platform().showMainWindow();
    switchMode(tvSystem());
    return true;
  }();
  return started;
}

int64_t framesRun() { return counter.frames; }

bool loadBenchImage(const std::string& path) {
  setImagePath(path);
  loadImage();
  return machine.imageLoaded;
}
