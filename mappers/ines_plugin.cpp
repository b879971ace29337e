// The plug-in's exports: the library table and one instance table per
// created mapper.
#include "cart/plugin_abi.h"
#include "mappers/host.h"
#include "mappers/mapper_registry.h"

namespace host {
uintptr_t* table = nullptr;
}

namespace {

uintptr_t libraryTable[libraryWordCount] = {};
uintptr_t instanceTable[instanceWordCount] = {};

template <typename Fn>
uintptr_t word(Fn function) {
  return reinterpret_cast<uintptr_t>(function);
}

uintptr_t* createInstance(uintptr_t mapperNumber) {
  const MapperDefinition* definition = findMapper(mapperNumber);
  if (!definition) return nullptr;
  for (uintptr_t& entry : instanceTable) entry = 0;
  instanceTable[instanceReset] = word(definition->reset);
  instanceTable[instanceShutdown] = word(definition->shutdown);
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
