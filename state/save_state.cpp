#include "state/save_state.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "apu/apu.h"
#include "apu/apu_state_text.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/mapper_plugin.h"
#include "cart/side_file_path.h"
#include "core/cpu.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/replacement_file.h"
#include "input/pads.h"
#include "ppu/ppu_state.h"
#include "state/save_slot.h"

namespace {

constexpr size_t nameTableBytes = 1024;
constexpr size_t storedChrRamBytes = 8192;
constexpr uint32_t defaultWramBytes = 8192;
constexpr uint32_t largestWramLength = 0xFFFF;

enum MemoryFlag : uint8_t { nameTable0Used = 1, nameTable1Used = 2, chrRamUsed = 4 };

bool anyNonZero(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (bytes[i] != 0) return true;
  return false;
}

// A section counts as written only once it has reached the file, so a full
// disk is caught at the section it hit.
bool put(std::FILE* file, const void* data, size_t bytes) {
  return std::fwrite(data, 1, bytes, file) == bytes && std::fflush(file) == 0;
}

bool get(std::FILE* file, void* data, size_t bytes) {
  return std::fread(data, 1, bytes, file) == bytes;
}

// How many bytes of work RAM a state holds: nothing when the RAM in use is all zero.
uint32_t storedWramLength() {
  uint32_t inUse = imageInfo.sramSize != 0 ? imageInfo.sramSize : defaultWramBytes;
  if (inUse > workRamSize) inUse = workRamSize;
  return anyNonZero(memoryAreas.workRam, inUse) ? inUse : 0;
}

bool machineMemoryExists() {
  return memoryAreas.internalRam && memoryAreas.workRam && memoryAreas.nameTables &&
         memoryAreas.chrRam;
}

std::string slotPath() {
  char extension[16];
  std::snprintf(extension, sizeof extension, "ss%d.orv", saveSlot);
  return sideFilePath("states/", extension);
}

}  // namespace

int writeState(std::FILE* file) {
  if (!machineMemoryExists()) return errorRam;
  if (!put(file, memoryAreas.internalRam, internalRamSize)) return errorRam;

  uint8_t registers[cpuSectionBytes];
  saveCpuSection(registers);
  if (!put(file, registers, sizeof registers)) return errorCpuRegisters;

  uint8_t ppuRegisters[ppuRegisterSectionBytes];
  savePpuRegisters(ppuRegisters);
  if (!put(file, ppuRegisters, sizeof ppuRegisters)) return errorPpuRegisters;
  if (!put(file, ppu.spriteRam, sizeof ppu.spriteRam)) return errorSpriteRam;
  if (!put(file, ppu.paletteRam, sizeof ppu.paletteRam)) return errorPalette;

  uint8_t padPort[padPortSectionBytes];
  savePadPort(padPort);
  if (!put(file, padPort, sizeof padPort)) return errorInputRegisters;

  // The length field has 16 bits: a 64 KB work RAM in use cannot be stored
  // whole, and a state that silently dropped its last byte would restore a
  // different machine, so such a save is refused (the previous file stays).
  uint32_t wramLength = storedWramLength();
  if (wramLength > largestWramLength) return errorWramSize;
  const uint8_t lengthBytes[2] = {static_cast<uint8_t>(wramLength),
                                  static_cast<uint8_t>(wramLength >> 8)};
  if (!put(file, lengthBytes, sizeof lengthBytes)) return errorWramSize;
  if (!put(file, memoryAreas.workRam, wramLength)) return errorWram;

  const uint8_t* nameTable0 = memoryAreas.nameTables;
  const uint8_t* nameTable1 = memoryAreas.nameTables + nameTableBytes;
  uint8_t flags = static_cast<uint8_t>((machine.cycleCount & 0x0F) << 4);
  if (anyNonZero(nameTable0, nameTableBytes)) flags |= nameTable0Used;
  if (anyNonZero(nameTable1, nameTableBytes)) flags |= nameTable1Used;
  if (anyNonZero(memoryAreas.chrRam, storedChrRamBytes)) flags |= chrRamUsed;
  if (!put(file, &flags, 1)) return errorMemoryFlags;
  if ((flags & nameTable0Used) && !put(file, nameTable0, nameTableBytes)) return errorNameTable0;
  if ((flags & nameTable1Used) && !put(file, nameTable1, nameTableBytes)) return errorNameTable1;
  if ((flags & chrRamUsed) && !put(file, memoryAreas.chrRam, storedChrRamBytes)) return errorChrRam;

  // A state whose text did not reach the file must not replace a good one.
  writeApuText(file);
  if (std::ferror(file) || std::fflush(file) != 0) return errorApu;

  if (auto saveMapperState = instanceEntry<MapperStateFn>(instanceSaveState)) {
    uint8_t mapperBytes[MAPPER_STATE_BYTES] = {};
    saveMapperState(mapperBytes);
    if (!put(file, mapperBytes, sizeof mapperBytes)) return errorMapper;
  }
  return 0;
}

int readState(std::FILE* file) {
  if (!machineMemoryExists()) return errorRam;
  if (!get(file, memoryAreas.internalRam, internalRamSize)) return errorRam;

  uint8_t registers[cpuSectionBytes];
  if (!get(file, registers, sizeof registers)) return errorCpuRegisters;
  loadCpuSection(registers);

  uint8_t ppuRegisters[ppuRegisterSectionBytes];
  if (!get(file, ppuRegisters, sizeof ppuRegisters)) return errorPpuRegisters;
  loadPpuRegisters(ppuRegisters);
  if (!get(file, ppu.spriteRam, sizeof ppu.spriteRam)) return errorSpriteRam;
  uint8_t palette[sizeof ppu.paletteRam];
  if (!get(file, palette, sizeof palette)) return errorPalette;
  loadPalette(palette);

  uint8_t padPort[padPortSectionBytes];
  if (!get(file, padPort, sizeof padPort)) return errorInputRegisters;
  loadPadPort(padPort);

  uint8_t lengthBytes[2];
  if (!get(file, lengthBytes, sizeof lengthBytes)) return errorWramSize;
  // Any 16-bit length fits the 64 KB work RAM.
  size_t wramLength = static_cast<size_t>(lengthBytes[0] | lengthBytes[1] << 8);
  if (!get(file, memoryAreas.workRam, wramLength)) return errorWram;

  uint8_t flags;
  if (!get(file, &flags, 1)) return errorMemoryFlags;
  machine.cycleCount = (flags >> 4) & 7;
  uint8_t* nameTable0 = memoryAreas.nameTables;
  uint8_t* nameTable1 = memoryAreas.nameTables + nameTableBytes;
  if (!(flags & nameTable0Used))
    std::memset(nameTable0, 0, nameTableBytes);
  else if (!get(file, nameTable0, nameTableBytes))
    return errorNameTable0;
  if (!(flags & nameTable1Used))
    std::memset(nameTable1, 0, nameTableBytes);
  else if (!get(file, nameTable1, nameTableBytes))
    return errorNameTable1;
  if ((flags & chrRamUsed) && !get(file, memoryAreas.chrRam, storedChrRamBytes)) return errorChrRam;

  // Text that does not parse leaves the APU as reset, so the next frame runs
  // on a consistent APU either way.
  apuReset(tvSystem() == tvPal, 0);
  bool apuRead = readApuText(file);
  apuStateRestored();
  if (!apuRead) return errorApu;

  if (auto loadMapperState = instanceEntry<MapperStateFn>(instanceLoadState)) {
    uint8_t mapperBytes[MAPPER_STATE_BYTES];
    if (!get(file, mapperBytes, sizeof mapperBytes)) return errorMapper;
    loadMapperState(mapperBytes);
  }
  return 0;
}

void reportStateError(int code) {
  const char* text;
  switch (code) {
    case 0:
      return;
    case errorRam:
      text = "Error ram (QuickState)";
      break;
    case errorCpuRegisters:
      text = "Error cpu regs (QuickState)";
      break;
    case errorPpuRegisters:
      text = "Error ppu regs (QuickState)";
      break;
    case errorSpriteRam:
      text = "Error sprram (QuickState)";
      break;
    case errorPalette:
      text = "Error palette (QuickState)";
      break;
    case errorInputRegisters:
      text = "Error input regs (QuickState)";
      break;
    case errorWramSize:
      text = "Error wram size (QuickState)";
      break;
    case errorWram:
      text = "Error wram (QuickState)";
      break;
    case errorMemoryFlags:
      text = "Error nametable flags (QuickState)";
      break;
    case errorNameTable0:
      text = "Error nametable 0 (QuickState)";
      break;
    case errorNameTable1:
      text = "Error nametable 1 (QuickState)";
      break;
    case errorChrRam:
      text = "Error chrram (QuickState)";
      break;
    case errorApu:
      text = "Error apu (QuickState)";
      break;
    case errorMapper:
      text = "Error mapper (QuickState)";
      break;
    case error71:
      text = "Error 71 flags (QuickState)";
      break;
    case error72:
      text = "Error 72 0 (QuickState)";
      break;
    default:
      text = "unknown return error from QuickState";
      break;
  }
  reportError(text);
}

void saveState() {
  if (!machine.imageLoaded) {
    reportError("No image loaded (Save State Error)");
    return;
  }
  if (imagePath[0] == '\0') {
    reportError("No filename (Save State Error)");
    return;
  }
  std::string path = slotPath();
  if (path.empty()) {
    reportError("Couldn't create/open state file");
    return;
  }
  // The slot's file is replaced only by a complete state.
  ReplacementFile file(path);
  if (!file.isOpen()) {
    reportError("Couldn't create/open state file");
    return;
  }
  int code = writeState(file.file());
  if (code != 0) {
    reportStateError(code);
    return;
  }
  if (!file.commit()) {
    reportError("Couldn't create/open state file");
    return;
  }
  showNotice("State " + std::to_string(saveSlot) + " saved");
}

void loadState() {
  if (!machine.imageLoaded) {
    reportError("No image loaded (load State Error)");
    return;
  }
  if (imagePath[0] == '\0') {
    reportError("No filename (load State Error)");
    return;
  }
  std::string path = slotPath();
  if (path.empty()) return;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    // Nothing changes, but the user learns why.
    showNotice(errno == ENOENT ? "No state in slot " + std::to_string(saveSlot)
                               : "State " + std::to_string(saveSlot) + " could not be opened");
    return;
  }
  int code = readState(file);
  std::fclose(file);
  reportStateError(code);
  if (code == 0) showNotice("State " + std::to_string(saveSlot) + " loaded");
}
