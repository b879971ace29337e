// A mapper plug-in of the fixed interface alone, as one built before the
// extension was: Load_DLL and its tables, no "Board_Extension". It knows
// UxROM (mapper 2), whose bank register it keeps in the 128-byte state.
#include <cstring>

#include "cart/plugin_abi.h"

namespace {

// Set by reset(), and needed by apply(), so neither write() nor load() may run before the first
// reset.
uintptr_t* host = nullptr;
uintptr_t library[libraryWordCount] = {};
uintptr_t instance[instanceWordCount] = {};
uint8_t bank = 0;

// Table slots hold function addresses as integers. Nothing checks Fn, so it must match the slot's
// real signature.
template <typename Fn>
Fn hostEntry(int index) {
  return reinterpret_cast<Fn>(host[index]);
}

void apply() {
  const uintptr_t banks = host[hostPrgSize] / 16384;
  // Pages are 4 KB, so 8 is 0x8000 and 12 is 0xC000. With 8 banks, a written 11 selects bank 3,
  // while the last bank stays fixed at 0xC000.
  hostEntry<HostMapFn>(hostMapPrg16k)(8, bank % banks);
  hostEntry<HostMapFn>(hostMapPrg16k)(12, banks - 1);
  hostEntry<HostMapFn>(hostMapChrRam8k)(0, 0);
  if (host[hostImageFlags] & 1)
    hostEntry<HostActionFn>(hostMirrorVertical)();
  else
    hostEntry<HostActionFn>(hostMirrorHorizontal)();
}

void write(uintptr_t, uintptr_t, uintptr_t value) {
  bank = static_cast<uint8_t>(value);
  apply();
}

void reset(uintptr_t* hostTable, uintptr_t powerOn) {
  host = hostTable;
  // Only power-on clears the bank; another reset keeps it and maps it again.
  if (powerOn) bank = 0;
  for (uintptr_t page = 8; page < 16; ++page)
    hostEntry<HostSetWriteHandlerFn>(hostSetWriteHandler)(page, write);
  apply();
}

void save(uint8_t* bytes) {
  // Clears the whole block so the bytes after the first are defined.
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  bytes[0] = bank;
}

void load(uint8_t* bytes) {
  bank = bytes[0];
  apply();
}

uintptr_t* create(uintptr_t mapper) {
  // A null instance tells the host that this board is not known.
  if (mapper != 2) return nullptr;
  instance[instanceReset] = reinterpret_cast<uintptr_t>(reset);
  instance[instanceSaveState] = reinterpret_cast<uintptr_t>(save);
  instance[instanceLoadState] = reinterpret_cast<uintptr_t>(load);
  return instance;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) uintptr_t* Load_DLL(uintptr_t version) {
  if (version != MAPPER_INTERFACE_VERSION) return nullptr;
  library[libraryCreateInstance] = reinterpret_cast<uintptr_t>(create);
  return library;
}

extern "C" __attribute__((visibility("default"))) void Unload_DLL() { host = nullptr; }
