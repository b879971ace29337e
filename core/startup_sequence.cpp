/*
 * Brings the machine's records to their starting state, then starts its devices and core one after
 * another and stops them in the opposite order. installProgram has to come first, because the
 * later steps use the window procedure, menus and hooks it stores in `program`. Start-up ends at
 * the first step that fails and returns that step's code.
 */
#include "core/startup_sequence.h"

#include "apu/sound_mixer.h"
#include "apu/sound_output.h"
#include "cart/cheats.h"
#include "cart/host_table.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/image_source.h"
#include "cart/mapper_plugin.h"
#include "core/breakpoint_file.h"
#include "core/bus.h"
#include "core/code_data_log.h"
#include "core/cpu_log.h"
#include "core/debugger.h"
#include "core/frame_scheduler.h"
#include "core/image_symbols.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "core/symbols.h"
#include "core/trace_ring.h"
#include "input/movie_player.h"
#include "input/pads.h"
#include "nsf/music_player.h"
#include "ppu/palette_file.h"
#include "ppu/ppu_state.h"
#include "ppu/renderer.h"
#include "ppu/video_options.h"
#include "ppu/video_output.h"
#include "state/save_slot.h"

namespace {

ProgramParts program;

constexpr Rect initialWindow{150, 150, 150 + 256, 150 + 240};

// Takes the place of a window procedure the program left empty.
void ignoreMessage(const WindowMessage&) {}

}  // namespace

void installProgram(const ProgramParts& parts) {
  program = parts;
  installFrontEnd(program.frontEnd);
  resetMachineRecords();
}

void resetMachineRecords() {
  // Blocks are released while the directory still has their names and handles; the pointers into
  // them are cleared right after.
  blockDirectory.releaseAll();
  for (MemoryBlock& block : memoryBlocks) block = MemoryBlock{};
  memoryAreas = MemoryAreas{};
  machine = MachineState{};
  ppu = PpuState{};
  imageInfo = ImageInfo{};
  mapperPlugin = MapperPlugin{};
  framePacing = FramePacing{};
  forgetStoppedFrame();
  resetDebugger();
  resetMachineObservers();
  clearPadOverride();
  useBreakpointFiles(false);
  useUserLabelFile(false);
  forgetSymbols();
  resetCodeDataLog();
  resetTraceRing();
  imagePath[0] = '\0';
  resetImageSource();
  leaveMusic();
  musicSettings() = MusicSettings{};
  resetSoundMixer();
  resetPalettes();
  resetCheats();
  stopMoviePlayback();
  saveSlot = 0;
  windowScale = 1;
}

bool createMainWindow() {
  MainWindowProc proc = program.windowProc ? program.windowProc : ignoreMessage;
  if (platform().createMainWindow("Orvandine", initialWindow, program.menu, program.accelerators,
                                  proc))
    return true;
  reportError("Error creating the window, close appication now");
  return false;
}

StartupResult initSubsystems() {
  if (initVideo() != 0) return startupVideoFailed;
  if (initSound() != 0) return startupSoundFailed;
  if (initInput() != 0) return startupInputFailed;
  // The blocks exist before the tool windows are made and before the core builds its tables.
  if (createMachineBlocks() != 0) return startupBlocksFailed;
  if (program.createToolWindows) program.createToolWindows();
  if (initCore() != 0) return startupCoreFailed;
  return startupDone;
}

int initCore() {
  machine.running = false;
  fillHostTable();
  // A plug-in that fails to load ends the work here, with the renderer, open bus and page tables
  // not built.
  if (loadMapperPlugin() != 0) return 1;
  buildRendererTables();
  buildOpenBusTable();
  initPageTables();
  return 0;
}

void shutdownSubsystems() {
  // Cleared before anything is taken down, so the machine no longer counts as running while its
  // parts go away.
  machine.running = false;
  stopCpuLog();
  shutdownCore();
  if (program.destroyToolWindows) program.destroyToolWindows();
  closeInput();
  closeSound();
  shutdownVideo();
}
