/*
 * Builds a per-byte usage log of the loaded image's PRG and CHR ROM from observer callbacks. While
 * started, executed opcodes, CPU reads at $8000-$FFFF, PPU and sample-channel events and frame
 * ends each turn an address into a ROM position and OR marks into two byte vectors. A third vector
 * keeps the instruction starts seen by the observers, which the file form cannot carry. The
 * recording callbacks, starting and merging go through holdImage(), which clears the vectors when
 * the image differs from the one logged. Stopping keeps the marks; resetCodeDataLog drops them.
 */
#include "core/code_data_log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cart/image.h"
#include "core/cpu_instructions.h"
#include "core/cpu_log.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/output_file.h"
#include "ppu/ppu_state.h"

namespace {

using namespace cpu6502;

std::vector<uint8_t> prgMarks, chrMarks;
// What this session saw each PRG byte executed as: the listing needs
// instruction starts, which the file's code mark does not tell.
enum : uint8_t { unknownRole, opcodeRole, operandRole };
// Always the same length as prgMarks: both are assigned and cleared together, so one bounds check
// serves for both.
std::vector<uint8_t> roles;
// The image the marks belong to, known by its ROMs' sizes and CRCs.
struct ImageKey {
  uint32_t prgBytes = 0, chrBytes = 0, prgCrc = 0, chrCrc = 0;
  bool operator==(const ImageKey&) const = default;
};
ImageKey loggedImage;
bool logging = false;

// Without CHR ROM the CHR size counts as 0, so chrMarks stays empty and the log is the PRG part
// alone.
ImageKey loadedImage() {
  return ImageKey{imageInfo.prgBytes, imageInfo.chrRom ? imageInfo.chrBytes : 0,
                  imageInfo.prgRomCrc, imageInfo.chrRomCrc};
}
// codeDataLogActive takes a nonzero executeId as the sign that recording runs.
int executeId = 0, readId = 0, eventId = 0, frameId = 0;
bool afterIndirectJump = false;
Mode instructionMode = Mode::implied;

// Bits 13-14 of the address moved to bits 2-3: $8000 gives 0x00, $C123 gives 0x08, $E000 gives
// 0x0C.
uint8_t slotOf(uint16_t address) { return static_cast<uint8_t>(((address >> 13) & 3) << 2); }

// The marks belong to the loaded image; another one starts them afresh.
bool holdImage() {
  if (!machine.imageLoaded || !imageInfo.prgRom) return false;
  const ImageKey key = loadedImage();
  // The logging flag matters after a reset, which leaves loggedImage in place: without it the same
  // image would match and keep empty vectors.
  if (!logging || !(key == loggedImage)) {
    prgMarks.assign(key.prgBytes, 0);
    chrMarks.assign(key.chrBytes, 0);
    roles.assign(key.prgBytes, unknownRole);
    loggedImage = key;
    logging = true;
  }
  return true;
}

// The latest slot the byte was seen through replaces the one before.
void markPrg(uint16_t address, uint8_t marks, uint8_t role = unknownRole) {
  const std::optional<uint32_t> position = prgPositionOf(address);
  // The size is compared after holdImage, which may just have resized prgMarks for another image.
  if (!position || !holdImage() || *position >= prgMarks.size()) return;
  uint8_t& byte = prgMarks[*position];
  // Only the slot bits are replaced; every other mark adds up over the session.
  byte = static_cast<uint8_t>((byte & ~cdl::slotBits) | marks | slotOf(address));
  // Data and sample reads pass unknownRole, so reading a byte never erases the role it got when
  // executed.
  if (role != unknownRole) roles[*position] = role;
}

// The position in CHR ROM of the byte now mapped at a pattern address. Pages pointing outside the
// ROM give none. The upper bound is chrMarks.size(), so callers hold the image first.
std::optional<uint32_t> chrPositionOf(uint16_t address) {
  const uint8_t* page = ppu.chrPages[(address >> 10) & 7];
  if (!page || !imageInfo.chrRom) return std::nullopt;
  const uint8_t* byte = page + (address & 0x3FF);
  if (byte < imageInfo.chrRom || byte >= imageInfo.chrRom + chrMarks.size()) return std::nullopt;
  return static_cast<uint32_t>(byte - imageInfo.chrRom);
}

void markTile(uint16_t patternAddress, uint8_t marks) {
  // Each of the tile's 16 bytes is looked up by itself, and those with no CHR ROM position are
  // skipped.
  for (uint16_t i = 0; i < 16; ++i)
    if (std::optional<uint32_t> position = chrPositionOf(static_cast<uint16_t>(patternAddress + i)))
      chrMarks[*position] |= marks;
}

bool executed(void*, CpuAccess, uint16_t address, uint8_t opcode) {
  const OpcodeInfo info = opcodeTable[opcode];
  const int length = lengthOf(info.mode);
  // afterIndirectJump still describes the previous instruction here; it is updated for this one
  // only after the marks are made.
  markPrg(address, cdl::code | (afterIndirectJump ? cdl::indirectCode : 0), opcodeRole);
  for (int i = 1; i < length; ++i)
    markPrg(static_cast<uint16_t>(address + i), cdl::code, operandRole);
  afterIndirectJump = info.op == Op::jmp && info.mode == Mode::indirect;
  // The pointer of JMP (ind) is read as data, but not as the instructions' data reads are.
  if (afterIndirectJump) {
    // pageRead takes the operand bytes from the page tables, so looking at them has no register
    // side effect.
    const auto pointer = static_cast<uint16_t>(pageRead(static_cast<uint16_t>(address + 1)) |
                                               pageRead(static_cast<uint16_t>(address + 2)) << 8);
    markPrg(pointer, cdl::data);
    // The 6502 does not carry into the pointer's high byte: with the pointer at $C0FF the second
    // byte comes from $C000, not $C100.
    markPrg(static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0xFF)), cdl::data);
  }
  // read() has no opcode of its own to look at, so it judges the data reads that follow by this
  // mode.
  instructionMode = info.mode;
  return false;
}

bool read(void*, CpuAccess, uint16_t address, uint8_t) {
  const bool indirect = instructionMode == Mode::indirectX || instructionMode == Mode::indirectY;
  markPrg(address, cdl::data | (indirect ? cdl::indirectData : 0));
  return false;
}

bool eventSeen(void*, MachineEvent event, uint16_t address, uint8_t) {
  if (event == MachineEvent::dmcRead) {
    markPrg(address, cdl::sampleData);
    return false;
  }
  // Only addresses below $2000 are pattern memory; above it chrPositionOf would wrap them onto a
  // CHR page.
  if (address < 0x2000 && holdImage())
    if (std::optional<uint32_t> position = chrPositionOf(address))
      chrMarks[*position] |= cdl::readByCpu;
  return false;
}

// The tiles the frame showed: the name tables' and the sprites', as they
// stand when it ends.
void frameSeen(void*, FrameEvent event) {
  if (event != FrameEvent::ended || !holdImage() || chrMarks.empty()) return;
  // Bit 3 of the mask shows the background and bit 4 the sprites; a layer switched off at the
  // frame's end marks nothing.
  if (ppu.mask & 0x08) {
    const uint16_t half = (ppu.control & 0x10) ? 0x1000 : 0;
    for (const uint8_t* table : ppu.nameTablePages) {
      if (!table) continue;
      // 960 is 32 by 30 tiles; the attribute bytes that follow them are not tile numbers.
      for (int cell = 0; cell < 960; ++cell)
        markTile(static_cast<uint16_t>(half + table[cell] * 16), cdl::drawn);
    }
  }
  if (ppu.mask & 0x10) {
    const bool tall = (ppu.control & 0x20) != 0;
    for (int sprite = 0; sprite < 64; ++sprite) {
      const uint8_t tile = ppu.spriteRam[sprite * 4 + 1];
      if (tall) {
        // For 8x16 sprites bit 0 of the tile number picks the pattern table: tile 0x25 gives $1240
        // for the upper half and $1250 for the lower.
        const uint16_t base = static_cast<uint16_t>((tile & 1) * 0x1000 + (tile & 0xFE) * 16);
        markTile(base, cdl::drawn);
        markTile(static_cast<uint16_t>(base + 16), cdl::drawn);
      } else {
        markTile(static_cast<uint16_t>(((ppu.control & 0x08) ? 0x1000 : 0) + tile * 16),
                 cdl::drawn);
      }
    }
  }
}

}  // namespace

bool startCodeDataLog() {
  if (codeDataLogActive()) return true;
  if (!holdImage()) return false;
  // A jump seen before an earlier stop must not mark the first instruction of this run as reached
  // indirectly.
  afterIndirectJump = false;
  executeId = addCpuObserver(CpuObserver{accessExecute, 0x8000, 0xFFFF, executed, nullptr});
  readId = addCpuObserver(CpuObserver{accessRead, 0x8000, 0xFFFF, read, nullptr});
  eventId = addEventObserver(eventBit(MachineEvent::ppuRead) | eventBit(MachineEvent::dmcRead),
                             eventSeen, nullptr);
  frameId = addFrameObserver(frameSeen, nullptr);
  return true;
}

void stopCodeDataLog() {
  removeCpuObserver(executeId);
  removeCpuObserver(readId);
  removeEventObserver(eventId);
  removeFrameObserver(frameId);
  executeId = readId = eventId = frameId = 0;
}

bool codeDataLogActive() { return executeId != 0; }

std::vector<uint8_t> codeDataLogBytes() {
  if (!machine.imageLoaded || !logging || !(loadedImage() == loggedImage)) return {};
  std::vector<uint8_t> bytes = prgMarks;
  bytes.insert(bytes.end(), chrMarks.begin(), chrMarks.end());
  return bytes;
}

bool writeCodeDataLog(const std::string& path, std::string& error) {
  const std::vector<uint8_t> bytes = codeDataLogBytes();
  if (bytes.empty()) {
    error = "nothing was logged for this image";
    return false;
  }
  OutputFile out(path);
  // The tests stop at the first failure, so commit is reached only once every byte was written.
  if (!out.isOpen() || !out.write(bytes.data(), bytes.size()) || !out.commit()) {
    error = out.problem().empty() ? "it could not be written" : out.problem();
    return false;
  }
  return true;
}

bool parseCodeDataLog(const std::vector<uint8_t>& bytes, size_t prgBytes, size_t chrBytes,
                      CodeDataMarks& marks, std::string& error) {
  if (bytes.size() != prgBytes && bytes.size() != prgBytes + chrBytes) {
    error = "it holds " + std::to_string(bytes.size()) + " bytes, the image's log " +
            std::to_string(prgBytes + chrBytes) + " (or " + std::to_string(prgBytes) +
            " without CHR)";
    return false;
  }
  // Both accepted sizes start with the full PRG part; with PRG alone, the CHR marks stay zero.
  marks.prg.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(prgBytes));
  marks.chr.assign(chrBytes, 0);
  for (uint8_t& byte : marks.prg) byte &= 0x7F;
  for (size_t i = prgBytes; i < bytes.size(); ++i) marks.chr[i - prgBytes] = bytes[i] & 0x03;
  return true;
}

bool addCodeDataLog(const std::vector<uint8_t>& bytes, std::string& error) {
  if (!holdImage()) {
    error = "no image is loaded";
    return false;
  }
  CodeDataMarks marks;
  // The file is parsed into separate marks first, so one of the wrong size adds nothing to the
  // log.
  if (!parseCodeDataLog(bytes, prgMarks.size(), chrMarks.size(), marks, error)) return false;
  for (size_t i = 0; i < prgMarks.size(); ++i) prgMarks[i] |= marks.prg[i];
  for (size_t i = 0; i < chrMarks.size(); ++i) chrMarks[i] |= marks.chr[i];
  return true;
}

bool readCodeDataLog(const std::string& path, std::string& error) {
  std::error_code problem;
  const auto size = std::filesystem::file_size(path, problem);
  // A log is as large as the image, which is at most a few megabytes.
  if (problem || size > (64u << 20)) {
    error = "it could not be read";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  // Catches a file that did not open or was read short.
  if (bytes.size() != size) {
    error = "it could not be read";
    return false;
  }
  return addCodeDataLog(bytes, error);
}

uint16_t codeDataLogFlagsAt(uint16_t address) {
  const std::optional<uint32_t> position = prgPositionOf(address);
  if (!position || *position >= prgMarks.size() || !(loadedImage() == loggedImage)) return 0;
  const uint8_t marks = prgMarks[*position];
  // A role seen this session decides before the marks, so a byte both executed and read is
  // reported as code.
  if (roles[*position] == opcodeRole) return opcodeByte;
  if (roles[*position] == operandRole) return operandByte;
  // Code read from a file without its instruction starts says nothing here.
  return (marks & cdl::data) && !(marks & cdl::code) ? readAbsolute : 0;
}

bool codeDataLogSawInstructionAt(uint32_t prgPosition) {
  return loadedImage() == loggedImage && prgPosition < roles.size() &&
         roles[prgPosition] == opcodeRole;
}

void resetCodeDataLog() {
  stopCodeDataLog();
  prgMarks.clear();
  chrMarks.clear();
  roles.clear();
  logging = false;
}
