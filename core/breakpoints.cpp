#include "core/breakpoints.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

#include "core/breakpoint_file.h"
#include "core/cpu_instructions.h"
#include "core/cpu_log.h"
#include "core/debugger.h"
#include "core/machine_state.h"

namespace {

std::vector<Breakpoint> list;
bool nmiEntered = false;
bool irqEntered = false;

struct KindName {
  BreakKind kind;
  const char* name;
};

constexpr KindName kindNames[] = {
    {BreakKind::execute, "exec"}, {BreakKind::read, "read"}, {BreakKind::write, "write"},
    {BreakKind::nmi, "nmi"},      {BreakKind::irq, "irq"},   {BreakKind::undefinedOpcode, "badop"},
};

// The user changed the list: it decides whether frames run watched, and the
// image's file keeps it.
void changedByUser() {
  updateWatching();
  saveImageBreakpoints();
}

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

bool parseHexAddress(std::string_view text, uint16_t& out, std::string& error) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  unsigned value = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || problem == std::errc::invalid_argument || end != text.data() + text.size()) {
    error = "not a hexadecimal address: " + std::string(text);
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

// The bus sees the low 16 bits of an indexed sum.
bool covers(const Breakpoint& breakpoint, uint32_t address) {
  address &= 0xFFFF;
  return address >= breakpoint.first && address <= breakpoint.last &&
         (breakpoint.bank == anyBank || bankAt(static_cast<uint16_t>(address)) == breakpoint.bank);
}

}  // namespace

bool parseBank(std::string_view text, Breakpoint& breakpoint, std::string& error) {
  int bank = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), bank);
  if (text.empty() || problem != std::errc() || end != text.data() + text.size() || bank < 0 ||
      bank > 255) {
    error = "the bank must be a number from 0 to 255";
    return false;
  }
  if (breakpoint.first < 0x8000) {
    error = "a bank applies to addresses in $8000-$FFFF only";
    return false;
  }
  breakpoint.bank = bank;
  return true;
}

std::string breakpointText(const Breakpoint& breakpoint) {
  std::string text;
  for (const KindName& entry : kindNames)
    if (entry.kind == breakpoint.kind) text = entry.name;
  if (hasRange(breakpoint.kind)) {
    char range[16];
    if (breakpoint.first == breakpoint.last)
      std::snprintf(range, sizeof range, " %04X", breakpoint.first);
    else
      std::snprintf(range, sizeof range, " %04X-%04X", breakpoint.first, breakpoint.last);
    text += range;
    if (breakpoint.bank != anyBank) text += " bank " + std::to_string(breakpoint.bank);
  }
  if (!breakpoint.enabled) text += " off";
  return text;
}

bool parseAddressRange(std::string_view text, uint16_t& first, uint16_t& last, std::string& error) {
  const size_t dash = text.find('-');
  if (!parseHexAddress(text.substr(0, dash), first, error)) return false;
  last = first;
  if (dash == std::string_view::npos) return true;
  if (!parseHexAddress(text.substr(dash + 1), last, error)) return false;
  if (last < first) {
    error = "the range " + std::string(text) + " ends before it starts";
    return false;
  }
  return true;
}

std::optional<Breakpoint> parseBreakpoint(std::string_view text, std::string& error) {
  std::vector<std::string_view> parts = words(text);
  if (parts.empty()) {
    error = "an empty breakpoint";
    return std::nullopt;
  }
  Breakpoint breakpoint;
  const auto kind = std::find_if(std::begin(kindNames), std::end(kindNames),
                                 [&](const KindName& entry) { return parts[0] == entry.name; });
  if (kind == std::end(kindNames)) {
    error = "unknown breakpoint kind: " + std::string(parts[0]);
    return std::nullopt;
  }
  breakpoint.kind = kind->kind;
  size_t next = 1;
  if (!parts.empty() && parts.back() == "off") {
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
    if (next < parts.size() && parts[next] == "bank") {
      const std::string_view number = next + 1 < parts.size() ? parts[next + 1] : "";
      if (!parseBank(number, breakpoint, error)) return std::nullopt;
      next += 2;
    }
  }
  if (next < parts.size()) {
    error = "unexpected " + std::string(parts[next]);
    return std::nullopt;
  }
  return breakpoint;
}

const std::vector<Breakpoint>& breakpoints() { return list; }

void setBreakpoints(std::vector<Breakpoint> replacement) {
  list = std::move(replacement);
  updateWatching();
}

bool addBreakpoint(const Breakpoint& breakpoint) {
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
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  changedByUser();
}

void enableBreakpoint(size_t index, bool enabled) {
  if (index >= list.size() || list[index].enabled == enabled) return;
  list[index].enabled = enabled;
  changedByUser();
}

bool anyBreakpointEnabled() {
  return std::any_of(list.begin(), list.end(), [](const Breakpoint& b) { return b.enabled; });
}

void noteInterruptEntry(bool nmi) { (nmi ? nmiEntered : irqEntered) = true; }

int breakpointBefore(uint16_t pc) {
  using namespace cpu6502;
  const bool nmi = std::exchange(nmiEntered, false);
  const bool irq = std::exchange(irqEntered, false);
  uint8_t code[3];
  for (int i = 0; i < 3; ++i) code[i] = pageRead(static_cast<uint16_t>(pc + i));
  const OpcodeInfo info = opcodeTable[code[0]];
  const Access access = accessOf(info.op);
  const CpuRegisters& r = machine.cpu;
  std::optional<uint32_t> data;
  if (access != Access::none) data = dataAddress(info.mode, code, r.x, r.y, internalRam());
  const bool reads = access == Access::read || access == Access::readModifyWrite;
  const bool writes = access == Access::write || access == Access::readModifyWrite;

  for (size_t i = 0; i < list.size(); ++i) {
    const Breakpoint& b = list[i];
    if (!b.enabled) continue;
    bool hit = false;
    switch (b.kind) {
      case BreakKind::execute:
        hit = covers(b, pc);
        break;
      case BreakKind::read:
        hit = data && reads && covers(b, *data);
        break;
      case BreakKind::write:
        hit = data && writes && covers(b, *data);
        break;
      case BreakKind::nmi:
        hit = nmi;
        break;
      case BreakKind::irq:
        hit = irq;
        break;
      case BreakKind::undefinedOpcode:
        hit = !info.documented;
        break;
    }
    if (hit) return static_cast<int>(i);
  }
  return -1;
}
