// The PRG and CHR ROM that actually exist in memory, as opposed to what the
// header (or the Image Information window) claims, and parking the page
// tables on safe memory while the image blocks are replaced.
#pragma once

#include <cstddef>

// Bytes of the data area behind imageInfo.prgRom / chrRom; 0 when there is none.
size_t prgRomBytes();
size_t chrRomBytes();

// Points every CPU window and PPU pattern page that may show PRG or CHR ROM at
// memory that outlives the image blocks, so nothing refers to released blocks.
void detachImageMemory();
