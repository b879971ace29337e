#include "app/exchange_commands.h"

#include "app/main_window.h"
#include "app/shell.h"
#include "apu/sound_output.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/image_source.h"
#include "core/front_end.h"
#include "core/machine_state.h"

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
  addImagePatch(path);
  return true;
}

void saveRomCommand() {
  if (!imageInMemory()) return saveImage();
  if (!machine.imageLoaded) {
    reportError("No image to save");
    return;
  }
  std::string path = besideImage(imagePath, "nes");
  path.insert(path.size() - 4, " (patched)");
  if (!platform().askSavePath(mainWindow(), path, {FileFilter{"NES image", "*.nes"}}, "nes"))
    return;
  if (path == imageFileOnDisk(imagePath)) {
    reportError(
        "The patched image is not written over the file it comes from: choose another name");
    return;
  }
  saveImageAs(path);
}

void showImageTitle() { platform().setTitle("Orvandine" + patchTitleNote()); }
