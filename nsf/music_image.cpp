/*
 * Loads a music file in the place of a cartridge. placeMusicImage reads and checks the whole file
 * before it releases anything of the current board, then describes the program as PRG ROM, creates
 * the memory, copies the program in and hands the MusicFile to the player. That hand-over comes
 * last because it moves the file away.
 */
#include "nsf/music_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cart/board_extension.h"
#include "cart/image.h"
#include "cart/image_memory.h"
#include "cart/image_path.h"
#include "cart/image_source.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "core/memory_blocks.h"
#include "core/tv_system.h"
#include "nsf/music_player.h"
#include "nsf/nsf_file.h"

namespace {

constexpr uint32_t bankBytes = 4096;

// The part after the last '/' or '#'; with neither, npos + 1 is 0 and the whole path comes back.
std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of("/#") + 1); }

// The header values of a cartridge whose PRG ROM is the program's banks
// (whole 16 KB, at least the eight or ten the first mapping shows) and
// which has CHR RAM.
void describeAsImage(const MusicFile& music) {
  const uint32_t shown = (music.chips & chipFds) && !music.bankSwitched ? 10 : 8;
  // Rounded up to whole groups of four 4 KB banks: 9 banks, or the ten of an FDS file, become 12,
  // which is three 16 KB banks.
  const uint32_t banks = (std::max(music.bankCount(), shown) + 3) / 4 * 4;
  imageInfo.prgBytes = banks * bankBytes;
  imageInfo.chrBytes = 0;
  imageInfo.prgBanks = static_cast<uint16_t>(banks / 4);
  imageInfo.chrBanks = 0;
  imageInfo.prgMask = 0xFFFF;
  imageInfo.chrMask = 0xFFFF;
  imageInfo.mirroringBit = 1;
  imageInfo.batteryBit = imageInfo.trainerBit = imageInfo.fourScreenBit = 0;
  imageInfo.sramSize = 0;  // no battery RAM to keep
  imageInfo.mapperNumber = 0;
  imageInfo.hasExtraData = false;
  imageInfo.extraBytes = 0;
  imageInfo.footerText.reset();
  imageInfo.nes2 = Nes2Fields{};
  imageInfo.dataSize = imageInfo.prgBytes;
}

void selectTvSystem(const MusicFile& music) {
  if (music.tv & musicDual) {
    // With no region in the path the mode stays as it is.
    if (const int mode = regionFromPath(imagePath); mode >= 0) selectMode(mode);
    return;
  }
  selectMode(music.tv & musicPal ? tvPal : tvNtsc);
}

}  // namespace

bool isMusicImage(const uint8_t (&start)[16], const std::string& path) {
  return isMusicFile(start, sizeof start) || hasMusicFileName(path);
}

MusicPlacement placeMusicImage() {
  std::vector<uint8_t> bytes;
  std::string problem;
  MusicFile music;
  if (!readPreparedImage(bytes, problem) ||
      !readMusicFile(bytes.data(), bytes.size(), music, problem)) {
    leaveMusic();
    showBox("Could not play the music file \"" + fileNameOf(imagePath) + "\": " + problem);
    return MusicPlacement::refused;
  }
  releaseBoardBlocks();
  detachImageMemory();
  describeAsImage(music);
  setDeclaredSize(blockWram, (music.chips & chipFds) ? 40960 : 8192);
  if (createImageBlocks(imageInfo.prgBytes, 0) != 0) {
    leaveMusic();
    return MusicPlacement::failed;
  }
  std::memset(imageInfo.prgRom, 0, prgRomBytes());
  // The padding puts the load address at its place within a bank. bankCount() includes it, so the
  // copy fits into prgBytes.
  std::memcpy(imageInfo.prgRom + music.padding(), music.program.data(), music.program.size());
  imageInfo.prgRomCrc =
      static_cast<uint32_t>(crc32(0, imageInfo.prgRom, static_cast<uInt>(imageInfo.prgBytes)));
  imageInfo.chrRomCrc = 0;
  selectTvSystem(music);
  startMusic(std::move(music));
  return MusicPlacement::placed;
}
