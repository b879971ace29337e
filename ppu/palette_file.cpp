/*
 * Turns a file's bytes into 32-bit colours, hands them to the colour table and records the path.
 * Both choosing functions go through useFile, which reads, parses and then applies, so a refused
 * file changes neither table nor paths. The chosen path and the one in force are kept apart, so an
 * image's palette can take over without losing the choice.
 */
#include "ppu/palette_file.h"

#include "core/front_end.h"
#include "core/input_file.h"
#include "ppu/colour_table.h"

namespace {

constexpr size_t smallPaletteBytes = 64 * 3;
constexpr size_t fullPaletteBytes = 512 * 3;

struct Palettes {
  std::string user;  // "" the built-in colours
  std::string inUse;
};

Palettes palettes;

bool useFile(const std::string& path) {
  std::vector<uint32_t> colours;
  std::string error;
  if (!path.empty() && !readPaletteFile(path, colours, error)) {
    reportError("The palette \"" + path + "\" is not used: " + error);
    return false;
  }
  useTableColours(colours);
  palettes.inUse = path;
  return true;
}

}  // namespace

bool parsePalette(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& colours,
                  std::string& error) {
  if (bytes.size() != smallPaletteBytes && bytes.size() != fullPaletteBytes) {
    error = "it holds " + std::to_string(bytes.size()) +
            " bytes; a palette holds 192 (64 colours) or 1536 (512 colours)";
    return false;
  }
  colours.clear();
  // The size check above makes the length a multiple of three, so i + 2 stays in range; bytes 12
  // 34 56 (hex) become 0x123456.
  for (size_t i = 0; i < bytes.size(); i += 3)
    colours.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
  return true;
}

bool readPaletteFile(const std::string& path, std::vector<uint32_t>& colours, std::string& error) {
  InputFile file(path);
  if (!file) {
    error = file.problem();
    return false;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (file.size() > fullPaletteBytes) {
    error = "it holds " + std::to_string(file.size()) +
            " bytes; a palette holds 192 (64 colours) or 1536 (512 colours)";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(file.size()));
  // An empty file skips the read and is refused by parsePalette.
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    error = "it could not be read to its end";
    return false;
  }
  return parsePalette(bytes, colours, error);
}

// The choice is in force at once, over the image's own palette too, until
// the next load.
bool chooseUserPalette(const std::string& path) {
  if (!useFile(path)) return false;
  palettes.user = path;
  return true;
}

const std::string& userPalette() { return palettes.user; }

void usePaletteBesideImage(const std::string& path) {
  if (InputFile(path) && useFile(path)) return;
  // If the chosen file no longer loads, the built-in colours step in, but the choice stays
  // recorded and is tried again at the next load.
  if (palettes.inUse != palettes.user && !useFile(palettes.user)) useFile("");
}

const std::string& paletteInUse() { return palettes.inUse; }

void resetPalettes() {
  palettes = Palettes{};
  useTableColours({});
}
