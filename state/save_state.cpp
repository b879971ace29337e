#include "state/save_state.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "apu/apu.h"
#include "apu/apu_state_text.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "cart/mapper_plugin.h"
#include "cart/side_file_path.h"
#include "core/cpu.h"
#include "core/frame_scheduler.h"
#include "core/front_end.h"
#include "core/input_file.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/output_file.h"
#include "input/pads.h"
#include "ppu/ppu_state.h"
#include "state/save_slot.h"
#include "state/state_chunks.h"

namespace {

constexpr size_t nameTableBytes = 1024;
constexpr size_t storedChrRamBytes = 8192;
constexpr uint32_t defaultWramBytes = 8192;
constexpr uint32_t largestWramLength = 0xFFFF;

enum MemoryFlag : uint8_t { nameTable0Used = 1, nameTable1Used = 2, chrRamUsed = 4 };

// The last section: a mark and the CRC-32 of every byte before it. States
// written before it existed end with the mapper block and still load.
constexpr uint8_t checksumMark[4] = {'O', 'R', 'V', 'C'};
constexpr size_t checksumSectionBytes = sizeof checksumMark + 4;

// Compared with a page of zeros, which the library does many bytes at a time:
// the rewind states scan up to 18 KB of mostly empty memory every few frames.
bool anyNonZero(const uint8_t* bytes, size_t count) {
  static const uint8_t zeros[4096] = {};
  for (size_t at = 0; at < count; at += sizeof zeros)
    if (std::memcmp(bytes + at, zeros, std::min(count - at, sizeof zeros)) != 0) return true;
  return false;
}

uint32_t crcOf(const uint8_t* bytes, size_t count, uint32_t crc = 0) {
  return static_cast<uint32_t>(crc32(crc, bytes, static_cast<uInt>(count)));
}

// Writes the sections in order and keeps the CRC-32 of what it wrote.
class StateWriter {
 public:
  explicit StateWriter(std::FILE* file) : file_(file) {}

  // A section counts as written only once it has reached the file, so a
  // failed write is caught at the section it hit.
  bool put(const void* data, size_t bytes) {
    errno = 0;
    if ((bytes != 0 && std::fwrite(data, 1, bytes, file_) != bytes) || std::fflush(file_) != 0) {
      error_ = errno;
      return false;
    }
    // (zlib starts the sum afresh when given no buffer)
    if (bytes != 0) crc_ = crcOf(static_cast<const uint8_t*>(data), bytes, crc_);
    return true;
  }
  uint32_t crc() const { return crc_; }
  // The storage refused more bytes: a full disk, a quota or the file size limit.
  bool storageFull() const { return error_ == ENOSPC || error_ == EDQUOT || error_ == EFBIG; }
  int error() const { return error_; }

 private:
  std::FILE* file_;
  uint32_t crc_ = 0;
  int error_ = 0;
};

// Takes a state file's sections one after the other from its bytes.
class StateReader {
 public:
  explicit StateReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  bool take(void* out, size_t count) {
    if (count > bytes_.size() - at_) return false;
    if (count != 0) std::memcpy(out, bytes_.data() + at_, count);
    at_ += count;
    return true;
  }
  bool takeApuText(ApuTextValues& out) {
    if (at_ == bytes_.size()) return false;
    std::FILE* text =
        fmemopen(const_cast<uint8_t*>(bytes_.data() + at_), bytes_.size() - at_, "rb");
    if (!text) return false;
    bool read = readApuText(text, out);
    long used = std::ftell(text);
    std::fclose(text);
    if (used > 0) at_ += static_cast<size_t>(used);
    return read;
  }
  // After the last section: nothing (an older state), or bytes that end in
  // the checksum section, whose sum covers everything before it.
  bool checksumHolds() const {
    if (at_ == bytes_.size()) return true;
    if (bytes_.size() - at_ < checksumSectionBytes) return false;
    const size_t sumAt = bytes_.size() - checksumSectionBytes;
    const uint8_t* section = bytes_.data() + sumAt;
    if (std::memcmp(section, checksumMark, sizeof checksumMark) != 0) return false;
    const uint8_t* sum = section + sizeof checksumMark;
    uint32_t stored = sum[0] | sum[1] << 8 | sum[2] << 16 | static_cast<uint32_t>(sum[3]) << 24;
    return crcOf(bytes_.data(), sumAt) == stored;
  }
  // The optional chunks between the last section and the checksum section.
  // A mapper block that this plug-in does not read may come first.
  ChunkBytes chunkRegion(bool mapperTaken) const {
    if (at_ == bytes_.size()) return {};
    ChunkBytes region(bytes_.data() + at_, bytes_.size() - at_ - checksumSectionBytes);
    if (!mapperTaken && !chunksParse(region) && region.size() >= MAPPER_STATE_BYTES)
      region = region.subspan(MAPPER_STATE_BYTES);
    return region;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

// A whole state, read and checked, before any of it reaches the machine.
struct StagedState {
  uint8_t ram[internalRamSize];
  uint8_t cpu[cpuSectionBytes];
  uint8_t ppuRegisters[ppuRegisterSectionBytes];
  uint8_t spriteRam[sizeof PpuState::spriteRam];
  uint8_t palette[sizeof PpuState::paletteRam];
  uint8_t padPort[padPortSectionBytes];
  size_t wramLength = 0;
  uint8_t wram[largestWramLength];
  uint8_t flags = 0;
  uint8_t nameTable0[nameTableBytes];
  uint8_t nameTable1[nameTableBytes];
  uint8_t chrRam[storedChrRamBytes];
  ApuTextValues apu;
  uint8_t mapper[MAPPER_STATE_BYTES];
  StagedChunks chunks;
};

// The bytes at the start of work RAM that a state stands for.
uint32_t wramInUse() {
  uint32_t inUse = imageInfo.sramSize != 0 ? imageInfo.sramSize : defaultWramBytes;
  return inUse > workRamSize ? workRamSize : inUse;
}

// How many bytes of work RAM a state holds: nothing when the RAM in use is all zero.
uint32_t storedWramLength() {
  const uint32_t inUse = wramInUse();
  return anyNonZero(memoryAreas.workRam, inUse) ? inUse : 0;
}

bool machineMemoryExists() {
  return memoryAreas.internalRam && memoryAreas.workRam && memoryAreas.nameTables &&
         memoryAreas.chrRam;
}

std::string apuText() {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* text = open_memstream(&data, &size);
  if (!text) return std::string();
  writeApuText(text);
  std::fclose(text);
  std::string result(data, size);
  std::free(data);
  return result;
}

int writeSections(StateWriter& out) {
  if (!machineMemoryExists()) return errorRam;
  if (!out.put(memoryAreas.internalRam, internalRamSize)) return errorRam;

  uint8_t registers[cpuSectionBytes];
  saveCpuSection(registers);
  if (!out.put(registers, sizeof registers)) return errorCpuRegisters;

  uint8_t ppuRegisters[ppuRegisterSectionBytes];
  savePpuRegisters(ppuRegisters);
  if (!out.put(ppuRegisters, sizeof ppuRegisters)) return errorPpuRegisters;
  if (!out.put(ppu.spriteRam, sizeof ppu.spriteRam)) return errorSpriteRam;
  if (!out.put(ppu.paletteRam, sizeof ppu.paletteRam)) return errorPalette;

  uint8_t padPort[padPortSectionBytes];
  savePadPort(padPort);
  if (!out.put(padPort, sizeof padPort)) return errorInputRegisters;

  // The length field has 16 bits: a 64 KB work RAM in use cannot be stored
  // whole, and a state that silently dropped its last byte would restore a
  // different machine, so such a save is refused (the previous file stays).
  uint32_t wramLength = storedWramLength();
  if (wramLength > largestWramLength) return errorWramSize;
  const uint8_t lengthBytes[2] = {static_cast<uint8_t>(wramLength),
                                  static_cast<uint8_t>(wramLength >> 8)};
  if (!out.put(lengthBytes, sizeof lengthBytes)) return errorWramSize;
  if (!out.put(memoryAreas.workRam, wramLength)) return errorWram;

  const uint8_t* nameTable0 = memoryAreas.nameTables;
  const uint8_t* nameTable1 = memoryAreas.nameTables + nameTableBytes;
  uint8_t flags = static_cast<uint8_t>((machine.cycleCount & 0x0F) << 4);
  if (anyNonZero(nameTable0, nameTableBytes)) flags |= nameTable0Used;
  if (anyNonZero(nameTable1, nameTableBytes)) flags |= nameTable1Used;
  if (anyNonZero(memoryAreas.chrRam, storedChrRamBytes)) flags |= chrRamUsed;
  if (!out.put(&flags, 1)) return errorMemoryFlags;
  if ((flags & nameTable0Used) && !out.put(nameTable0, nameTableBytes)) return errorNameTable0;
  if ((flags & nameTable1Used) && !out.put(nameTable1, nameTableBytes)) return errorNameTable1;
  if ((flags & chrRamUsed) && !out.put(memoryAreas.chrRam, storedChrRamBytes)) return errorChrRam;

  // A state whose text did not reach the file must not replace a good one.
  const std::string text = apuText();
  if (text.empty() || !out.put(text.data(), text.size())) return errorApu;

  if (auto saveMapperState = instanceEntry<MapperStateFn>(instanceSaveState)) {
    uint8_t mapperBytes[MAPPER_STATE_BYTES] = {};
    saveMapperState(mapperBytes);
    if (!out.put(mapperBytes, sizeof mapperBytes)) return errorMapper;
  }

  static std::vector<uint8_t> chunks;  // reused: rewinding saves often
  chunks.clear();
  if (!appendStateChunks(chunks) || !out.put(chunks.data(), chunks.size())) return errorChunks;

  uint8_t checksum[checksumSectionBytes];
  std::memcpy(checksum, checksumMark, sizeof checksumMark);
  for (int i = 0; i < 4; ++i)
    checksum[sizeof checksumMark + i] = static_cast<uint8_t>(out.crc() >> (8 * i));
  if (!out.put(checksum, sizeof checksum)) return errorChecksum;
  return 0;
}

int stageSections(const std::vector<uint8_t>& bytes, StagedState& s, bool withMapper) {
  StateReader in(bytes);
  if (!in.take(s.ram, sizeof s.ram)) return errorRam;
  if (!in.take(s.cpu, sizeof s.cpu)) return errorCpuRegisters;
  if (!in.take(s.ppuRegisters, sizeof s.ppuRegisters)) return errorPpuRegisters;
  if (!in.take(s.spriteRam, sizeof s.spriteRam)) return errorSpriteRam;
  if (!in.take(s.palette, sizeof s.palette)) return errorPalette;
  if (!in.take(s.padPort, sizeof s.padPort)) return errorInputRegisters;

  uint8_t lengthBytes[2];
  if (!in.take(lengthBytes, sizeof lengthBytes)) return errorWramSize;
  // Any 16-bit length fits the 64 KB work RAM.
  s.wramLength = static_cast<size_t>(lengthBytes[0] | lengthBytes[1] << 8);
  if (!in.take(s.wram, s.wramLength)) return errorWram;

  if (!in.take(&s.flags, 1)) return errorMemoryFlags;
  if ((s.flags & nameTable0Used) && !in.take(s.nameTable0, nameTableBytes)) return errorNameTable0;
  if ((s.flags & nameTable1Used) && !in.take(s.nameTable1, nameTableBytes)) return errorNameTable1;
  if ((s.flags & chrRamUsed) && !in.take(s.chrRam, storedChrRamBytes)) return errorChrRam;

  if (!in.takeApuText(s.apu)) return errorApu;
  if (withMapper && !in.take(s.mapper, sizeof s.mapper)) return errorMapper;
  if (!in.checksumHolds()) return errorChecksum;
  return stageStateChunks(in.chunkRegion(withMapper), s.chunks);
}

void copyOrClear(uint8_t* destination, const uint8_t* source, bool present, size_t bytes) {
  if (present)
    std::memcpy(destination, source, bytes);
  else
    std::memset(destination, 0, bytes);
}

void applyState(const StagedState& s, MapperStateFn loadMapperState) {
  std::memcpy(memoryAreas.internalRam, s.ram, sizeof s.ram);
  loadCpuSection(s.cpu);
  loadPpuRegisters(s.ppuRegisters);
  std::memcpy(ppu.spriteRam, s.spriteRam, sizeof s.spriteRam);
  ppu.spriteRamChanged = true;
  loadPalette(s.palette);
  loadPadPort(s.padPort);
  // The rest of work RAM keeps its contents; a state without any held a
  // work RAM that was all zero.
  if (s.wramLength == 0) std::memset(memoryAreas.workRam, 0, wramInUse());
  std::memcpy(memoryAreas.workRam, s.wram, s.wramLength);
  machine.cycleCount = s.flags >> 4;
  // The state begins a frame of its own; one the debugger stopped in is dropped.
  forgetStoppedFrame();
  copyOrClear(memoryAreas.nameTables, s.nameTable0, s.flags & nameTable0Used, nameTableBytes);
  copyOrClear(memoryAreas.nameTables + nameTableBytes, s.nameTable1, s.flags & nameTable1Used,
              nameTableBytes);
  copyOrClear(memoryAreas.chrRam, s.chrRam, s.flags & chrRamUsed, storedChrRamBytes);
  apuReset(tvSystem() == tvPal, 0);
  applyApuText(s.apu);
  apuStateRestored();
  if (loadMapperState) loadMapperState(const_cast<uint8_t*>(s.mapper));
  applyStateChunks(s.chunks);
}

// At most `limit` bytes from the file's current position.
std::vector<uint8_t> readAtMost(std::FILE* file, size_t limit) {
  std::vector<uint8_t> bytes;
  uint8_t chunk[16384];
  while (bytes.size() < limit) {
    size_t got = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes.size()), file);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got == 0) break;
  }
  return bytes;
}

void reportWriteError(const std::string& path, const std::string& problem) {
  reportError("Couldn't write state file \"" + path + "\": " + problem);
}

}  // namespace

std::string stateFilePath() {
  char extension[16];
  std::snprintf(extension, sizeof extension, "ss%d.orv", saveSlot);
  return sideFilePath("states/", extension);
}

int writeState(std::FILE* file) {
  StateWriter out(file);
  int code = writeSections(out);
  return code != 0 && out.storageFull() ? errorFileWrite : code;
}

int readState(std::FILE* file) {
  if (!machineMemoryExists()) return errorRam;
  // A file longer than any state cannot end in its checksum section where it is read.
  const std::vector<uint8_t> bytes = readAtMost(file, largestStateBytes + 1);
  auto loadMapperState = instanceEntry<MapperStateFn>(instanceLoadState);
  auto staged = std::make_unique<StagedState>();
  int code = stageSections(bytes, *staged, loadMapperState != nullptr);
  if (code == 0) applyState(*staged, loadMapperState);
  return code;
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
    case errorChecksum:
      text = "Error checksum (QuickState)";
      break;
    case errorFileWrite:
      text = "Couldn't write state file";
      break;
    default:
      text = stateChunkMessage(code);
      if (!text) text = "unknown return error from QuickState";
      break;
  }
  reportError(text);
}

bool saveState() {
  if (!machine.imageLoaded) {
    reportError("No image loaded (Save State Error)");
    return false;
  }
  if (imagePath[0] == '\0') {
    reportError("No filename (Save State Error)");
    return false;
  }
  std::string path = stateFilePath();
  if (path.empty()) {
    reportError("Couldn't create/open state file");
    return false;
  }
  // The slot's file is replaced only by a complete state; a read-only one is kept.
  OutputFile file(path);
  if (!file.isOpen()) {
    reportError("Couldn't create/open state file \"" + path + "\": " + file.problem());
    return false;
  }
  StateWriter out(file.file());
  if (int code = writeSections(out); code != 0) {
    // A full disk is the file's trouble, not the section's it happened to hit.
    if (out.storageFull())
      reportWriteError(path, std::strerror(out.error()));
    else
      reportStateError(code);
    return false;
  }
  if (!file.commit()) {
    reportWriteError(path, file.problem());
    return false;
  }
  return true;
}

StateLoad loadState() {
  if (!machine.imageLoaded) {
    reportError("No image loaded (load State Error)");
    return StateLoad::failed;
  }
  if (imagePath[0] == '\0') {
    reportError("No filename (load State Error)");
    return StateLoad::failed;
  }
  std::string path = stateFilePath();
  if (path.empty()) return StateLoad::missing;
  InputFile file(path);
  if (!file) {
    if (file.missing()) return StateLoad::missing;
    reportError("Couldn't open state file \"" + path + "\": " + file.problem());
    return StateLoad::failed;
  }
  int code = readState(file.get());
  reportStateError(code);
  return code == 0 ? StateLoad::loaded : StateLoad::failed;
}

void removeLeftoverStateFiles() {
  removeLeftoverReplacements(sideFileFolder() + "states/", [](const std::string& name) {
    // NAME.ssN.orv
    constexpr size_t tail = sizeof ".ss0.orv" - 1;
    return name.size() > tail && name.ends_with(".orv") &&
           name.compare(name.size() - tail, 3, ".ss") == 0 &&
           std::isdigit(static_cast<unsigned char>(name[name.size() - 5]));
  });
}
