// Any bytes as a symbol file of each kind: reading never fails or runs away,
// every name it keeps is one the expressions accept, and the label list
// written from what was read reads back without a bad line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/symbol_files.h"

namespace {

void check(const SymbolSet& set) {
  for (const auto& [place, symbol] : set.symbols) {
    if (!symbol.name.empty() && !validSymbolName(symbol.name)) std::abort();
    if (symbol.size == 0 || (!place.inPrg && place.at > 0xFFFF)) std::abort();
  }
  for (const auto& [place, source] : set.lines)
    if (source.file < 0 || static_cast<size_t>(source.file) >= set.files.size()) std::abort();
}

// What the user's label file keeps reads back as it was.
void checkRoundTrip(const SymbolSet& set) {
  const SymbolSet again = parseLabelList(labelListText(set));
  if (again.badLines != 0 || again.symbols.size() != set.symbols.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check(parseDebugFile(text));
  check(parseBankLabels(text, 3));
  check(parseBankLabels(text, ramBank));
  const SymbolSet list = parseLabelList(text);
  check(list);
  checkRoundTrip(list);
  return 0;
}
