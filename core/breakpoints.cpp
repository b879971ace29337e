/*
 * Holds one list of breakpoints and turns it into observers of CPU accesses and machine events.
 * After a change of the list, the observers and the parsed conditions are rebuilt together, since
 * both refer to a breakpoint by its index. A firing observer leaves that index in a single slot,
 * which takeBreakpointHit reads and clears. Undefined opcodes get no observer and are looked up by
 * program counter instead. The same code converts breakpoints to and from their text line, and the
 * user's changes are also saved to the image's file.
 */
#include "core/breakpoints.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

#include "core/breakpoint_file.h"
#include "core/cpu_instructions.h"
#include "core/cpu_log.h"
#include "core/debug_expression.h"
#include "core/debugger.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/symbols.h"

namespace {

// A breakpoint's index here is its identity for `conditions`, `hit` and the observers' contexts,
// so adding, removing or reordering entries must be followed by watchEnabled.
std::vector<Breakpoint> list;
// The conditions of `list`, read; nothing for a breakpoint without one.
std::vector<std::optional<DebugExpression>> conditions;
std::vector<int> cpuObserverIds;
std::vector<int> eventObserverIds;
// The index of the breakpoint that fired last, or -1; when two fire before it is taken, the later
// one replaces the earlier.
int hit = -1;

struct KindName {
  BreakKind kind;
  const char* name;
};

// Serves both directions, parsing and writing. The words are stored in breakpoint files, so
// changing one makes existing lines with it unreadable.
constexpr KindName kindNames[] = {
    {BreakKind::execute, "exec"},
    {BreakKind::read, "read"},
    {BreakKind::write, "write"},
    {BreakKind::nmi, "nmi"},
    {BreakKind::irq, "irq"},
    {BreakKind::undefinedOpcode, "badop"},
    {BreakKind::ppuRead, "ppuread"},
    {BreakKind::ppuWrite, "ppuwrite"},
    {BreakKind::spriteZeroHit, "sprite0"},
    {BreakKind::vblankStart, "vblank"},
    {BreakKind::mapperIrq, "mapperirq"},
};

// The views point into `text` itself, not into copies; parseBreakpoint subtracts their pointers
// from the text's start to find offsets, and the text must outlive them.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> result;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at) result.push_back(text.substr(at, end - at));
    at = end;
  }
  return result;
}

// A name is looked up as a label first and read as hexadecimal when no symbol has it. A leading $
// skips the lookup, which forces a number where a label is spelt like one.
bool parseHexAddress(std::string_view text, uint16_t& out, std::string& error) {
  if (!text.empty() && text.front() != '$' && validSymbolName(text)) {
    if (std::optional<uint16_t> address = addressOfSymbol(text)) {
      out = *address;
      return true;
    }
  }
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  unsigned value = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // On overflow from_chars still moves `end` past all the digits, so 123456789 passes this test
  // and gets the range message below. 0x10 stops at the x and is refused here, as is a lone $.
  if (text.empty() || problem == std::errc::invalid_argument || end != text.data() + text.size()) {
    error = "not a hexadecimal address or a label: " + std::string(text);
    return false;
  }
  if (problem == std::errc::result_out_of_range || value > 0xFFFF) {
    error = "the address " + std::string(text) + " lies outside $0000-$FFFF";
    return false;
  }
  out = static_cast<uint16_t>(value);
  return true;
}

// The 16 KB PRG bank whose byte the CPU sees at the address, or -1.
int bankAt(uint16_t address) {
  const std::optional<uint32_t> position = prgPositionOf(address);
  return position ? static_cast<int>(*position / breakpointBankBytes) : -1;
}

// Whether the breakpoint fires on this access: its bank and its condition.
bool fires(size_t index, uint16_t address, uint8_t value) {
  const Breakpoint& b = list[index];
  if (b.bank != anyBank && bankAt(address) != b.bank) return false;
  if (conditions[index] && !conditions[index]->holds(ExpressionContext{address, value}))
    return false;
  hit = static_cast<int>(index);
  return true;
}

bool cpuAccessSeen(void* context, CpuAccess, uint16_t address, uint8_t value) {
  return fires(reinterpret_cast<uintptr_t>(context), address, value);
}

bool eventSeen(void* context, MachineEvent, uint16_t address, uint8_t value) {
  const size_t index = reinterpret_cast<uintptr_t>(context);
  const Breakpoint& b = list[index];
  // Event observers are registered without a range, unlike CPU observers, so the PPU address range
  // is checked here.
  if (inPpuMemory(b.kind) && (address < b.first || address > b.last)) return false;
  return fires(index, address, value);
}

constexpr uint8_t accessesOf(BreakKind kind) {
  switch (kind) {
    case BreakKind::execute:
      return accessExecute;
    case BreakKind::read:
      return accessRead;
    case BreakKind::write:
      return accessWrite;
    default:
      return 0;
  }
}

// The events a breakpoint of the kind watches: PPU reads are those through
// $2007 and, in the exact model, the PPU's own rendering fetches.
constexpr uint16_t eventsOf(BreakKind kind) {
  switch (kind) {
    case BreakKind::nmi:
      return eventBit(MachineEvent::nmi);
    case BreakKind::irq:
      return eventBit(MachineEvent::irq);
    case BreakKind::ppuRead:
      return eventBit(MachineEvent::ppuRead) | eventBit(MachineEvent::ppuFetch);
    case BreakKind::ppuWrite:
      return eventBit(MachineEvent::ppuWrite);
    case BreakKind::spriteZeroHit:
      return eventBit(MachineEvent::spriteZeroHit);
    case BreakKind::vblankStart:
      return eventBit(MachineEvent::vblankStart);
    case BreakKind::mapperIrq:
      return eventBit(MachineEvent::mapperIrq);
    default:
      return 0;
  }
}

// Every enabled breakpoint watches through an observer of its own.
void watchEnabled() {
  for (int id : cpuObserverIds) removeCpuObserver(id);
  for (int id : eventObserverIds) removeEventObserver(id);
  cpuObserverIds.clear();
  eventObserverIds.clear();
  conditions.clear();
  // A hit not yet taken is dropped, because its index may now belong to another breakpoint.
  hit = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    const Breakpoint& b = list[i];
    ExpressionError error;
    // Done before the test for disabled ones, so that conditions[i] belongs to list[i] throughout.
    // Text that does not parse counts as no condition, which is why parseBreakpoint checks it
    // beforehand.
    conditions.push_back(b.condition.empty() ? std::nullopt : parseExpression(b.condition, error));
    if (!b.enabled) continue;
    // The context is the index itself stored in a pointer, not an address: it must not be
    // dereferenced, and nothing has to be freed.
    void* context = reinterpret_cast<void*>(static_cast<uintptr_t>(i));
    if (const uint8_t accesses = accessesOf(b.kind))
      cpuObserverIds.push_back(
          addCpuObserver(CpuObserver{accesses, b.first, b.last, cpuAccessSeen, context}));
    else if (const uint16_t events = eventsOf(b.kind))
      eventObserverIds.push_back(addEventObserver(events, eventSeen, context));
  }
  updateWatching();
}

// The user changed the list: the image's file keeps it.
void changedByUser() {
  watchEnabled();
  saveImageBreakpoints();
}

bool parseCondition(std::string_view text, std::string& error) {
  ExpressionError problem;
  // The parsed form is thrown away: the breakpoint stores the text, and watchEnabled parses it
  // again.
  if (parseExpression(text, problem)) return true;
  error = "the condition: " + errorText(problem);
  return false;
}

}  // namespace

bool parseBank(std::string_view text, Breakpoint& breakpoint, std::string& error) {
  int bank = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), bank);
  // A minus sign is valid for a signed from_chars, so -1 gets this far; it must be refused, as it
  // equals anyBank and would silently lift the limit.
  if (text.empty() || problem != std::errc() || end != text.data() + text.size() || bank < 0 ||
      bank > 255) {
    error = "the bank must be a number from 0 to 255";
    return false;
  }
  // The kind and range must already be set. Testing `first` is enough, since parseAddressRange
  // lets no range end before it starts.
  if (breakpoint.first < 0x8000 || inPpuMemory(breakpoint.kind)) {
    error = "a bank applies to addresses in $8000-$FFFF only";
    return false;
  }
  breakpoint.bank = bank;
  return true;
}

const char* breakKindWord(BreakKind kind) {
  for (const KindName& entry : kindNames)
    if (entry.kind == kind) return entry.name;
  return "";
}

std::string breakpointText(const Breakpoint& breakpoint) {
  std::string text = breakKindWord(breakpoint.kind);
  if (hasRange(breakpoint.kind)) {
    // The longest text, such as " 8000-80FF", takes 10 characters and the terminator.
    char range[16];
    if (breakpoint.first == breakpoint.last)
      std::snprintf(range, sizeof range, " %04X", breakpoint.first);
    else
      std::snprintf(range, sizeof range, " %04X-%04X", breakpoint.first, breakpoint.last);
    text += range;
    if (breakpoint.bank != anyBank) text += " bank " + std::to_string(breakpoint.bank);
  }
  // "off" has to come before "if", because parseBreakpoint takes everything after "if" as the
  // condition.
  if (!breakpoint.enabled) text += " off";
  if (!breakpoint.condition.empty()) text += " if " + breakpoint.condition;
  return text;
}

bool parseAddressRange(std::string_view text, uint16_t& first, uint16_t& last, std::string& error) {
  const size_t dash = text.find('-');
  if (!parseHexAddress(text.substr(0, dash), first, error)) return false;
  last = first;
  // Without a dash the range is one address, with `last` equal to `first`. "C000-" has a dash but
  // an empty end, which parseHexAddress refuses.
  if (dash == std::string_view::npos) return true;
  if (!parseHexAddress(text.substr(dash + 1), last, error)) return false;
  if (last < first) {
    error = "the range " + std::string(text) + " ends before it starts";
    return false;
  }
  return true;
}

std::optional<Breakpoint> parseBreakpoint(std::string_view text, std::string& error) {
  Breakpoint breakpoint;
  // Everything after the word "if" is the condition.
  std::vector<std::string_view> parts = words(text);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] != "if") continue;
    // In "write 0000-00FF if value > $40" the "if" is at offset 16, so the search for the
    // condition starts at 18 and finds "value" at 19. The condition is then cut from the original
    // text, which keeps its inner spacing, and two words remain in `parts`.
    const size_t start = static_cast<size_t>(parts[i].data() + 2 - text.data());
    const std::vector<std::string_view> rest = words(text.substr(start));
    if (rest.empty()) {
      error = "if needs a condition";
      return std::nullopt;
    }
    const std::string_view condition = text.substr(
        static_cast<size_t>(rest.front().data() - text.data()),
        static_cast<size_t>(rest.back().data() + rest.back().size() - rest.front().data()));
    if (!parseCondition(condition, error)) return std::nullopt;
    breakpoint.condition = std::string(condition);
    parts.resize(i);
    break;
  }
  if (parts.empty()) {
    error = "an empty breakpoint";
    return std::nullopt;
  }
  const auto kind = std::find_if(std::begin(kindNames), std::end(kindNames),
                                 [&](const KindName& entry) { return parts[0] == entry.name; });
  if (kind == std::end(kindNames)) {
    error = "unknown breakpoint kind: " + std::string(parts[0]);
    return std::nullopt;
  }
  breakpoint.kind = kind->kind;
  size_t next = 1;
  // Removed from the end before the address is read, so "exec off" is reported as lacking an
  // address instead of taking "off" for a label.
  if (parts.back() == "off" && parts.size() > 1) {
    breakpoint.enabled = false;
    parts.pop_back();
  }
  if (hasRange(breakpoint.kind)) {
    if (next >= parts.size()) {
      error = std::string(parts[0]) + " needs an address";
      return std::nullopt;
    }
    if (!parseAddressRange(parts[next++], breakpoint.first, breakpoint.last, error))
      return std::nullopt;
    if (inPpuMemory(breakpoint.kind) && breakpoint.last > 0x3FFF) {
      error = "PPU memory lies in $0000-$3FFF";
      return std::nullopt;
    }
    if (next < parts.size() && parts[next] == "bank") {
      // A missing number becomes an empty text, which parseBank refuses, so the step of two below
      // cannot pass the end of `parts`.
      const std::string_view number = next + 1 < parts.size() ? parts[next + 1] : "";
      if (!parseBank(number, breakpoint, error)) return std::nullopt;
      next += 2;
    }
  }
  // Words that no step used are an error: "nmi 8000" fails here, since an NMI breakpoint takes no
  // address.
  if (next < parts.size()) {
    error = "unexpected " + std::string(parts[next]);
    return std::nullopt;
  }
  return breakpoint;
}

const std::vector<Breakpoint>& breakpoints() { return list; }

void setBreakpoints(std::vector<Breakpoint> replacement) {
  list = std::move(replacement);
  watchEnabled();
}

bool addBreakpoint(const Breakpoint& breakpoint) {
  // The enabled state is left out of the comparison: adding a breakpoint that is already there but
  // switched off returns false and leaves it off.
  auto same = [&](const Breakpoint& other) {
    Breakpoint a = other, b = breakpoint;
    a.enabled = b.enabled = true;
    return a == b;
  };
  if (std::any_of(list.begin(), list.end(), same)) return false;
  list.push_back(breakpoint);
  changedByUser();
  return true;
}

void removeBreakpoint(size_t index) {
  if (index >= list.size()) return;
  // Later entries move down by one, so an index a caller still holds, say 3 after removing 1, now
  // names a different breakpoint.
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  changedByUser();
}

void enableBreakpoint(size_t index, bool enabled) {
  // Setting the state it already has returns early, which spares rebuilding the observers and
  // writing the file.
  if (index >= list.size() || list[index].enabled == enabled) return;
  list[index].enabled = enabled;
  changedByUser();
}

bool undefinedOpcodeWatched() {
  return std::any_of(list.begin(), list.end(), [](const Breakpoint& b) {
    return b.enabled && b.kind == BreakKind::undefinedOpcode;
  });
}

// Returns the lowest matching index and leaves `hit` alone. The condition sees the program counter
// as its address and the opcode as its value.
int undefinedOpcodeBreakpointAt(uint16_t pc) {
  const uint8_t opcode = pageRead(pc);
  if (cpu6502::opcodeTable[opcode].documented) return -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].enabled && list[i].kind == BreakKind::undefinedOpcode &&
        (!conditions[i] || conditions[i]->holds(ExpressionContext{pc, opcode})))
      return static_cast<int>(i);
  return -1;
}

int takeBreakpointHit() { return std::exchange(hit, -1); }
