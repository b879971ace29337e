/*
 * Reads labels from three text formats into a SymbolSet and writes one of them back.
 * DebugFileReader first gathers files, segments and spans, then resolves symbols and source lines
 * against them; label lists and bank files are handled line by line. Each format ends in a
 * SymbolPlace, either an offset into PRG ROM or a CPU address, which keys the set's entries. Input
 * that can't be used is counted in badLines and reading goes on.
 */
#include "core/symbol_files.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t bankBytes = 0x4000;
constexpr uint32_t mostPrgBytes = 0x1000000;  // farther than any PRG ROM reaches

// The text cut into lines, without their '\r'.
std::vector<std::string_view> linesOf(std::string_view text) {
  // The lines are views into `text` and last no longer than it does. A final newline adds no empty
  // line.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without this stop npos + 1 would wrap to 0, nothing would be removed and the loop would not
    // end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The whole text must be digits of the base: a sign, trailing characters, an empty text or a value
// beyond 32 bits gives nothing. So does a "0x" prefix, which debugNumber therefore cuts off.
std::optional<uint32_t> number(std::string_view text, int base) {
  uint32_t value = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || problem != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// "0x1F" in hexadecimal, else decimal.
std::optional<uint32_t> debugNumber(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return number(text.substr(2), 16);
  return number(text, 10);
}

// Only a backslash followed by n becomes a newline; before any other character, or at the end, it
// stays.
std::string unescaped(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      result += '\n';
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string escaped(const std::string& text) {
  std::string result;
  for (char c : text) result += c == '\n' ? std::string("\\n") : std::string(1, c);
  return result;
}

// ---- the linker's debug file ----

// One record: "sym\tid=3,name=\"x\",val=0x8000" as its fields.
struct Record {
  // Kind, keys and values are views into the parsed text, which must outlive the records that the
  // reader keeps for its second pass.
  std::string_view kind;
  std::unordered_map<std::string_view, std::string_view> fields;

  std::optional<uint32_t> value(std::string_view key) const {
    auto found = fields.find(key);
    return found == fields.end() ? std::nullopt : debugNumber(found->second);
  }
  std::string_view text(std::string_view key) const {
    auto found = fields.find(key);
    return found == fields.end() ? std::string_view() : found->second;
  }
};

// The kind ends at the first tab or space; key=value pairs follow, parted by commas. A quoted
// value may hold commas itself. One broken pair drops the whole record, and a repeated key keeps
// its last value.
std::optional<Record> parseRecord(std::string_view line) {
  const size_t tab = line.find_first_of("\t ");
  if (tab == std::string_view::npos) return std::nullopt;
  Record record;
  record.kind = line.substr(0, tab);
  std::string_view rest = line.substr(tab + 1);
  while (!rest.empty()) {
    const size_t equals = rest.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    const std::string_view key = rest.substr(0, equals);
    rest.remove_prefix(equals + 1);
    std::string_view value;
    if (!rest.empty() && rest[0] == '"') {
      const size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) return std::nullopt;
      value = rest.substr(1, close - 1);
      rest.remove_prefix(close + 1);
    } else {
      value = rest.substr(0, rest.find(','));
      rest.remove_prefix(value.size());
    }
    record.fields[key] = value;
    if (!rest.empty()) {
      if (rest[0] != ',') return std::nullopt;
      rest.remove_prefix(1);
    }
  }
  return record;
}

struct Segment {
  uint32_t start = 0;
  bool inRom = false;  // read-only and placed in the image file
  uint32_t fileOffset = 0;
};

// `start` counts from the beginning of the segment; addLine adds the segment's own start to get
// the address.
struct Span {
  uint32_t segment = 0;
  uint32_t start = 0;
};

// Where the byte assembled at `address` of a segment lies. Read-only bytes
// of the file below $8000 (the header, CHR data) have no CPU address.
std::optional<SymbolPlace> segmentPlace(const Segment& segment, uint32_t address,
                                        uint32_t prgFileOffset) {
  if (address > 0xFFFF) return std::nullopt;
  if (segment.inRom) {
    if (address < 0x8000 || address < segment.start) return std::nullopt;
    // With start $8000, file offset 16 and PRG ROM from 16 on, $8005 lies at file position 21, PRG
    // offset 5. The sum is 64 bits wide so that it can't wrap, and the test comes before the
    // subtraction.
    const uint64_t position = uint64_t{segment.fileOffset} + (address - segment.start);
    if (position < prgFileOffset || position - prgFileOffset >= mostPrgBytes) return std::nullopt;
    return SymbolPlace{true, static_cast<uint32_t>(position - prgFileOffset)};
  }
  return SymbolPlace{false, address};
}

// A label of a read-only segment without CPU address (in CHR data, say) is
// no mistake of the file.
bool withoutCpuAddress(const Segment& segment, uint32_t address) {
  return segment.inRom && address < 0x8000;
}

class DebugFileReader {
 public:
  explicit DebugFileReader(uint32_t prgFileOffset) : prgFileOffset_(prgFileOffset) {}

  void read(std::string_view text) {
    for (std::string_view line : linesOf(text)) {
      if (blank(line)) continue;
      std::optional<Record> record = parseRecord(line);
      if (!record) {
        ++set_.badLines;
        continue;
      }
      if (!collect(*record)) ++set_.badLines;
    }
    for (const Record& sym : symbols_)
      if (!addSymbol(sym)) ++set_.badLines;
    for (const Record& line : lines_)
      if (!addLine(line)) ++set_.badLines;
  }

  SymbolSet take() { return std::move(set_); }

 private:
  // Files, segments and spans first, as the other records name them.
  bool collect(const Record& record) {
    // An id is demanded only of records that others look up by it. Symbols and lines are stored
    // unchecked for the second pass, and unknown kinds are passed over without counting as bad.
    const std::optional<uint32_t> id = record.value("id");
    if (record.kind == "file") {
      if (!id || record.text("name").empty()) return false;
      fileIds_[*id] = static_cast<int>(set_.files.size());
      set_.files.emplace_back(record.text("name"));
    } else if (record.kind == "seg") {
      const std::optional<uint32_t> start = record.value("start");
      if (!id || !start) return false;
      const std::optional<uint32_t> offset = record.value("ooffs");
      // ROM needs both a file offset and the read-only type; labels of other segments keep their
      // plain CPU address.
      segments_[*id] = Segment{*start, offset && record.text("type") == "ro", offset.value_or(0)};
    } else if (record.kind == "span") {
      const std::optional<uint32_t> segment = record.value("seg"), start = record.value("start");
      if (!id || !segment || !start) return false;
      spans_[*id] = Span{*segment, *start};
    } else if (record.kind == "sym") {
      symbols_.push_back(record);
    } else if (record.kind == "line") {
      lines_.push_back(record);
    }
    return true;
  }

  // Labels only: an equate may be any number, not an address.
  bool addSymbol(const Record& record) {
    const std::string_view type = record.text("type");
    if (type != "lab") return !type.empty();
    const std::string name(record.text("name"));
    const std::optional<uint32_t> value = record.value("val");
    if (!validSymbolName(name) || !value || *value > 0xFFFF) return false;
    // Without a segment the value stands as a CPU address, even from $8000 up.
    std::optional<SymbolPlace> place = SymbolPlace{false, *value};
    if (std::optional<uint32_t> segment = record.value("seg")) {
      auto found = segments_.find(*segment);
      if (found == segments_.end()) return false;
      place = segmentPlace(found->second, *value, prgFileOffset_);
      // segmentPlace gives nothing for this case and for real mistakes alike, so it is sorted out
      // before the test below.
      if (!place && withoutCpuAddress(found->second, *value)) return true;
    }
    if (!place) return false;
    // A missing size, 0 or one too large for 16 bits counts as 1, so the symbol covers at least
    // one byte. A later label at the same place replaces the earlier one.
    const uint32_t size = record.value("size").value_or(1);
    set_.symbols[*place] = Symbol{name, "", static_cast<uint16_t>(*value),
                                  static_cast<uint16_t>(size == 0 || size > 0xFFFF ? 1 : size)};
    return true;
  }

  // A line names its spans as "3+17+42"; the first byte of each gets the line.
  // Lines of the source itself (type 0) go before those of macro bodies.
  bool addLine(const Record& record) {
    const std::optional<uint32_t> file = record.value("file"), line = record.value("line");
    if (!file || !line || !fileIds_.count(*file) || *line == 0 || *line > 0x7FFFFFFF) return false;
    std::string_view spans = record.text("span");
    const bool fromSource = record.value("type").value_or(0) == 0;
    while (!spans.empty()) {
      const std::string_view id = spans.substr(0, spans.find('+'));
      // For "3+17" the first round removes "3+", the second "17"; std::min covers the last id,
      // which no plus follows.
      spans.remove_prefix(std::min(spans.size(), id.size() + 1));
      const std::optional<uint32_t> span = number(id, 10);
      if (!span || !spans_.count(*span)) return false;
      const Span& where = spans_[*span];
      auto segment = segments_.find(where.segment);
      if (segment == segments_.end()) return false;
      const std::optional<SymbolPlace> place =
          segmentPlace(segment->second, segment->second.start + where.start, prgFileOffset_);
      if (!place) continue;
      const SourcePlace source{fileIds_[*file], static_cast<int>(*line)};
      // Assignment replaces what is there while emplace leaves it, so source lines win over macro
      // lines in whichever order the records come.
      if (fromSource)
        set_.lines[*place] = source;
      else
        set_.lines.emplace(*place, source);
    }
    return true;
  }

  uint32_t prgFileOffset_;
  SymbolSet set_;
  std::unordered_map<uint32_t, int> fileIds_;
  std::unordered_map<uint32_t, Segment> segments_;
  std::unordered_map<uint32_t, Span> spans_;
  std::vector<Record> symbols_, lines_;
};

// ---- label lists ----

struct ListKind {
  const char* names[4];
  // The place of an offset, or nothing when it lies outside the kind's memory.
  std::optional<SymbolPlace> (*place)(uint32_t offset);
};

// Each row turns an offset within its memory into a place. WORKRAM:10 and SAVERAM:10 both mean
// $6010, and REG offsets are CPU addresses already.
const ListKind listKinds[] = {
    {{"PRG", "P", "NesPrgRom"},
     [](uint32_t offset) -> std::optional<SymbolPlace> {
       if (offset >= mostPrgBytes) return std::nullopt;
       return SymbolPlace{true, offset};
     }},
    {{"RAM", "R", "NesInternalRam"},
     [](uint32_t offset) -> std::optional<SymbolPlace> {
       if (offset >= 0x800) return std::nullopt;
       return SymbolPlace{false, offset};
     }},
    {{"WORKRAM", "W", "NesWorkRam"},
     [](uint32_t offset) -> std::optional<SymbolPlace> {
       if (offset >= 0x2000) return std::nullopt;
       return SymbolPlace{false, 0x6000 + offset};
     }},
    {{"SAVERAM", "S", "NesSaveRam"},
     [](uint32_t offset) -> std::optional<SymbolPlace> {
       if (offset >= 0x2000) return std::nullopt;
       return SymbolPlace{false, 0x6000 + offset};
     }},
    {{"REG", "G", "Register", "NesMemory"},
     [](uint32_t offset) -> std::optional<SymbolPlace> {
       if (offset > 0xFFFF) return std::nullopt;
       return SymbolPlace{false, offset};
     }},
};

const ListKind* listKind(std::string_view name) {
  for (const ListKind& kind : listKinds)
    for (const char* known : kind.names)
      if (known && name == known) return &kind;
  return nullptr;
}

// The kind whose memory holds all the symbol's bytes.
const char* listKindName(const SymbolPlace& place, uint16_t size) {
  // The last byte counts too, as readListLine refuses a range that leaves its memory: two bytes at
  // $7FF end at $800, so they are listed as REG. `size` has to be at least 1.
  const uint32_t last = place.at + size - 1;
  if (place.inPrg) return "PRG";
  if (last < 0x800) return "RAM";
  if (place.at >= 0x6000 && last < 0x8000) return "WORKRAM";
  return "REG";
}

uint32_t listOffset(const SymbolPlace& place, const char* kind) {
  return std::string_view(kind) == "WORKRAM" ? place.at - 0x6000 : place.at;
}

// The CPU address a place had, as far as a label list tells.
uint16_t homeAddress(const SymbolPlace& place) {
  // A list gives only the PRG offset, so ROM is taken in 32 KB pieces from $8000: 0x12345 becomes
  // $A345.
  if (place.inPrg) return static_cast<uint16_t>(0x8000 + place.at % 0x8000);
  return static_cast<uint16_t>(place.at);
}

// Reads KIND:start[-end]:name[:comment] with hexadecimal offsets. "PRG:1F-2A:reset:entry" gives
// offset 0x1F, 12 bytes and home address $801F. The comment may hold further colons, and the name
// may be empty if there is a comment.
bool readListLine(std::string_view line, SymbolSet& set) {
  const size_t first = line.find(':');
  if (first == std::string_view::npos) return false;
  const ListKind* kind = listKind(line.substr(0, first));
  const size_t second = line.find(':', first + 1);
  if (!kind || second == std::string_view::npos) return false;
  const std::string_view range = line.substr(first + 1, second - first - 1);
  const size_t dash = range.find('-');
  const std::optional<uint32_t> start = number(range.substr(0, dash), 16);
  std::optional<uint32_t> end = start;
  if (dash != std::string_view::npos) end = number(range.substr(dash + 1), 16);
  // Keeps end - start + 1 at 0xFFFF or less, so the size fits in 16 bits.
  if (!start || !end || *end < *start || *end - *start >= 0xFFFF) return false;
  const std::optional<SymbolPlace> place = kind->place(*start);
  if (!place || !kind->place(*end)) return false;
  std::string_view rest = line.substr(second + 1);
  const size_t third = rest.find(':');
  const std::string name(rest.substr(0, third));
  const std::string comment =
      third == std::string_view::npos ? std::string() : unescaped(rest.substr(third + 1));
  if (name.empty() ? comment.empty() : !validSymbolName(name)) return false;
  set.symbols[*place] =
      Symbol{name, comment, homeAddress(*place), static_cast<uint16_t>(*end - *start + 1)};
  return true;
}

// ---- label files per bank ----

bool readBankLine(std::string_view line, int bank, SymbolSet& set) {
  // Reads $address[/size]#name#comment with hexadecimal numbers and a size of 1 when none is
  // given.
  if (line.size() < 2 || line[0] != '$') return false;
  const size_t hash = line.find('#');
  if (hash == std::string_view::npos) return false;
  const std::string_view where = line.substr(1, hash - 1);
  const size_t slash = where.find('/');
  const std::optional<uint32_t> address = number(where.substr(0, slash), 16);
  std::optional<uint32_t> size = 1;
  if (slash != std::string_view::npos) size = number(where.substr(slash + 1), 16);
  if (!address || *address > 0xFFFF || !size || *size == 0 || *size > 0xFFFF) return false;
  std::string_view rest = line.substr(hash + 1);
  const size_t next = rest.find('#');
  const std::string name(rest.substr(0, next));
  std::string comment(next == std::string_view::npos ? std::string_view() : rest.substr(next + 1));
  // A single '#' that closes the comment is not part of its text.
  if (!comment.empty() && comment.back() == '#') comment.pop_back();
  if (name.empty() ? comment.empty() : !validSymbolName(name)) return false;
  SymbolPlace place{false, *address};
  if (*address >= 0x8000) {
    // From $8000 up the bank decides: a RAM file can't hold such an address, and without a bank
    // number placeOf finds the place.
    if (bank == ramBank) return false;
    if (bank == unknownBank) {
      place = placeOf(static_cast<uint16_t>(*address));
    } else {
      // Only the low 14 bits count within a bank, so in bank 5 both $8012 and $C012 become 5 *
      // 0x4000 + 0x12 = 0x14012.
      place = SymbolPlace{true, static_cast<uint32_t>(bank) * bankBytes + (*address & 0x3FFF)};
    }
  } else if (bank >= 0) {
    return false;
  }
  set.symbols[place] = Symbol{name, unescaped(comment), static_cast<uint16_t>(*address),
                              static_cast<uint16_t>(*size)};
  return true;
}

}  // namespace

SymbolSet parseDebugFile(std::string_view text, uint32_t prgFileOffset) {
  DebugFileReader reader(prgFileOffset);
  reader.read(text);
  return reader.take();
}

SymbolSet parseBankLabels(std::string_view text, int bank) {
  SymbolSet set;
  for (std::string_view line : linesOf(text))
    if (!blank(line) && !readBankLine(line, bank, set)) ++set.badLines;
  return set;
}

SymbolSet parseLabelList(std::string_view text) {
  SymbolSet set;
  for (std::string_view line : linesOf(text))
    if (!blank(line) && !readListLine(line, set)) ++set.badLines;
  return set;
}

// Writes the form parseLabelList reads, for symbols only; source files and lines are left out.
// Four bytes named table at PRG offset 0x10 become "PRG:10-13:table", and a nameless symbol with a
// comment gets two colons in a row.
std::string labelListText(const SymbolSet& set) {
  std::string text;
  char range[24];
  for (const auto& [place, symbol] : set.symbols) {
    const char* kind = listKindName(place, symbol.size);
    const uint32_t offset = listOffset(place, kind);
    if (symbol.size > 1)
      std::snprintf(range, sizeof range, "%X-%X", offset, offset + symbol.size - 1);
    else
      std::snprintf(range, sizeof range, "%X", offset);
    text += std::string(kind) + ":" + range + ":" + symbol.name;
    if (!symbol.comment.empty()) text += ":" + escaped(symbol.comment);
    text += "\n";
  }
  return text;
}

// Goes by the part between the last two dots, read as a hexadecimal bank below 256:
// "game.nes.1F.nl" is bank 31 and "game.nes.ram.nl" is RAM. In "game.nes.nl" that part is "nes",
// no number, so the bank is unknown.
int bankOfLabelFile(std::string_view fileName) {
  // The length is tested first, since size() - 3 would wrap for a shorter name and substr would
  // throw.
  if (fileName.size() < 3 || fileName.substr(fileName.size() - 3) != ".nl") return unknownBank;
  fileName.remove_suffix(3);
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string_view::npos) return unknownBank;
  const std::string_view part = fileName.substr(dot + 1);
  if (part == "ram") return ramBank;
  const std::optional<uint32_t> bank = number(part, 16);
  return bank && *bank < 256 ? static_cast<int>(*bank) : unknownBank;
}
