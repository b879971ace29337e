// The plug-in's exports: the library table and the instance table of the
// created mapper. Every board gets the same battery handling around its own
// reset and shutdown: with the header's battery bit, 8 KB of work RAM are
// declared and loaded at power-on and saved at each shutdown while the
// board's image is still the loaded one.
#include "cart/plugin_abi.h"
#include "mappers/host.h"
#include "mappers/mapper_registry.h"

namespace host {
uintptr_t* table = nullptr;
}

namespace {

constexpr uintptr_t batteryRamBytes = 8192;

uintptr_t libraryTable[libraryWordCount] = {};
uintptr_t instanceTable[instanceWordCount] = {};
const MapperDefinition* current = nullptr;
uint32_t powerOnFingerprint = 0;

template <typename Fn>
uintptr_t word(Fn function) {
  return reinterpret_cast<uintptr_t>(function);
}

// FNV-1a over the last 8 KB of the PRG ROM now loaded, mapped at $E000 for
// the purpose (the board maps its own banks again afterwards).
uint32_t imageFingerprint() {
  if (host::prgSize() < 8192) return 0;  // the host shows its 2 KB scratch page
  host::mapPrg8k(14, host::prgSize() / 8192 - 1);
  uint32_t hash = 2166136261u;
  for (uintptr_t slot = 14; slot < 16; ++slot) {
    const uint8_t* bytes = host::getCpuPage(slot);
    for (int i = 0; i < 4096; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  }
  return hash;
}

// Loading an image replaces the PRG ROM and names the new image's save file
// before the old board is shut down. Its RAM belongs in that file only when
// the new image is this one again (a reload), which the fingerprint tells.
bool imageStillLoaded() {
  return host::getPrgBank(15) >= 0 || imageFingerprint() == powerOnFingerprint;
}

void resetInstance(uintptr_t* hostTable, uintptr_t powerOn) {
  host::table = hostTable;
  if (powerOn) powerOnFingerprint = imageFingerprint();
  current->reset(hostTable, powerOn);
  if (!powerOn) return;
  host::setSramSize(host::hasBattery() ? batteryRamBytes : 0);
  if (host::hasBattery()) host::loadBatteryRam();
}

void shutdownInstance() {
  if (current->shutdown) current->shutdown();
  if (host::table && host::hasBattery() && imageStillLoaded()) host::saveBatteryRam();
}

uintptr_t* createInstance(uintptr_t mapperNumber) {
  const MapperDefinition* definition = findMapper(mapperNumber);
  if (!definition) return nullptr;
  current = definition;
  for (uintptr_t& entry : instanceTable) entry = 0;
  instanceTable[instanceReset] = word(resetInstance);
  instanceTable[instanceShutdown] = word(shutdownInstance);
  instanceTable[instanceScanlineHook] = word(definition->scanlineHook);
  instanceTable[instanceFetchHook] = word(definition->fetchHook);
  instanceTable[instanceSaveState] = word(definition->saveState);
  instanceTable[instanceLoadState] = word(definition->loadState);
  return instanceTable;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) uintptr_t* Load_DLL(uintptr_t version) {
  if (version != MAPPER_INTERFACE_VERSION) return nullptr;
  libraryTable[libraryCreateInstance] = word(createInstance);
  return libraryTable;
}

extern "C" __attribute__((visibility("default"))) void Unload_DLL() { host::table = nullptr; }
