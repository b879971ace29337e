// A music file opened as an image is: the file read and checked, its program
// placed as the PRG ROM of the player's board, the TV system it asks for.
#pragma once

#include <cstdint>
#include <string>

// Whether the image at `path`, beginning with `start` (its first 16 bytes),
// is a music file: by its magic, or by its name (so that a damaged one is
// refused with the reason rather than as a broken cartridge image).
bool isMusicImage(const uint8_t (&start)[16], const std::string& path);

enum class MusicPlacement { placed, refused, failed };
// Places the music file at imagePath; a refusal has shown its reason, a
// failure (no memory for it) its own message.
MusicPlacement placeMusicImage();
