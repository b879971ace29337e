#include "runner/session.h"

#include <chrono>
#include <cstdio>

#include "app/config_file.h"
#include "app/main_window.h"
#include "app/png_file.h"
#include "app/startup.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/machine_state.h"
#include "core/startup_sequence.h"
#include "platform/command_ids.h"
#include "platform/headless/headless_platform.h"
#include "ppu/video_output.h"
#include "runner/input_script.h"
#include "runner/memory_dumps.h"
#include "runner/picture.h"
#include "runner/sound_file.h"
#include "state/save_slot.h"
#include "state/save_state.h"

namespace {

bool loadImageFile(const RunnerOptions& options) {
  if (options.image.size() >= static_cast<size_t>(imagePathSize)) {
    std::fprintf(stderr, "orvandine-run: the image path is too long\n");
    return false;
  }
  setImagePath(options.image);
  loadImage();
  if (!machine.imageLoaded)
    std::fprintf(stderr, "orvandine-run: could not load %s\n", options.image.c_str());
  return machine.imageLoaded;
}

// Runs frames as the Run command does; the pump handler, called once per
// frame, counts them, feeds the pad script and stops after the last one.
int runGivenFrames(HeadlessPlatform& host, int frames, InputScript& input) {
  int done = 0;
  if (frames <= 0) return 0;
  input.advanceTo(0);
  input.pressKeys(host);
  host.setPumpHandler([&] {
    ++done;
    if (done >= frames) {
      machine.running = false;
      return;
    }
    input.advanceTo(done);
    input.pressKeys(host);
  });
  runCommand(cmdRun);
  host.setPumpHandler(nullptr);
  return done;
}

bool writeOutputs(const RunnerOptions& options, HeadlessPlatform& host, RunResult& result) {
  bool ok = true;
  auto check = [&](bool written, const std::string& what, const std::string& path) {
    if (!written)
      std::fprintf(stderr, "orvandine-run: could not write %s %s\n", what.c_str(), path.c_str());
    ok = ok && written;
  };
  const std::vector<uint32_t> picture = currentPicture();
  result.crc = pictureCrc(picture);
  if (!options.screenshotFile.empty())
    check(writePng(options.screenshotFile, picture, pictureWidth, pictureHeight), "the screenshot",
          options.screenshotFile);
  if (!options.wavFile.empty())
    check(writeWav(options.wavFile, host.writtenSamples()), "the sound", options.wavFile);
  if (!options.ramDumpFile.empty())
    check(dumpInternalRam(options.ramDumpFile), "the RAM dump", options.ramDumpFile);
  if (!options.wramDumpFile.empty())
    check(dumpWorkRamWindow(options.wramDumpFile), "the work RAM dump", options.wramDumpFile);
  return ok;
}

}  // namespace

bool runSession(const RunnerOptions& options, RunResult& result, std::string& error) {
  InputScript input;
  if (!options.inputFile.empty() && !input.load(options.inputFile, error)) return false;

  HeadlessPlatform host;
  installPlatform(&host);
  installShell();
  host.setMessageEcho(true);
  host.setDefaultAnswer(options.answerYes ? BoxResult::yes : BoxResult::no);
  host.useRealClock(options.realtime);
  // Sound is kept only to be written out: a long run would otherwise grow without bound.
  host.keepSamples(!options.wavFile.empty());
  // The configuration file beside the program is left alone: a run depends
  // only on its options, and a desktop session's settings stay as they were.
  applyDefaultSettings();

  if (createMainWindow() && startSubsystems() == startupDone && loadImageFile(options)) {
    result.loaded = true;
    if (options.tvSystem >= 0) runCommand(options.tvSystem == tvPal ? cmdPal : cmdNtsc);
    if (options.loadStateSlot >= 0) {
      selectSaveSlot(options.loadStateSlot);
      loadState();
    }
    auto start = std::chrono::steady_clock::now();
    result.frames = runGivenFrames(host, options.frames, input);
    result.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.badOpcode = machine.badOpcodeAddress != -1;
    if (options.saveStateSlot >= 0) {
      selectSaveSlot(options.saveStateSlot);
      saveState();
    }
    result.outputsWritten = writeOutputs(options, host, result);
  }

  shutdownSubsystems();
  host.destroyMainWindow();
  // The blocks go with the platform that made them, before it goes itself.
  resetMachineRecords();
  installPlatform(nullptr);
  return true;
}
