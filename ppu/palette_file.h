// Palette files (.pal): 64 colours, or all 512 with every emphasis, as RGB
// byte triples. The picture, the viewers and screenshots all draw with the
// palette in use: the image's own NAME.pal beside it, else the one the user
// chose, else the built-in colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 192 bytes give 64 colours, 1536 bytes 512; false with `error` set otherwise.
bool parsePalette(const std::vector<uint8_t>& bytes, std::vector<uint32_t>& colours,
                  std::string& error);
bool readPaletteFile(const std::string& path, std::vector<uint32_t>& colours, std::string& error);

// The user's palette: a .pal file, or "" for the built-in colours. A file
// that cannot be used is refused with a message, keeping the one before.
bool chooseUserPalette(const std::string& path);
const std::string& userPalette();
// At every load: the palette beside the image, when there is one, wins.
void usePaletteBesideImage(const std::string& path);
// The file whose colours are in use, or "" for the built-in ones.
const std::string& paletteInUse();
void resetPalettes();
