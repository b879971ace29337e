/*
 * Turns bytes seen through a CodeView into listing lines, and describes the operands of a single
 * instruction from the machine's current state. decodeLine chooses between instruction and data
 * with the help of the log's flags, and a line's length tells where the next one starts.
 * disassemble decodes forward from an address, while listingAround also has to find a start before
 * pc whose decoding meets it. Both label their lines only after the list is complete, because a
 * branch may name a line above it.
 */
#include "core/disassembler.h"

#include <cstdio>
#include <set>

#include "core/code_data_log.h"
#include "core/cpu_instructions.h"
#include "core/cpu_log.h"
#include "core/machine_state.h"

namespace {

using namespace cpu6502;

// Mnemonics in the order of Op.
constexpr const char* mnemonics[] = {
    "LDA", "LDX", "LDY", "ADC", "SBC", "AND", "ORA", "EOR", "CMP", "CPX", "CPY", "BIT", "LAX",
    "LAS", "ANC", "ALR", "ARR", "ANE", "LXA", "AXS", "NOP", "STA", "STX", "STY", "SAX", "SHA",
    "SHX", "SHY", "TAS", "ASL", "LSR", "ROL", "ROR", "INC", "DEC", "SLO", "RLA", "SRE", "RRA",
    "DCP", "ISC", "BCC", "BCS", "BEQ", "BMI", "BNE", "BPL", "BVC", "BVS", "JMP", "JSR", "RTS",
    "RTI", "BRK", "PHA", "PHP", "PLA", "PLP", "TAX", "TAY", "TSX", "TXA", "TXS", "TYA", "INX",
    "INY", "DEX", "DEY", "CLC", "CLD", "CLI", "CLV", "SEC", "SED", "SEI", "JAM",
};
// Catches a mnemonic added or dropped without its Op, but not two in the wrong order. It relies on
// jam being the last Op.
static_assert(sizeof mnemonics / sizeof mnemonics[0] == static_cast<size_t>(Op::jam) + 1);

constexpr uint16_t dataFlags = 0x1FF8;  // the read and write bits
constexpr uint16_t insideFlags = operandByte | immediateByte;
constexpr uint16_t targetFlags = jumpTarget | branchTarget | indirectJumpTarget;

std::string format(const char* pattern, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string format(const char* pattern, unsigned first, unsigned second) {
  char text[48];
  std::snprintf(text, sizeof text, pattern, first, second);
  return text;
}

uint16_t branchTargetOf(uint16_t address, uint8_t offset) {
  // The offset is signed and counts from the end of the two-byte branch: at $C010, $FB means -5
  // and gives $C00D.
  return static_cast<uint16_t>(address + 2 + static_cast<int8_t>(offset));
}

// The address an instruction names as its jump, call or branch target.
std::optional<uint16_t> controlTarget(uint16_t address, const uint8_t* code) {
  const OpcodeInfo info = opcodeTable[code[0]];
  if (isBranch(info.op)) return branchTargetOf(address, code[1]);
  // An indirect JMP yields no target here, since its destination depends on what memory holds at
  // run time.
  if ((info.op == Op::jsr || info.op == Op::jmp) && info.mode == Mode::absolute)
    return static_cast<uint16_t>(code[1] | code[2] << 8);
  return std::nullopt;
}

std::string byteText(uint8_t value) { return format(".byte $%02X", value); }

// The view's fetch, romPosition and logFlags must be set, as they are called untested; sourceAt
// may be empty.
ListingLine decodeLine(const CodeView& view, uint16_t address) {
  ListingLine line;
  line.address = address;
  line.romPosition = view.romPosition(address);
  // Three bytes are fetched whatever the length, because instructionText reads the operand bytes
  // before it looks at the mode. Addresses wrap from $FFFF to $0000.
  for (int i = 0; i < 3; ++i) line.bytes[i] = view.fetch(static_cast<uint16_t>(address + i));
  const uint16_t flags = view.logFlags(address);
  // A byte logged as an opcode is shown as an instruction even if it was also read as data. One
  // with none of these flags is tried as an instruction.
  bool asData = !(flags & opcodeByte) && (flags & (dataFlags | insideFlags));
  const int length = instructionLength(line.bytes[0]);
  // An unknown byte whose operands would swallow a known instruction start is
  // not an instruction either.
  if (!(flags & opcodeByte))
    for (int i = 1; i < length; ++i)
      if (view.logFlags(static_cast<uint16_t>(address + i)) & opcodeByte) asData = true;
  line.data = asData;
  line.length = asData ? 1 : length;
  line.text =
      asData ? byteText(line.bytes[0]) : instructionText(address, line.bytes, view.operandName);
  if (view.sourceAt) line.source = view.sourceAt(address);
  return line;
}

std::vector<ListingLine> decodeLines(const CodeView& view, uint16_t start, int count) {
  std::vector<ListingLine> lines;
  // Wider than 16 bits, so that stepping past $FFFF ends the listing, perhaps with fewer than
  // count lines, instead of starting again at $0000.
  uint32_t address = start;
  for (int i = 0; i < count && address <= 0xFFFF; ++i) {
    lines.push_back(decodeLine(view, static_cast<uint16_t>(address)));
    address += static_cast<uint32_t>(lines.back().length);
  }
  return lines;
}

// Names the vectors' targets, the log's jump and branch targets and the
// targets that the listed instructions name.
void labelLines(const CodeView& view, std::vector<ListingLine>& lines) {
  // All targets are gathered before any line is labelled, so a backward branch can name a line
  // already passed. A target in the middle of a listed instruction has no line and gets no label.
  std::set<uint16_t> targets;
  for (const ListingLine& line : lines)
    if (!line.data)
      if (std::optional<uint16_t> target = controlTarget(line.address, line.bytes))
        targets.insert(*target);
  auto vector = [&view](uint16_t at) {
    return static_cast<uint16_t>(view.fetch(at) | view.fetch(static_cast<uint16_t>(at + 1)) << 8);
  };
  const std::pair<uint16_t, const char*> vectors[] = {
      {vector(0xFFFA), "NMI"}, {vector(0xFFFC), "RESET"}, {vector(0xFFFE), "IRQ"}};
  for (ListingLine& line : lines) {
    // A symbol's name comes first, then a vector's, then the made-up L form. If vectors share a
    // target, the first in the table gives the name.
    if (const Symbol* symbol = view.symbolAt ? view.symbolAt(line.address) : nullptr) {
      line.label = symbol->name;
      line.comment = symbol->comment;
    }
    for (const auto& [target, name] : vectors)
      if (line.address == target && line.label.empty()) line.label = name;
    if (line.label.empty() &&
        (targets.count(line.address) || (view.logFlags(line.address) & targetFlags)))
      line.label = format("L%04X", line.address);
  }
}

std::string valueText(uint32_t address) {
  const std::optional<uint8_t> value = peekCpu(static_cast<uint16_t>(address));
  return value ? format(" = %02X", *value) : std::string();
}

}  // namespace

CodeView machineCodeView() {
  return CodeView{
      [](uint16_t address) { return pageRead(address); },
      [](uint16_t address) {
        // The flags of both logs are joined, so a byte known to either one counts as known.
        return static_cast<uint16_t>(cpuLogFlagsAt(address) | codeDataLogFlagsAt(address));
      },
      prgPositionOf,
      operandName,
      symbolAt,
      sourceAt};
}

int instructionLength(uint8_t opcode) { return lengthOf(opcodeTable[opcode].mode); }

// code must hold three readable bytes even for a one-byte instruction, since the word is put
// together before the mode is known.
std::string instructionText(uint16_t address, const uint8_t* code, const OperandNames& names) {
  const OpcodeInfo info = opcodeTable[code[0]];
  // Undocumented instructions are marked, as in "*LAX".
  const std::string name =
      std::string(info.documented ? "" : "*") + mnemonics[static_cast<int>(info.op)];
  const unsigned byte = code[1];
  const unsigned word = code[1] | code[2] << 8;
  const bool target = controlTarget(address, code).has_value();
  // The operand's address as a name when it has one, else in hexadecimal.
  auto operand = [&](const char* pattern, unsigned value) {
    std::string named = names ? names(static_cast<uint16_t>(value)) : std::string();
    // Jump, call and branch targets without a name take the L form that labelLines gives unnamed
    // lines, so JMP LC00D can be matched to its line. With no naming function the operand stays
    // hexadecimal.
    if (named.empty() && names && target) named = format("L%04X", value);
    return named.empty() ? format(pattern, value) : named;
  };
  switch (info.mode) {
    case Mode::implied:
      return name;
    case Mode::accumulator:
      return name + " A";
    case Mode::immediate:
      return name + format(" #$%02X", byte);
    case Mode::zeroPage:
      return name + " " + operand("$%02X", byte);
    case Mode::zeroPageX:
      return name + " " + operand("$%02X", byte) + ",X";
    case Mode::zeroPageY:
      return name + " " + operand("$%02X", byte) + ",Y";
    case Mode::absolute:
      return name + " " + operand("$%04X", word);
    case Mode::absoluteX:
      return name + " " + operand("$%04X", word) + ",X";
    case Mode::absoluteY:
      return name + " " + operand("$%04X", word) + ",Y";
    case Mode::indirectX:
      return name + " (" + operand("$%02X", byte) + ",X)";
    case Mode::indirectY:
      return name + " (" + operand("$%02X", byte) + "),Y";
    case Mode::indirect:
      return name + " (" + operand("$%04X", word) + ")";
    case Mode::relative:
      return name + " " + operand("$%04X", branchTargetOf(address, code[1]));
  }
  return name;
}

std::optional<uint8_t> peekCpu(uint16_t address) {
  // Refuses $2000 to $5FFF with one comparison: $1FFF wraps round to $FFFF and $6000 gives $4000,
  // so both pass. The NES has its PPU and APU registers in that range.
  if (static_cast<uint16_t>(address - 0x2000) < 0x4000) return std::nullopt;
  return pageRead(address);
}

// Uses the registers and memory as they are now, so the text fits an instruction that is about to
// run, not one elsewhere in the listing.
std::string accessText(const uint8_t* code) {
  const OpcodeInfo info = opcodeTable[code[0]];
  const CpuRegisters& r = machine.cpu;
  if (info.op == Op::jmp && info.mode == Mode::indirect) {
    const uint16_t pointer = static_cast<uint16_t>(code[1] | code[2] << 8);
    // The 6502 does not carry into the pointer's page: JMP ($02FF) takes its high byte from $0200,
    // not $0300.
    const uint16_t high = static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
    const std::optional<uint8_t> low = peekCpu(pointer), top = peekCpu(high);
    return low && top ? format(" = %04X", *low | *top << 8) : std::string();
  }
  // Past this check the instruction has a data address, which the dereference below relies on.
  if (!hasDataAccess(info) || info.mode == Mode::immediate) return std::string();
  const uint32_t address = *dataAddress(info.mode, code, r.x, r.y, internalRam());
  const uint8_t* ram = internalRam();
  switch (info.mode) {
    case Mode::zeroPageX:
    case Mode::zeroPageY:
      return format(" @ %02X", address) + valueText(address);
    case Mode::absoluteX:
    case Mode::absoluteY:
      return format(" @ %04X", address & 0xFFFF) + valueText(address);
    case Mode::indirectX:
      // The pointer's place wraps within the zero page: operand $FE with X at 4 uses $02. With
      // operand $20 the text could read " @ 24 = 0305 = 7F".
      return format(" @ %02X = %04X", static_cast<uint8_t>(code[1] + r.x), address) +
             valueText(address);
    case Mode::indirectY: {
      // An operand of $FF takes the pointer's high byte from $00. With a base of $0300 and Y at 5
      // the text begins " = 0300 @ 0305".
      const unsigned base = ram[code[1]] | ram[static_cast<uint8_t>(code[1] + 1)] << 8;
      return format(" = %04X @ %04X", base, address & 0xFFFF) + valueText(address);
    }
    default:
      return valueText(address);
  }
}

std::vector<ListingLine> disassemble(const CodeView& view, uint16_t start, int count) {
  std::vector<ListingLine> lines = decodeLines(view, start, count);
  labelLines(view, lines);
  return lines;
}

std::vector<ListingLine> listingAround(const CodeView& view, uint16_t pc, int before, int after) {
  std::vector<ListingLine> lines;
  // From the farthest start whose decoding lands on pc: the lines closest to
  // pc agree across starts once the decoding has fallen into step.
  for (int start = std::max(0, pc - 3 * before); start < pc && lines.empty(); ++start) {
    // Each start gets a fresh list, and one that steps over pc is thrown away. If no start meets
    // pc, the listing simply begins there.
    std::vector<ListingLine> candidate;
    uint32_t address = static_cast<uint32_t>(start);
    while (address < pc) {
      candidate.push_back(decodeLine(view, static_cast<uint16_t>(address)));
      address += static_cast<uint32_t>(candidate.back().length);
    }
    if (address == pc) lines = std::move(candidate);
  }
  // Starting three bytes back per wanted line can give more lines than asked for, as many are
  // shorter, so the surplus goes from the front, farthest from pc.
  if (static_cast<int>(lines.size()) > before) lines.erase(lines.begin(), lines.end() - before);
  // One more than after, because the line at pc itself is counted here.
  for (ListingLine& line : decodeLines(view, pc, after + 1)) lines.push_back(std::move(line));
  // Run once over the joined list, so that branches after pc can label lines before it and the
  // other way round.
  labelLines(view, lines);
  return lines;
}
