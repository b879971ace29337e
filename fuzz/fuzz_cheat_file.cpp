// Arbitrary bytes as a .cht file and as a typed code: every cheat read back
// from its own line is the same cheat.
#include <cstdint>
#include <string>
#include <vector>

#include "cart/cheat_codes.h"
#include "cart/cheats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Cheat typed;
  std::string error;
  decodeCheat(text, typed, error);
  std::vector<Cheat> cheats;
  if (!parseCheatFile(text, cheats, error)) return 0;
  for (const Cheat& cheat : cheats) {
    Cheat again;
    if (cheat.name.find('\n') != std::string::npos) continue;
    if (!parseCheatFileLine(cheatFileLine(cheat), again, error) || !(again == cheat))
      __builtin_trap();
  }
  return 0;
}
