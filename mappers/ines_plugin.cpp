// The plug-in's exports: the library table and the instance table of the
// created mapper. Every board gets the same battery handling around its own
// reset and shutdown: with the header's battery bit, 8 KB of work RAM are
// declared and loaded at power-on and saved at each shutdown. (The host shuts
// a board down before another image replaces its path and data.)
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

template <typename Fn>
uintptr_t word(Fn function) {
  return reinterpret_cast<uintptr_t>(function);
}

void resetInstance(uintptr_t* hostTable, uintptr_t powerOn) {
  host::table = hostTable;
  current->reset(hostTable, powerOn);
  if (!powerOn) return;
  host::setSramSize(host::hasBattery() ? batteryRamBytes : 0);
  if (host::hasBattery()) host::loadBatteryRam();
}

void shutdownInstance() {
  if (current->shutdown) current->shutdown();
  if (host::table && host::hasBattery()) host::saveBatteryRam();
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

// Beyond the interface: the boards this plug-in knows, for the program's About box.
extern "C" __attribute__((visibility("default"))) const char* Board_Names() { return boardNames(); }
