/*
 * Links the machine to a board that offers the extension, whether a built-in one or the plug-in's.
 * Calls go both ways: the board reaches the machine through the hostExtension table handed over at
 * load, and connectBoard copies the board's own functions into boardLines and the board clock. The
 * image facts must be prepared before connectBoard, which takes the timing model and the mapper
 * number from them. Board memory has its own life: disconnecting leaves the blocks in place, and
 * releaseBoardBlocks drops them.
 */
#include "cart/board_extension.h"

#include <algorithm>
#include <cstring>

#include "apu/expansion_sound.h"
#include "cart/battery_ram.h"
#include "cart/board_clock.h"
#include "cart/board_lines.h"
#include "cart/image.h"
#include "cart/image_memory.h"
#include "cart/mapper_plugin.h"
#include "core/cpu.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "core/timing_model.h"
#include "platform/platform.h"
#include "ppu/dot_ppu.h"
#include "ppu/ppu_state.h"

namespace {

// The plug-in sees this object through the pointer in hostExtension, so it is refilled in place
// and must not move.
ImageFacts facts;
const PluginExtension* plugin = nullptr;
const BoardExtension* board = nullptr;

// ---- the board's memory blocks, after the machine's six ----
constexpr int firstBoardBlock = 6;
constexpr int boardBlockCount = 8;
constexpr size_t longestBlockName = 127;

// A slot is free while block.data is null; name and bytes mean something only in a filled slot.
struct BoardBlock {
  std::string name;
  uint32_t bytes = 0;
  MemoryBlock block;
};
BoardBlock blocks[boardBlockCount];

// Asking again with the same name and size returns the memory already there, so its contents last
// across a reconnect. The same name with another size takes a new slot. The result is null for no
// name, a size of 0 or above workRamSize, a full table or a failed creation.
uint8_t* boardRam(const char* name, uint32_t bytes) {
  if (!name || bytes == 0 || bytes > workRamSize) return nullptr;
  // Cut before the search, so two names that differ only after 127 characters count as one.
  const std::string wanted(name, strnlen(name, longestBlockName));
  BoardBlock* free = nullptr;
  for (BoardBlock& b : blocks) {
    if (b.block.data && b.name == wanted && b.bytes == bytes) return b.block.data;
    if (!b.block.data && !free) free = &b;
  }
  if (!free) return nullptr;
  // Slots follow the machine's six blocks: slot 2 becomes index 8.
  const int index = firstBoardBlock + static_cast<int>(free - blocks);
  if (createBoardBlock(free->block, index, wanted.c_str(), bytes) != 0) return nullptr;
  // The slot is labelled only after its memory exists, so a failed creation leaves it free.
  free->name = wanted;
  free->bytes = bytes;
  return free->block.data;
}

// The chip of the boards that have one, for the mixer's level of it.
std::optional<SoundChannel> soundChipOfMapper(uint32_t mapper) {
  switch (mapper) {
    case 5:
      return SoundChannel::mmc5;
    case 19:
    case 210:
      return SoundChannel::n163;
    case 20:
      return SoundChannel::fds;
    case 24:
    case 26:
      return SoundChannel::vrc6;
    case 69:
      return SoundChannel::sunsoft5b;
    case 85:
      return SoundChannel::vrc7;
    default:
      return std::nullopt;
  }
}

// ---- the rest of the host's side ----
// A board without a clock has no cut in the classic frame where its line
// could be looked at: it gets the interrupt at once, as raiseIrq gives it.
void setIrqLine(uint32_t asserted) {
  // Only the change from low to high counts as an event; a board that asserts a line already up
  // causes no second one.
  const bool rising = asserted && !boardLines.irqLine;
  boardLines.irqLine = asserted != 0;
  if (rising) noteMachineEvent(MachineEvent::mapperIrq);
  if (rising && !facts.exactTiming && !boardClockAttached()) enterIrq();
}

uint64_t ppuTick() { return dotPpuBusTick(); }

// Whether `bytes` at `memory` lie within `size` bytes at `start`.
bool within(const uint8_t* memory, uint32_t bytes, const uint8_t* start, size_t size) {
  // Compared as integers, because C++ does not define an order between pointers into unrelated
  // memory. With a start of 0x1000 and a size of 0x2000, 0x800 bytes at 0x2800 give 0x1800 + 0x800
  // = 0x2000 and just fit. A null start, as in a free slot, never matches.
  const auto at = reinterpret_cast<uintptr_t>(memory);
  const auto first = reinterpret_cast<uintptr_t>(start);
  return start && at >= first && at - first + bytes <= size;
}

// Only memory of the image's own may stand in for the work RAM: its PRG ROM
// (a flash) or one of the board's blocks (an EEPROM).
void batteryMemory(uint8_t* memory, uint32_t bytes) {
  // A request for other memory is dropped without a word, and the earlier battery setting stays.
  bool own = within(memory, bytes, imageInfo.prgRom, prgRomBytes());
  for (const BoardBlock& b : blocks) own = own || within(memory, bytes, b.block.data, b.bytes);
  if (own) setBatteryMemory(memory, bytes);
}

void mapNameTable(uint32_t quarter, uint8_t* page) {
  if (quarter < 4 && page) ppu.nameTablePages[quarter] = page;
}

// The slot becomes read-only for the PPU: its writes are sent to the dummy page, so the board's
// page keeps its contents. A slot past 7 or a null page changes nothing.
void mapPatternPage(uint32_t slot, uint8_t* page) {
  if (slot >= 8 || !page) return;
  ppu.chrPages[slot] = page;
  ppu.chrWritePages[slot] = machine.dummyPage;
}

// Control in the low byte, mask in the next: $80 and $1E give 0x1E80.
uint32_t ppuRegisters() { return uint32_t{ppu.control} | uint32_t{ppu.mask} << 8; }

const HostExtension hostExtension{.version = BOARD_EXTENSION_VERSION,
                                  .image = &facts,
                                  .setIrqLine = setIrqLine,
                                  .soundLevel = boardSoundLevel,
                                  .boardRam = boardRam,
                                  .mapNameTable = mapNameTable,
                                  .mapPatternPage = mapPatternPage,
                                  .ppuRegisters = ppuRegisters,
                                  .ppuTick = ppuTick,
                                  .batteryMemory = batteryMemory};

}  // namespace

void loadPluginExtension(void* library) {
  // Cleared first, so a library without the export, or one that answers with another version, does
  // not leave the previous plug-in's table in use.
  plugin = nullptr;
  auto extension =
      reinterpret_cast<BoardExtensionFn>(platform().librarySymbol(library, "Board_Extension"));
  if (!extension) return;
  const PluginExtension* answer = extension(BOARD_EXTENSION_VERSION, &hostExtension);
  if (answer && answer->version == BOARD_EXTENSION_VERSION) plugin = answer;
}

void forgetPluginExtension() {
  // Must come first: board and boardLines may still point into the plug-in.
  disconnectBoard();
  plugin = nullptr;
}

bool pluginHasExtension() { return plugin != nullptr; }

void prepareImageFacts() {
  const Nes2Fields& nes2 = imageInfo.nes2;
  // Starts from a blank record, so no field keeps a value of the previous image.
  facts = ImageFacts{};
  facts.mapper = imageInfo.mapperNumber;
  facts.submapper = nes2.submapper;
  facts.nes2 = nes2.present;
  facts.prgRomBytes = imageInfo.prgBytes;
  facts.chrRomBytes = imageInfo.chrBytes;
  facts.prgRamBytes = nes2.prgRamBytes;
  facts.prgNvramBytes = nes2.prgNvramBytes;
  facts.chrRamBytes = nes2.chrRamBytes;
  facts.chrNvramBytes = nes2.chrNvramBytes;
  facts.chrRamAvailable = memoryAreas.chrRamBytes;
  facts.tvSystem = tvSystem();
  facts.exactTiming = exactTiming() ? 1 : 0;
  facts.ticksPerCpuCycle = tvSystem() == tvPal ? 16 : 12;
}

// A built-in board takes precedence, even when it has no extension itself; the plug-in is asked
// only when there is none.
void connectBoard() {
  if (const BuiltInBoard* builtIn = builtInBoard())
    board = builtIn->extension;
  else
    board = plugin && plugin->currentBoard ? plugin->currentBoard() : nullptr;
  if (board && board->version != BOARD_EXTENSION_VERSION) board = nullptr;
  // Emptied before attachBoardClock, which writes boardLines.cpuClock; the other order would wipe
  // the clock again.
  boardLines = BoardLines{};
  setBatteryMemory(nullptr, 0);
  attachBoardClock(board ? board->cpuClock : nullptr);
  if (board && facts.exactTiming) boardLines.ppuAddress = board->ppuAddress;
  if (board) boardLines.fetchReports = board->fetchReports;
  // The same listener serves both timing models, but through one line at a time: ppuAddress in the
  // exact model, ppuDataAddress in the classic one, and there only if the board asked for data
  // accesses.
  if (board && !facts.exactTiming && (board->fetchReports & fetchDataAccesses))
    boardLines.ppuDataAddress = board->ppuAddress;
  resetExpansionSound();
  setExpansionUnit(board ? board->soundUnit : 0, soundChipOfMapper(facts.mapper));
}

void disconnectBoard() {
  board = nullptr;
  setBatteryMemory(nullptr, 0);
  boardLines = BoardLines{};
  attachBoardClock(nullptr);
  setExpansionUnit(0);
}

const BoardExtension* boardExtension() { return board; }

std::string pluginBoardList() {
  const char* list = plugin && plugin->boardList ? plugin->boardList() : nullptr;
  return list ? list : "";
}

// Reads the header fields directly, so it does not depend on prepareImageFacts having run.
uint32_t boardChrRamBytes() {
  if (!plugin || !plugin->boardChrRamBytes) return 0;
  return plugin->boardChrRamBytes(imageInfo.mapperNumber, imageInfo.nes2.submapper);
}

// The four name-table pages go back to offsets 0, 1024, 0 and 1024 before the blocks are released,
// while no page is left pointing at freed memory.
void releaseBoardBlocks() {
  // No name-table page may stay in a block that goes.
  if (memoryAreas.nameTables)
    for (int i = 0; i < 4; ++i) ppu.nameTablePages[i] = memoryAreas.nameTables + (i & 1) * 1024;
  for (int i = 0; i < boardBlockCount; ++i) {
    blockDirectory.releaseBlock(firstBoardBlock + i);
    blocks[i] = BoardBlock{};
  }
}

std::vector<BoardBlockInfo> boardBlocks() {
  std::vector<BoardBlockInfo> shown;
  for (const BoardBlock& b : blocks)
    if (b.block.data) shown.push_back({b.block.index, b.name, b.block.name});
  return shown;
}

// Counts filled slots only, in the order boardBlocks lists them, so a position in that list finds
// the same block here.
uint8_t* boardBlockData(size_t i, uint32_t& bytes) {
  size_t seen = 0;
  for (const BoardBlock& b : blocks) {
    if (!b.block.data) continue;
    if (seen++ == i) {
      bytes = b.bytes;
      return b.block.data;
    }
  }
  bytes = 0;
  return nullptr;
}
