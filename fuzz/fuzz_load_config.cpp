// Any bytes as the configuration file: every setting stays in its range, and
// what is saved from it reads back to the same settings.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/config_file.h"
#include "app/shell.h"
#include "apu/sound_output.h"
#include "core/machine_state.h"
#include "input/pads.h"
#include "platform/headless/headless_platform.h"
#include "ppu/video_options.h"

namespace {

// A snapshot of the settings the file carries, so that two loads can be compared.
struct Settings {
  uint8_t keys[32];
  uint8_t modes[2];
  uint8_t tv;
  bool options[5];
  uint8_t spare;
};

Settings current() {
  Settings s{};
  std::memcpy(s.keys, keyMap, sizeof s.keys);
  s.modes[0] = padMode[0];
  s.modes[1] = padMode[1];
  s.tv = tvSystem();
  s.options[0] = runInBackground;
  s.options[1] = neverHoldOpposite;
  s.options[2] = soundEnabled;
  s.options[3] = showAllLines;
  s.options[4] = clipRight8;
  s.spare = configSpare;
  return s;
}

// Compares field by field, so padding bytes in the struct cannot cause a false difference.
bool same(const Settings& a, const Settings& b) {
  return std::memcmp(a.keys, b.keys, 32) == 0 && a.modes[0] == b.modes[0] &&
         a.modes[1] == b.modes[1] && a.tv == b.tv &&
         std::memcmp(a.options, b.options, sizeof a.options) == 0 && a.spare == b.spare;
}

// The first call installs the platform and makes a folder of its own; later calls reuse both. The
// configuration path lies beside the executable path given to the platform.
std::string& configPath() {
  static std::string* path = [] {
    static HeadlessPlatform host;
    installPlatform(&host);
    char folder[] = "/tmp/orvandine-fuzz-config-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    host.setExecutablePath(std::string(folder) + "/orvandine");
    return new std::string(std::string(folder) + "/orvandine.cfg");
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = configPath();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  // An empty input skips the write and leaves an empty file.
  if (size && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);

  loadConfig();
  Settings loaded = current();
  // Checked right after loading, before saving could hide a value out of range.
  if (loaded.modes[0] > 3 || loaded.modes[1] > 3 || loaded.tv > 1 || loaded.spare > 15)
    std::abort();

  saveConfig();
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) std::abort();
  // Larger than the 39 bytes expected, so a file that is too long shows up as well: 40 bytes would
  // read as 40.
  uint8_t saved[64];
  size_t length = std::fread(saved, 1, sizeof saved, in);
  std::fclose(in);
  if (length != 39) std::abort();
  // Moves the settings away from the loaded values; otherwise a second load that did nothing would
  // pass the comparison.
  applyDefaultSettings();
  loadConfig();
  if (!same(current(), loaded)) std::abort();
  return 0;
}
