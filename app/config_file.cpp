/*
 * Packs the key map and a few global settings into a small fixed byte layout beside the
 * executable, and unpacks them again. Loading first resets everything to the defaults, then
 * overwrites what the bytes read from the file cover. Saving builds the same layout from the same
 * globals, so a bit moved on one side must move on the other.
 */
#include "app/config_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell.h"
#include "apu/sound_output.h"
#include "cart/side_file_path.h"
#include "core/input_file.h"
#include "core/machine_state.h"
#include "core/output_file.h"
#include "input/pads.h"
#include "ppu/video_options.h"

uint8_t configSpare = 1;

namespace {

constexpr size_t keyMapBytes = sizeof keyMap;  // 32
// Seven settings bytes follow the key map: with its 32 bytes the file has 39, and videoByte lies
// at offset 36.
constexpr size_t configBytes = keyMapBytes + 7;

// Offsets from the end of the key map. The odd bytes between them are saved as zero and skipped on
// loading.
enum SettingsByte { modesByte = 0, optionsByte = 2, videoByte = 4, spareByte = 6 };

constexpr const char* configName = "orvandine.cfg";

std::string configPath() { return executableFolder() + configName; }

// Keeps the other status flags. The value is ORed in unmasked, so it must lie within tvSystemBits.
void setTvSystem(uint8_t system) {
  machine.statusFlags = static_cast<uint8_t>((machine.statusFlags & ~tvSystemBits) | system);
}

}  // namespace

void applyDefaultSettings() {
  applyDefaultKeyMap();
  padMode[0] = 0;
  padMode[1] = 3;
  setTvSystem(tvNtsc);
  runInBackground = false;
  neverHoldOpposite = true;
  soundEnabled = true;
  showAllLines = false;
  clipRight8 = false;
  configSpare = 1;
}

// Every setting whose byte the file does not hold keeps its default, so a
// short file never leaves a setting undefined; bytes past the layout are ignored.
void loadConfig() {
  applyDefaultSettings();
  const std::string path = configPath();
  InputFile file(path);
  // A missing file is no error: the defaults stay, without a message.
  if (!file) {
    if (!file.missing())
      showBox("Could not read configuration file \"" + path + "\": " + file.problem() +
              ". The default settings are used.");
    return;
  }
  uint8_t bytes[configBytes];
  size_t length = std::fread(bytes, 1, sizeof bytes, file.get());

  std::memcpy(keyMap, bytes, length < keyMapBytes ? length : keyMapBytes);
  // The test keeps the unsigned subtraction from wrapping: 20 bytes read would otherwise give a
  // huge length, and has() would let unread bytes through.
  size_t settingsLength = length > keyMapBytes ? length - keyMapBytes : 0;
  const uint8_t* settings = bytes + keyMapBytes;
  auto has = [&](int index) { return static_cast<size_t>(index) < settingsLength; };

  if (has(modesByte)) {
    uint8_t modes = settings[modesByte];
    padMode[0] = modes & 3;
    padMode[1] = (modes >> 2) & 3;
    // Only NTSC and PAL exist; any other value starts in the default system.
    uint8_t system = (modes >> 4) & 3;
    setTvSystem(system == tvPal ? tvPal : tvNtsc);
  }
  if (has(optionsByte)) {
    uint8_t options = settings[optionsByte];
    runInBackground = (options & 1) != 0;
    neverHoldOpposite = (options & 2) != 0;
    soundEnabled = (options & 4) != 0;
  }
  if (has(videoByte)) {
    uint8_t video = settings[videoByte];
    showAllLines = (video & 1) != 0;
    clipRight8 = (video & 2) != 0;
  }
  if (has(spareByte)) configSpare = settings[spareByte] & 0x0F;
}

void saveConfig() {
  uint8_t bytes[configBytes] = {};
  std::memcpy(bytes, keyMap, keyMapBytes);
  uint8_t* settings = bytes + keyMapBytes;
  // Each mask keeps a value out of its neighbour's bits. Pad modes 0 and 3 give 3 << 2 = 12; the
  // TV system goes into bits 4 and 5.
  settings[modesByte] =
      static_cast<uint8_t>((padMode[0] & 3) | (padMode[1] & 3) << 2 | (tvSystem() & 3) << 4);
  settings[optionsByte] = static_cast<uint8_t>(
      (runInBackground ? 1 : 0) | (neverHoldOpposite ? 2 : 0) | (soundEnabled ? 4 : 0));
  settings[videoByte] = static_cast<uint8_t>((showAllLines ? 1 : 0) | (clipRight8 ? 2 : 0));
  settings[spareByte] = configSpare & 0x0F;

  OutputFile file(configPath());
  if (!file.isOpen() || !file.write(bytes, sizeof bytes) || !file.commit())
    showBox("Could not save configuration file");
}

void removeLeftoverConfigFile() {
  removeLeftoverReplacements(executableFolder(),
                             [](const std::string& name) { return name == configName; });
}
