#include "runner/session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "app/config_file.h"
#include "app/main_window.h"
#include "app/png_file.h"
#include "app/startup.h"
#include "app/time_tools.h"
#include "apu/sound_mixer.h"
#include "cart/board_extension.h"
#include "cart/cheats.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/image_source.h"
#include "cart/mapper_plugin.h"
#include "cart/side_file_path.h"
#include "core/machine_interface.h"
#include "core/machine_state.h"
#include "core/startup_sequence.h"
#include "input/movie_player.h"
#include "input/pad_movie.h"
#include "input/pads.h"
#include "nsf/music_player.h"
#include "platform/command_ids.h"
#include "platform/headless/headless_platform.h"
#include "ppu/palette_file.h"
#include "ppu/video_output.h"
#include "runner/debugging.h"
#include "runner/input_script.h"
#include "runner/memory_dumps.h"
#include "runner/picture.h"
#include "runner/script_run.h"
#include "runner/sound_file.h"
#include "runner/stop_signals.h"
#include "runner/test_result.h"
#include "state/save_slot.h"
#include "state/save_state.h"

namespace {

bool loadImageFile(const RunnerOptions& options) {
  if (options.image.size() >= static_cast<size_t>(imagePathSize)) {
    std::fprintf(stderr, "orvandine-run: the image path is too long\n");
    return false;
  }
  setImagePath(options.image);
  for (const std::string& patch : options.patchFiles) addImagePatch(patch);
  loadImage();
  for (const std::string& code : options.cheatCodes) {
    Cheat cheat;
    std::string ignored;  // the options checked every code
    if (decodeCheat(code, cheat, ignored)) addCheat(cheat);
  }
  if (!machineHasImage())
    std::fprintf(stderr, "orvandine-run: could not load %s\n", options.image.c_str());
  return machineHasImage();
}

// The run's sound, passed on to its file as every frame ends.
struct SoundOutput {
  std::unique_ptr<WavFile> file;
  std::string path;

  bool open(const std::string& wavPath) {
    if (wavPath.empty()) return true;
    path = wavPath;
    file = std::make_unique<WavFile>(path);
    if (!file->isOpen()) reportProblem();
    return file->isOpen();
  }
  void take(HeadlessPlatform& host) {
    if (!file) return;
    file->append(host.writtenSamples().data(), host.writtenSamples().size());
    host.clearWrittenSamples();
  }
  bool finish(HeadlessPlatform& host) {
    if (!file) return true;
    take(host);
    if (file->finish()) return true;
    reportProblem();
    return false;
  }
  void reportProblem() const {
    std::fprintf(stderr, "orvandine-run: could not write the sound %s: %s\n", path.c_str(),
                 file->problem().c_str());
  }
};

// The song of a music file the run plays, and the channels left out of its sound.
bool useSoundOptions(const RunnerOptions& options) {
  for (const std::string& name : options.mutedChannels)
    setChannelMix(*soundChannelNamed(name), ChannelMix{100, true});
  if (options.track < 0) return true;
  if (!musicLoaded()) {
    std::fprintf(stderr, "orvandine-run: --track is for music files (.nsf, .nsfe)\n");
    return false;
  }
  const MusicFile& music = loadedMusic();
  if (options.track > music.songCount) {
    std::fprintf(stderr, "orvandine-run: the music file has %d songs, not %d\n", music.songCount,
                 options.track);
    return false;
  }
  selectSong(options.track == 0 ? music.startingSong : options.track);
  return true;
}

bool usePaletteOption(const RunnerOptions& options) {
  return options.paletteFile.empty() || chooseUserPalette(options.paletteFile);
}

// An FM2 movie of our own export ends as a recording does: its frames and
// the CRC of its last picture.
std::optional<RecordedEnd> movieEnd(const PadMovie& movie) {
  if (!movie.lastPictureCrc) return std::nullopt;
  return RecordedEnd{static_cast<int>(movie.frames.size()), *movie.lastPictureCrc};
}

// In the TV system it was made in, unless the options say otherwise.
void playMovie(const RunnerOptions& options, const PadMovie& movie) {
  if (options.tvSystem < 0 && movie.pal != (tvSystem() == tvPal))
    runCommand(movie.pal ? cmdPal : cmdNtsc);
  const std::string& path = options.inputFile;
  startMoviePlayback(movie, path.substr(path.find_last_of('/') + 1));
}

// Runs frames as the Run command does; the pump handler, called once per
// frame, counts them, passes the sound on, feeds the pad script and stops
// after the last one, or when endsAfterFrame says the run is over.
int runGivenFrames(HeadlessPlatform& host, int frames, InputScript& input, SoundOutput& sound,
                   const std::function<bool()>& endsAfterFrame) {
  int done = 0;
  if (frames <= 0 || stopSignal() != 0) return 0;
  input.advanceTo(0);
  input.pressKeys(host);
  if (input.resetsAt(0)) resetMachine();
  host.setPumpHandler([&] {
    ++done;
    sound.take(host);
    if (endsAfterFrame() || done >= frames || stopSignal() != 0) {
      stopFrameLoop();
      return;
    }
    input.advanceTo(done);
    input.pressKeys(host);
    if (input.resetsAt(done)) resetMachine();
    // The frame's own poll came before this pump: poll again, so that the
    // next frame reads the line of its own number, as a recording wrote it.
    pollPads();
  });
  runCommand(cmdRun);
  host.setPumpHandler(nullptr);
  return done;
}

bool loadStateSlot(int slot) {
  selectSaveSlot(slot);
  StateLoad loaded = loadState();
  if (loaded == StateLoad::missing)
    std::fprintf(stderr, "orvandine-run: there is no state in slot %d (%s)\n", slot,
                 stateFilePath().c_str());
  return loaded == StateLoad::loaded;
}

bool saveStateSlot(int slot) {
  selectSaveSlot(slot);
  if (saveState()) return true;
  std::fprintf(stderr, "orvandine-run: could not save the state into slot %d\n", slot);
  return false;
}

bool writeOutputs(const RunnerOptions& options, HeadlessPlatform& host, SoundOutput& sound,
                  const GuiCanvas* drawing, RunResult& result) {
  bool ok = sound.finish(host);
  std::string problem;
  auto check = [&](bool written, const std::string& what, const std::string& path) {
    if (!written)
      std::fprintf(stderr, "orvandine-run: could not write %s %s: %s\n", what.c_str(), path.c_str(),
                   problem.c_str());
    ok = ok && written;
  };
  Picture picture = capturePicture(host, desktopDepth());
  result.crc = pictureCrc(picture);
  // A script's drawing lies over the screenshot alone, never in the frame's CRC.
  if (drawing) drawing->blendOnto(picture);
  if (!options.screenshotFile.empty())
    check(writePng(options.screenshotFile, picture, pictureWidth, pictureHeight, &problem),
          "the screenshot", options.screenshotFile);
  if (!options.ramDumpFile.empty())
    check(dumpInternalRam(options.ramDumpFile, problem), "the RAM dump", options.ramDumpFile);
  if (!options.wramDumpFile.empty())
    check(dumpWorkRamWindow(options.wramDumpFile, problem), "the work RAM dump",
          options.wramDumpFile);
  return ok;
}

// The frames, then what the run leaves behind; a run stopped by a signal leaves nothing.
void runAndSave(const RunnerOptions& options, HeadlessPlatform& host, InputScript& input,
                SoundOutput& sound, RunResult& result) {
  auto start = std::chrono::steady_clock::now();
  RunnerScript script;
  TestResult test;
  const bool scripted = !options.scriptFile.empty();
  if (scripted) script.start(options.scriptFile);
  // The script and the test program each end the run when they are done.
  auto ended = [&] { return (scripted && !script.active()) || test.reported(); };
  // In real time the first frame waits for the next whole second of the
  // pacing clock; the speed is that of the frames after it.
  int framesSeen = 0;
  auto endsAfterFrame = [&] {
    if (++framesSeen == 1 && options.realtime) start = std::chrono::steady_clock::now();
    if (options.untilResult) test.afterFrame();
    return ended();
  };
  if (!ended())
    result.frames = runGivenFrames(host, result.framesAsked, input, sound, endsAfterFrame);
  result.endedEarly = ended();
  result.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  result.timedFrames = options.realtime ? std::max(result.frames - 1, 0) : result.frames;
  result.badOpcode = badOpcodeSeen();
  if (scripted) {
    script.stop();
    result.scriptStatus = script.exitStatus();
  }
  if (test.reported()) {
    const std::string& text = test.text();
    std::fputs(text.c_str(), stdout);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
    result.testStatus = test.status();
  }
  if (stopSignal() != 0) return;
  if (options.saveStateSlot >= 0) result.stateDone = saveStateSlot(options.saveStateSlot);
  const GuiCanvas* drawing = scripted && options.scriptDraws ? &script.engine().canvas() : nullptr;
  result.outputsWritten = writeOutputs(options, host, sound, drawing, result);
  result.outputsWritten = finishDebugging(options, result.frames) && result.outputsWritten;
}

// --timing, else the model a recording was made in, else classic; a --timing
// that contradicts the recording would replay it on another machine.
std::optional<bool> exactTimingOfRun(const RunnerOptions& options,
                                     const std::optional<bool>& recorded, std::string& error) {
  if (options.exactTiming && recorded && *options.exactTiming != *recorded) {
    error = std::string("the input recording was made with ") + (*recorded ? "exact" : "classic") +
            " timing; --timing " + (*options.exactTiming ? "exact" : "classic") +
            " would replay it on another machine";
    return std::nullopt;
  }
  return options.exactTiming.value_or(recorded.value_or(false));
}

}  // namespace

bool listBoards(std::string& list, std::string& error) {
  HeadlessPlatform host;
  installPlatform(&host);
  host.setMessageEcho(true);
  const bool loaded = loadMapperPlugin() == 0;
  if (loaded)
    list = pluginBoardList();
  else
    error = "the mapper plug-in Mappers/INES.so could not be loaded";
  shutdownCore();
  installPlatform(nullptr);
  return loaded && !list.empty();
}

// States, battery saves and the other files kept per image go to --home.
bool useHomeFolder(const std::string& folder, std::string& error) {
  std::error_code problem;
  if (!folder.empty() && !std::filesystem::is_directory(folder, problem)) {
    error = "--home " + folder + ": there is no such folder";
    return false;
  }
  setSideFileFolder(folder);
  return true;
}

bool runSession(const RunnerOptions& options, RunResult& result, std::string& error) {
  if (!useHomeFolder(options.homeFolder, error)) return false;
  InputScript input;
  PadMovie movie;
  const bool playsMovie = !options.inputFile.empty() && isFm2File(options.inputFile);
  if (playsMovie && !readMovieFile(options.inputFile, movie, error)) return false;
  if (!playsMovie && !options.inputFile.empty() && !input.load(options.inputFile, error))
    return false;
  const std::optional<bool> exactTiming = exactTimingOfRun(
      options, playsMovie ? movie.exactTiming : input.recordedExactTiming(), error);
  if (!exactTiming) return false;
  const std::optional<RecordedEnd> recorded = playsMovie ? movieEnd(movie) : input.recordedEnd();
  result.framesAsked = options.framesGiven || !recorded ? options.frames : recorded->frames;
  // A script or a test program decides when the run ends.
  if (!options.framesGiven && options.untilResult)
    result.framesAsked = untilResultFrames;
  else if (!options.framesGiven && !options.scriptFile.empty())
    result.framesAsked = std::numeric_limits<int>::max();
  result.expectedCrc = options.expectedCrc;
  if (!result.expectedCrc && recorded && recorded->frames == result.framesAsked)
    result.expectedCrc = recorded->crc;
  // Any other movie runs its frames all the same.
  if (playsMovie && !recorded && !options.framesGiven)
    result.framesAsked = static_cast<int>(movie.frames.size());

  HeadlessPlatform host;
  installPlatform(&host);
  installShell();
  keepRewindStates(false);
  host.setMessageEcho(true);
  host.setDefaultAnswer(options.answerYes ? BoxResult::yes : BoxResult::no);
  host.useRealClock(options.realtime);
  // Sound is kept only to be written out: a long run would otherwise grow without bound.
  host.keepSamples(!options.wavFile.empty());
  // The configuration file beside the program is left alone: a run depends
  // only on its options, and a desktop session's settings stay as they were.
  applyDefaultSettings();
  // The run plays the one song it was given, however long it runs.
  musicSettings().advance = false;

  SoundOutput sound;
  if (createMainWindow() && startSubsystems() == startupDone && usePaletteOption(options) &&
      loadImageFile(options) && startDebugging(options) && sound.open(options.wavFile)) {
    result.loaded = true;
    if (options.tvSystem >= 0) runCommand(options.tvSystem == 1 ? cmdPal : cmdNtsc);
    if (*exactTiming) runCommand(cmdExactTiming);
    if (playsMovie) playMovie(options, movie);
    result.stateDone = useSoundOptions(options) &&
                       (options.loadStateSlot < 0 || loadStateSlot(options.loadStateSlot));
    if (result.stateDone) runAndSave(options, host, input, sound, result);
  }
  result.stopSignal = stopSignal();

  shutdownSubsystems();
  host.destroyMainWindow();
  // The blocks go with the platform that made them, before it goes itself.
  resetMachineRecords();
  installPlatform(nullptr);
  setSideFileFolder("");
  return true;
}
