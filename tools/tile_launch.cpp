#include "tools/tile_launch.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "cart/image.h"
#include "cart/image_memory.h"
#include "core/machine_interface.h"
#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "tools/companion_link.h"

namespace {

constexpr int okButton = 1;
constexpr int cancelButton = 2;
constexpr uint32_t unitBytes = 1024;
constexpr uint32_t tilesPerUnit = unitBytes / 16;

// The pattern memory the PPU shows at $0000, as the window hands it over.
struct PatternMemory {
  bool rom = false;
  int blockIndex = blockChrRam;
  uint32_t kilobytes = 0;
  uint8_t* data = nullptr;       // the block's data area
  uint32_t dataBytes = 0;        // its size as the descriptor declares it
  uint8_t* tileField = nullptr;  // the descriptor's tile count, offset, palette mode
};

// CHR ROM is mapped at $0000 when writes there go nowhere.
PatternMemory shownPatternMemory() {
  PatternMemory memory;
  if (ppuWritesDropped(0x0000)) {
    const auto romBytes = static_cast<uint32_t>(chrRomBytes());
    memory.rom = true;
    memory.blockIndex = blockChrRom;
    memory.kilobytes = std::min<uint32_t>(imageInfo.chrBanks * 8u, romBytes / unitBytes);
    memory.data = imageInfo.chrRom;
    memory.dataBytes = romBytes;
    memory.tileField = memoryAreas.chrRomTileField;
  } else if (memoryAreas.chrRam) {
    memory.kilobytes = memoryAreas.chrRamBytes / unitBytes;
    memory.data = memoryAreas.chrRam;
    memory.dataBytes = memoryAreas.chrRamBytes;
    memory.tileField = memoryAreas.chrRamTileField;
  }
  return memory;
}

void fillRange(Dialog& dialog) {
  const uint32_t kilobytes = shownPatternMemory().kilobytes;
  dialog.setCaption("Chr size is " + std::to_string(kilobytes) + " K");
  dialog.setText(tileStartEdit, "0");
  dialog.setText(tileLastEdit, std::to_string(static_cast<int>(kilobytes) - 1));
}

// The number in a field as "%d" reads it; nothing when it holds none.
std::optional<long long> unitIn(const Dialog& dialog, int id) {
  const std::string text = dialog.text(id).substr(0, 50);
  char* end = nullptr;
  long long number = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return std::nullopt;
  return number;
}

void say(Dialog& dialog, const std::string& text) {
  platform().messageBox(dialog.handle(), text, "Orvandine", BoxKind::ok);
}

void putLittle(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Tile count, tile-data offset (counted from the byte after the offset field)
// and palette mode, with the palette behind the data when it is wanted.
void describeRange(const PatternMemory& memory, uint32_t first, uint32_t last, bool palette) {
  // The count field holds 16 bits; a longer range shows its first 65535 tiles.
  const uint32_t tiles = std::min<uint32_t>((last - first + 1) * tilesPerUnit, 0xFFFF);
  const uint8_t* afterOffsetField = memory.tileField + 6;
  const auto offset = static_cast<uint32_t>(memory.data + first * unitBytes - afterOffsetField);
  putLittle(memory.tileField, tiles, 2);
  putLittle(memory.tileField + 2, offset, 4);
  memory.tileField[6] = palette ? 2 : 0;
  if (!palette) return;
  for (uint32_t i = 0; i < memoryAreaSize(MemoryArea::paletteRam); ++i)
    memory.data[memory.dataBytes + i] = peekMemory(MemoryArea::paletteRam, i);
}

void launch(Dialog& dialog) {
  const PatternMemory memory = shownPatternMemory();
  const std::string memoryName = memory.rom ? "chrrom" : "chrram";
  // Units are compared unsigned, so a negative one is out of range too.
  auto inRange = [&](long long unit) { return unit >= 0 && unit < memory.kilobytes; };
  std::optional<long long> first = unitIn(dialog, tileStartEdit);
  if (!first) return say(dialog, "Set the starting K");
  if (!inRange(*first)) return say(dialog, "Starting size is greater then " + memoryName + " size");
  std::optional<long long> last = unitIn(dialog, tileLastEdit);
  if (!last) return say(dialog, "Set the ending K");
  if (!inRange(*last)) return say(dialog, "Lask size is greater then " + memoryName + " size");
  if (*last < *first) return say(dialog, "The ending K must not be below the starting K");
  describeRange(memory, static_cast<uint32_t>(*first), static_cast<uint32_t>(*last),
                dialog.checked(tilePaletteCheck));
  openBlockInSuite(memoryBlocks[memory.blockIndex].name);
  dialog.hide();
}

}  // namespace

DialogTemplate tileLaunchTemplate() {
  using enum ControlKind;
  DialogTemplate result;
  result.number = 126;
  result.caption = "Tile Launch";
  result.width = 170;
  result.height = 58;
  result.controls = {
      {-1, label, "Start At (per K)", 7, 9, 62, 8},
      {tileStartEdit, edit, "", 72, 7, 36, 12},
      {-2, label, "Size of (per K)", 7, 25, 62, 8},
      {tileLastEdit, edit, "", 72, 23, 36, 12},
      {tilePaletteCheck, checkBox, "Use Current Palette", 7, 42, 90, 10},
      {okButton, defaultButton, "OK", 118, 7, 45, 14},
      {cancelButton, button, "Cancel", 118, 24, 45, 14},
  };
  return result;
}

void tileLaunchProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::created:
      dialog.setChecked(tilePaletteCheck, true);
      break;
    case DialogEventKind::shown:
    case DialogEventKind::setFocus:
      fillRange(dialog);
      break;
    case DialogEventKind::command:
      if (event.control == okButton) launch(dialog);
      if (event.control == cancelButton) dialog.hide();
      break;
    case DialogEventKind::close:
      dialog.hide();
      break;
    default:
      break;
  }
}
