/*
 * Holds two symbol sets, one loaded from files and one the user's, and answers for a CPU address
 * which name, register or source line belongs to it. Symbol and source lookups first turn the
 * address into a place through the current bank mapping, so one address can give different names
 * as banks switch. Each change to a set ends in changed(), which raises the generation and drops
 * the cached source text. Source files are read only when sourceAt first needs them.
 */
#include "core/symbols.h"

#include <cctype>
#include <filesystem>
#include <sstream>
#include <unordered_map>

#include "cart/image.h"
#include "core/cpu_log.h"
#include "core/input_file.h"

namespace {

SymbolSet loaded;
SymbolSet user;
uint32_t generation = 0;
std::string sourceFolder;
// Source files read so far, by their index in loaded.files.
std::unordered_map<int, std::vector<std::string>> sourceTexts;

// The cache is keyed by index into loaded.files, which a newly loaded set numbers afresh; text
// kept across that would belong to the wrong file.
void changed() {
  ++generation;
  sourceTexts.clear();
}

// An entry with only a comment counts as no symbol, so a user's bare comment does not hide the
// name a file gives.
const Symbol* find(const SymbolSet& set, SymbolPlace place) {
  auto found = set.symbols.find(place);
  return found == set.symbols.end() || found->second.name.empty() ? nullptr : &found->second;
}

// A sized symbol that starts before the place and reaches over it.
std::string insideName(const SymbolSet& set, SymbolPlace place) {
  auto after = set.symbols.upper_bound(place);
  if (after == set.symbols.begin()) return "";
  const auto& [start, symbol] = *std::prev(after);
  // CPU places sort before PRG ones, so the entry before the first PRG symbol may be a CPU one;
  // the inPrg test rejects it. A 4-byte symbol "buf" at $0300 gives "buf+2" for $0302 and nothing
  // for $0304.
  if (start.inPrg != place.inPrg || symbol.name.empty() || place.at - start.at >= symbol.size)
    return "";
  return symbol.name + "+" + std::to_string(place.at - start.at);
}

// Larger than any source file of a cartridge's program.
constexpr uint64_t mostSourceBytes = 64u << 20;

// The file's lines; false when it is no regular file that reads.
bool readLines(const std::string& path, std::vector<std::string>& lines) {
  std::string text, problem;
  if (!readRegularFile(path, mostSourceBytes, text, problem)) return false;
  std::istringstream in(text);
  for (std::string line; lines.size() < 1000000 && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return true;
}

// The file as named, else its name in the symbol file's folder.
const std::vector<std::string>& sourceText(int file) {
  auto known = sourceTexts.find(file);
  if (known != sourceTexts.end()) return known->second;
  const std::filesystem::path named = loaded.files[static_cast<size_t>(file)];
  std::vector<std::string> lines;
  if (!readLines(named.string(), lines) && !sourceFolder.empty())
    readLines((std::filesystem::path(sourceFolder) / named.filename()).string(), lines);
  // A file that could not be read is stored as no lines, so later lookups do not go to the disk
  // again until the cache is cleared.
  return sourceTexts[file] = std::move(lines);
}

// The cast is needed because isalpha is undefined for negative values, which a plain char above
// 0x7F can have.
bool nameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '.';
}

}  // namespace

SymbolPlace placeOf(uint16_t address) {
  if (std::optional<uint32_t> position = prgPositionOf(address)) return {true, *position};
  // Folds the mirrors of the 2 KB internal RAM: $0801 and $1001 both become $0001.
  if (address < 0x2000) address &= 0x07FF;
  return {false, address};
}

void setFileSymbols(SymbolSet set) {
  loaded = std::move(set);
  changed();
}

void addFileSymbols(const SymbolSet& set) {
  const int firstFile = static_cast<int>(loaded.files.size());
  loaded.files.insert(loaded.files.end(), set.files.begin(), set.files.end());
  // A later file's symbol replaces an earlier one at the same place, while for source lines the
  // emplace below keeps the earlier one.
  for (const auto& [place, symbol] : set.symbols) loaded.symbols[place] = symbol;
  for (auto [place, source] : set.lines) {
    // File indexes count within their own set: with 3 files already loaded, file 0 of the added
    // set becomes 3.
    source.file += firstFile;
    loaded.lines.emplace(place, source);
  }
  loaded.badLines += set.badLines;
  changed();
}

const SymbolSet& fileSymbols() { return loaded; }
const SymbolSet& userSymbols() { return user; }

void setUserSymbols(SymbolSet set) {
  user = std::move(set);
  changed();
}

void setUserLabel(uint16_t address, const std::string& name, const std::string& comment) {
  const SymbolPlace place = placeOf(address);
  if (name.empty() && comment.empty())
    user.symbols.erase(place);
  else
    user.symbols[place] = Symbol{name, comment, address, 1};
  changed();
}

// The generation goes on counting instead of returning to 0, so a view that remembers an old value
// still sees a change.
void forgetSymbols() {
  loaded = SymbolSet{};
  user = SymbolSet{};
  sourceFolder.clear();
  changed();
}

uint32_t symbolsGeneration() { return generation; }

// The pointer leads into one of the sets, so it must not be kept across a change of symbols.
const Symbol* symbolAt(uint16_t address) {
  const SymbolPlace place = placeOf(address);
  if (const Symbol* own = find(user, place)) return own;
  return find(loaded, place);
}

std::string operandName(uint16_t address) {
  if (const Symbol* symbol = symbolAt(address)) return symbol->name;
  const SymbolPlace place = placeOf(address);
  // Reached only when neither set names the exact place, so a file's label at the address wins
  // over the inside of a user's sized symbol.
  for (const SymbolSet* set : {&user, &loaded})
    if (std::string inside = insideName(*set, place); !inside.empty()) return inside;
  return registerName(address);
}

const char* registerName(uint16_t address) {
  static const char* const ppu[] = {"PPUCTRL", "PPUMASK",   "PPUSTATUS", "OAMADDR",
                                    "OAMDATA", "PPUSCROLL", "PPUADDR",   "PPUDATA"};
  static const char* const apu[] = {"SQ1_VOL",   "SQ1_SWEEP", "SQ1_LO",    "SQ1_HI",     "SQ2_VOL",
                                    "SQ2_SWEEP", "SQ2_LO",    "SQ2_HI",    "TRI_LINEAR", "",
                                    "TRI_LO",    "TRI_HI",    "NOISE_VOL", "",           "NOISE_LO",
                                    "NOISE_HI",  "DMC_FREQ",  "DMC_RAW",   "DMC_START",  "DMC_LEN",
                                    "OAMDMA",    "SND_CHN",   "JOY1",      "JOY2"};
  if (address >= 0x2000 && address <= 0x2007) return ppu[address - 0x2000];
  if (address >= 0x4000 && address <= 0x4017) return apu[address - 0x4000];
  return "";
}

std::optional<uint16_t> addressOfSymbol(std::string_view name) {
  for (const SymbolSet* set : {&user, &loaded}) {
    // Goes in place order, so of several equal names in one set a CPU address is found before a
    // PRG position.
    for (const auto& [place, symbol] : set->symbols) {
      if (symbol.name != name) continue;
      if (!place.inPrg) return static_cast<uint16_t>(place.at);
      // The 2 KB page at which the byte is mapped now, if any.
      for (uint32_t page = 0x8000; page < 0x10000; page += 0x800) {
        const std::optional<uint32_t> base = prgPositionOf(static_cast<uint16_t>(page));
        // A byte at PRG position 0x4123, with the page at $8000 showing 0x4000 on, gives $8123. If
        // it is mapped twice, the lowest page wins.
        if (base && place.at >= *base && place.at - *base < 0x800)
          return static_cast<uint16_t>(page + (place.at - *base));
      }
      return symbol.address;
    }
  }
  return std::nullopt;
}

std::optional<SourceText> sourceAt(uint16_t address) {
  auto found = loaded.lines.find(placeOf(address));
  if (found == loaded.lines.end()) return std::nullopt;
  const SourcePlace& source = found->second;
  const std::string& file = loaded.files[static_cast<size_t>(source.file)];
  SourceText text;
  text.where = std::filesystem::path(file).filename().string() + ":" + std::to_string(source.line);
  const std::vector<std::string>& lines = sourceText(source.file);
  if (source.line >= 1 && static_cast<size_t>(source.line) <= lines.size())
    text.text = lines[static_cast<size_t>(source.line - 1)];
  return text;
}

void setSourceFolder(const std::string& folder) {
  sourceFolder = folder;
  // Files that failed to read are cached as empty and must be tried again in the new folder.
  sourceTexts.clear();
}

bool validSymbolName(std::string_view name) {
  if (name.empty() || !nameStart(name[0])) return false;
  for (char c : name)
    if (!nameStart(c) && !std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
