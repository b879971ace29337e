/*
 * Carries out the commands that bring patches, palettes and movies in and write the image out.
 * Where a path is needed the platform's dialog asks for it, and cancelling ends the command. The
 * chosen file then goes to the image, picture or movie code, which works on the shared machine
 * state. The palette choice is also stored in the settings, from which it can be taken again.
 */
#include "app/exchange_commands.h"

#include <filesystem>

#include "app/input_recording.h"
#include "app/main_window.h"
#include "app/shell.h"
#include "app/time_tools.h"
#include "apu/sound_output.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/image_source.h"
#include "core/bus.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "core/timing_model.h"
#include "core/tv_system.h"
#include "input/movie_player.h"
#include "input/pad_movie.h"
#include "nsf/music_player.h"
#include "ppu/palette_file.h"

bool choosePatch() {
  if (!machine.imageLoaded) {
    reportError("No image loaded (Apply Patch)");
    return false;
  }
  silenceSound();
  std::string path = besideImage(imagePath, "ips");
  if (!platform().askOpenPath(mainWindow(), path, {FileFilter{"Soft patch", "*.ips;*.bps;*.ups"}},
                              true))
    return false;
  tryImagePatch(path);
  return true;
}

void saveRomCommand() {
  // The player's board is no cartridge to write: its file stays the music file it is.
  if (machine.imageLoaded && musicLoaded()) {
    reportError("A music file is not a cartridge image: Save Rom leaves it as it is");
    return;
  }
  // An image that is not held in memory needs no new name, so it is saved without a dialog.
  if (!imageInMemory()) return saveImage();
  if (!machine.imageLoaded) {
    reportError("No image to save");
    return;
  }
  // An archived image is offered beside its archive; a patched one under a name of its own.
  std::string path = besideImage(imagePath, "nes");
  // Four characters from the end is just before ".nes": "game.nes" becomes "game (patched).nes".
  if (!appliedPatches().empty()) path.insert(path.size() - 4, " (patched)");
  if (!platform().askSavePath(mainWindow(), path, {FileFilter{"NES image", "*.nes"}}, "nes"))
    return;
  std::error_code unknown;
  // Compares the files themselves, not the spelling of the paths, so a link to the source is
  // caught too. For a name that does not exist yet the call sets the error code and returns false,
  // and the save goes on.
  if (std::filesystem::equivalent(path, imageFileOnDisk(imagePath), unknown)) {
    reportError(
        "The patched image is not written over the file it comes from: choose another name");
    return;
  }
  saveImageAs(path);
}

namespace {

constexpr const char* paletteSetting = "Video/Palette";

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is returned.
std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

void paletteCommand() {
  const std::string current = paletteInUse().empty() ? "Default" : fileNameOf(paletteInUse());
  const int chosen = chooseItem("The picture's colours (now: " + current + "):",
                                {"Default", "A palette file (.pal)..."});
  std::string path;
  // Choice 0 leaves the path empty, which from here on stands for the built-in colours.
  if (chosen < 0) return;
  if (chosen == 1) {
    path = userPalette();
    if (!platform().askOpenPath(mainWindow(), path, {FileFilter{"Palette", "*.pal"}}, true)) return;
  }
  // The setting is stored after the palette was accepted, so a refused file does not replace the
  // one kept.
  if (!chooseUserPalette(path)) return;
  platform().setSetting(paletteSetting, path);
  showNotice("Palette: " + (path.empty() ? std::string("Default") : fileNameOf(path)));
}

void takePaletteSetting() { chooseUserPalette(platform().setting(paletteSetting)); }

void playMovieCommand() {
  if (!machine.imageLoaded) {
    reportError("No image loaded (Play Movie)");
    return;
  }
  if (refusedWhileRecording("Play Movie")) return;
  silenceSound();
  std::string path;
  if (!platform().askOpenPath(mainWindow(), path,
                              {FileFilter{"Movie", "*.fm2;*.txt"}, FileFilter{"FM2 movie", "*.fm2"},
                               FileFilter{"Pad script", "*.txt"}},
                              true))
    return;
  // The movie is read before the rewind states, the mode or the machine are touched, so an
  // unreadable file does not reset the game.
  PadMovie movie;
  std::string error;
  if (!readMovieFile(path, movie, error)) {
    reportError("Could not play the movie: " + error);
    return;
  }
  forgetRewindStates();
  // In the machine it was made on, where the movie says.
  if (movie.exactTiming && *movie.exactTiming != exactTiming())
    selectTimingModel(*movie.exactTiming);
  // The timing model changes only when the movie names one; the TV system is matched for every
  // movie.
  if (movie.pal != (tvSystem() == tvPal)) selectMode(movie.pal ? tvPal : tvNtsc);
  // The reset comes after the model and TV system are chosen, so the power-on runs under them, and
  // before playback, so the movie's first frame meets a freshly reset machine.
  hardReset();
  startMoviePlayback(std::move(movie), fileNameOf(path));
  machine.running = true;
  runLoop();
}

void showImageTitle() {
  platform().setTitle(machine.imageLoaded ? "Orvandine" + patchTitleNote() : "Orvandine");
}
