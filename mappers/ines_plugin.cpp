// The plug-in's exports: the library table and the instance table of the
// created mapper, and the optional extension. Every board gets the same
// battery handling around its own reset and shutdown: with the header's
// battery bit, the battery RAM (8 KB for iNES 1 images, the NES 2.0 header's
// PRG-NVRAM size, or what the board itself keeps) is declared and loaded at
// power-on and saved at each shutdown. (The host shuts a board down before
// another image replaces its path and data.)
#include "cart/plugin_abi.h"
#include "cart/plugin_extension.h"
#include "mappers/host.h"
#include "mappers/mapper_registry.h"

namespace host {

uintptr_t* table = nullptr;
const HostExtension* extension = nullptr;

const ImageFacts& facts() {
  static const ImageFacts none{};
  return extension && extension->image ? *extension->image : none;
}

// The line as the board last set it; a new instance starts with it down.
bool irqLineUp = false;

void setIrqLine(bool asserted) {
  bool& up = irqLineUp;
  if (extension && extension->setIrqLine) {
    extension->setIrqLine(asserted);
  } else if (asserted && !up) {
    raiseIrq();
  }
  up = asserted;
}

}  // namespace host

namespace {

constexpr uintptr_t ines1BatteryRamBytes = 8192;

uintptr_t libraryTable[libraryWordCount] = {};
uintptr_t instanceTable[instanceWordCount] = {};
const MapperDefinition* current = nullptr;

template <typename Fn>
uintptr_t word(Fn function) {
  return reinterpret_cast<uintptr_t>(function);
}

uintptr_t batteryBytes() {
  if (!host::hasBattery()) return 0;
  if (current->batteryBytes) return current->batteryBytes();
  return host::nes2() ? host::facts().prgNvramBytes : ines1BatteryRamBytes;
}

void resetInstance(uintptr_t* hostTable, uintptr_t powerOn) {
  host::table = hostTable;
  current->reset(hostTable, powerOn);
  if (!powerOn) return;
  host::setSramSize(batteryBytes());
  if (host::hasBattery()) host::loadBatteryRam();
}

void shutdownInstance() {
  if (current->shutdown) current->shutdown();
  if (host::table && host::hasBattery()) host::saveBatteryRam();
}

uintptr_t* createInstance(uintptr_t mapperNumber) {
  const MapperDefinition* definition = findMapper(mapperNumber, host::submapper());
  if (!definition) return nullptr;
  current = definition;
  host::irqLineUp = false;
  for (uintptr_t& entry : instanceTable) entry = 0;
  instanceTable[instanceReset] = word(resetInstance);
  instanceTable[instanceShutdown] = word(shutdownInstance);
  instanceTable[instanceScanlineHook] = word(definition->scanlineHook);
  instanceTable[instanceFetchHook] = word(definition->fetchHook);
  instanceTable[instanceSaveState] = word(definition->saveState);
  instanceTable[instanceLoadState] = word(definition->loadState);
  if (definition->created) definition->created();
  return instanceTable;
}

const BoardExtension* currentBoard() { return current ? current->extension : nullptr; }

uint32_t boardChrRamBytes(uint32_t mapper, uint32_t submapper) {
  const MapperDefinition* definition = findMapper(mapper, submapper);
  return definition ? definition->chrRamBytes : 0;
}

const PluginExtension pluginExtension{.version = BOARD_EXTENSION_VERSION,
                                      .currentBoard = currentBoard,
                                      .boardList = boardList,
                                      .boardChrRamBytes = boardChrRamBytes};

}  // namespace

extern "C" __attribute__((visibility("default"))) uintptr_t* Load_DLL(uintptr_t version) {
  if (version != MAPPER_INTERFACE_VERSION) return nullptr;
  libraryTable[libraryCreateInstance] = word(createInstance);
  return libraryTable;
}

extern "C" __attribute__((visibility("default"))) void Unload_DLL() {
  host::table = nullptr;
  host::extension = nullptr;
}

extern "C" __attribute__((visibility("default"))) const PluginExtension* Board_Extension(
    uint32_t version, const HostExtension* hostExtension) {
  if (version != BOARD_EXTENSION_VERSION || !hostExtension ||
      hostExtension->version != BOARD_EXTENSION_VERSION)
    return nullptr;
  host::extension = hostExtension;
  return &pluginExtension;
}

// Beyond the interface: the boards this plug-in knows, for the program's About box.
extern "C" __attribute__((visibility("default"))) const char* Board_Names() { return boardNames(); }
