// Arbitrary bytes as a .pal file: read, then the colour table built from it
// in all three desktop forms.
#include <cstdint>
#include <string>
#include <vector>

#include "ppu/colour_table.h"
#include "ppu/palette_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint32_t> colours;
  std::string error;
  if (!parsePalette(std::vector<uint8_t>(data, data + size), colours, error)) return 0;
  for (int form = 0; form < 3; ++form) {
    discardColourTable();
    if (form == 0)
      buildColourTable32();
    else
      buildColourTable16(form == 1);
    useTableColours(colours);
    for (uint32_t colour : colours)
      if (colour > 0xFFFFFF) __builtin_trap();
  }
  useTableColours({});
  return 0;
}
