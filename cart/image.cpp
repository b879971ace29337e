#include "cart/image.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cart/board_extension.h"
#include "cart/cheats.h"
#include "cart/image_memory.h"
#include "cart/image_path.h"
#include "cart/image_source.h"
#include "cart/mapper_plugin.h"
#include "core/breakpoint_file.h"
#include "core/bus.h"
#include "core/front_end.h"
#include "core/image_symbols.h"
#include "core/input_file.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "core/output_file.h"
#include "core/tv_system.h"
#include "nsf/music_image.h"
#include "nsf/music_player.h"
#include "ppu/palette_file.h"

ImageInfo imageInfo;

namespace {

constexpr uint32_t headerBytes = 16;
constexpr uint32_t trainerBytes = 512;
// The work RAM the "8k wram" block shows unless the header declares more.
constexpr uint32_t defaultWorkRamShown = 8192;
// A footer is shown as text; more than this is garbage that is not worth keeping.
constexpr long maxFooterBytes = 65536;

// The PRG block that holds the data of the file whose header imageInfo shows.
// Forgotten whenever a header replaces imageInfo's values, so "Save Rom" never
// writes one image's data under another image's name.
const uint8_t* placedPrgRom = nullptr;

bool imagePlaced() { return placedPrgRom && placedPrgRom == imageInfo.prgRom; }

uint32_t dataOffset() { return headerBytes + (imageInfo.trainerBit ? trainerBytes : 0); }

bool isPowerOfTwo(unsigned value) { return value != 0 && (value & (value - 1)) == 0; }

unsigned largestPowerOfTwoNotAbove(unsigned value) {
  unsigned power = 1;
  while (power * 2 <= value) power *= 2;
  return power;
}

unsigned smallestPowerOfTwoNotBelow(unsigned value) {
  unsigned power = 1;
  while (power < value) power *= 2;
  return power;
}

uint16_t chrMaskFor(uint16_t chrBanks) {
  if (chrBanks <= 1) return static_cast<uint16_t>(chrBanks * 8 - 1);
  return static_cast<uint16_t>(smallestPowerOfTwoNotBelow(chrBanks) * 8 - 1);
}

// Whole banks of `unit` bytes holding `bytes` (an NES 2.0 size may end inside one).
uint16_t banksOf(uint32_t bytes, uint32_t unit) {
  return static_cast<uint16_t>(std::min<uint64_t>((uint64_t{bytes} + unit - 1) / unit, 0xFFFF));
}

uint32_t crcOf(const uint8_t* bytes, size_t count) {
  return static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(count)));
}

// The whole file, or its end when it holds less than asked; the rest stays 0.
void readInto(std::FILE* file, uint8_t* destination, size_t bytes) {
  if (!destination || bytes == 0) return;
  size_t got = std::fread(destination, 1, bytes, file);
  if (got < bytes) std::memset(destination + got, 0, bytes - got);
}

void readFooter(std::FILE* file) {
  imageInfo.footerText.reset();
  long start = static_cast<long>(dataOffset()) + static_cast<long>(imageInfo.dataSize);
  if (std::fseek(file, 0, SEEK_END) != 0) return;
  long end = std::ftell(file);
  if (end <= start) return;
  long length = std::min(end - start, maxFooterBytes);
  if (std::fseek(file, start, SEEK_SET) != 0) return;
  auto footer = std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(length) + 1, 0);
  size_t got = std::fread(footer->data(), 1, static_cast<size_t>(length), file);
  footer->resize(got + 1);
  footer->back() = 0;
  imageInfo.footerText = std::move(footer);
}

// What stays when a load fails after the previous image's blocks were given up.
void abandonImage() {
  detachImageMemory();
  placedPrgRom = nullptr;
  machine.imageLoaded = false;
  machine.running = false;
}

// The header "Save Rom" writes: the image values, and an NES 2.0 header's
// own fields as they were read.
void buildHeader(uint8_t (&header)[16]) {
  const Nes2Fields& nes2 = imageInfo.nes2;
  std::memset(header, 0, sizeof header);
  if (nes2.present) std::memcpy(header, nes2.raw, sizeof header);
  header[0] = 'N';
  header[1] = 'E';
  header[2] = 'S';
  header[3] = 0x1A;
  if (!nes2.present) {
    header[4] = static_cast<uint8_t>(imageInfo.prgBanks);
    header[5] = static_cast<uint8_t>(imageInfo.chrBanks);
  }
  header[6] = static_cast<uint8_t>(
      (imageInfo.fourScreenBit ? 8 : 0) | (imageInfo.batteryBit ? 2 : 0) |
      (imageInfo.mirroringBit ? 1 : 0) | ((imageInfo.mapperNumber & 0x0F) << 4));
  header[7] = static_cast<uint8_t>((imageInfo.mapperNumber & 0xF0) | (header[7] & 0x0F));
}

// CHR RAM as large as the header asks (16 KB at least, as at start-up; for
// an iNES 1 image, as the board carries), and the work RAM's declared size
// as large as its PRG RAM.
bool sizeCartridgeRam() {
  const Nes2Fields& nes2 = imageInfo.nes2;
  const uint32_t declared =
      nes2.present ? nes2.chrRamBytes + nes2.chrNvramBytes : boardChrRamBytes();
  const uint32_t chrRam = std::clamp(declared, chrRamSize, largestChrRamSize);
  // The page tables are parked on the new block right after (or, when it
  // cannot be made, by the failed load).
  if (chrRam != memoryAreas.chrRamBytes && createChrRamBlock(chrRam) != 0) return false;
  const uint32_t workRam =
      std::clamp(nes2.prgRamBytes + nes2.prgNvramBytes, uint32_t{defaultWorkRamShown}, workRamSize);
  setDeclaredSize(blockWram, workRam);
  return true;
}

// The TV system an NES 2.0 header's timing byte asks for, or -1 (iNES 1, or
// an image made for every region, which the file name decides).
int regionFromHeader() {
  if (!imageInfo.nes2.present) return -1;
  switch (imageInfo.nes2.timing) {
    case nes2Ntsc:
      return tvNtsc;
    case nes2MultiRegion:
      return -1;
    default:
      return tvPal;
  }
}

std::string unreadableImageMessage(const std::string& problem) {
  if (!imagePath[0]) return "No image file was given";
  return "Could not load the image \"" + std::string(imagePath) + "\": " + problem;
}

// The file a rewrite replaces: the target of a link rather than the link itself.
std::string rewriteTarget(const char* path) {
  char resolved[PATH_MAX];
  if (realpath(path, resolved)) return resolved;
  return path;
}

}  // namespace

uint32_t readImageHeader(uint8_t header[16], std::string* problem) {
  std::memset(header, 0, headerBytes);
  ImageFile file(imagePath);
  std::string why = file.problem();
  uint32_t length = 0;
  if (file && file.size() == 0) {
    why = "the file is empty";
  } else if (file) {
    // Anything near 4 GB is garbage behind the data either way.
    length = file.size() > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(file.size());
    // Bytes the file does not have stay 0.
    [[maybe_unused]] size_t got = std::fread(header, 1, headerBytes, file.get());
  }
  if (problem) *problem = why;
  return length;
}

int checkHeader(const uint8_t header[16], uint32_t& size) {
  bool magic = header[0] == 'N' && header[1] == 'E' && (header[2] == 'S' || header[2] == 'Z') &&
               header[3] == 0x1A;
  if (!magic) return 2;

  placedPrgRom = nullptr;
  const Nes2Fields nes2 = readNes2Fields(header);
  imageInfo.nes2 = nes2;
  imageInfo.mirroringBit = header[6] & 0x01;
  imageInfo.batteryBit = header[6] & 0x02;
  imageInfo.trainerBit = header[6] & 0x04;
  imageInfo.fourScreenBit = header[6] & 0x08;
  imageInfo.mapperNumber =
      static_cast<uint16_t>(nes2.mapperHigh << 8 | (header[7] & 0xF0) | (header[6] >> 4));
  imageInfo.prgBytes = nes2.present ? nes2.prgRomBytes : uint32_t{header[4]} * 16384;
  imageInfo.chrBytes = nes2.present ? nes2.chrRomBytes : uint32_t{header[5]} * 8192;
  imageInfo.prgBanks = banksOf(imageInfo.prgBytes, 16384);
  imageInfo.chrBanks = banksOf(imageInfo.chrBytes, 8192);
  imageInfo.footerText.reset();
  imageInfo.hasExtraData = false;

  // The byte counts go out for every code, so that an image loaded after a
  // question still knows how much of its file is data.
  int64_t expected = int64_t{imageInfo.prgBytes} + imageInfo.chrBytes;
  int64_t rest = int64_t{size} - expected - headerBytes;
  size = static_cast<uint32_t>(std::min<int64_t>(expected, UINT32_MAX));
  imageInfo.extraBytes = static_cast<uint16_t>(rest);

  if (imageInfo.prgBanks == 0) return 3;
  imageInfo.prgMask = static_cast<uint16_t>(largestPowerOfTwoNotAbove(imageInfo.prgBanks) * 16 - 1);
  imageInfo.chrMask = chrMaskFor(imageInfo.chrBanks);
  if (nes2.consoleType == nes2VsSystem) return 10;
  if (nes2.consoleType == nes2PlayChoice) return 11;
  int64_t d = rest - (imageInfo.trainerBit ? trainerBytes : 0);
  // An NES 2.0 header can declare gigabytes: a file without them is refused
  // before anything is made for them.
  if (nes2.present && d < 0) return d == -512 && imageInfo.trainerBit ? 7 : 9;
  if (!isPowerOfTwo(imageInfo.prgBanks)) return 4;

  int code;
  if (d == 0 || (d > 0 && nes2.miscRoms != 0)) {
    // What follows an NES 2.0 image that declares miscellaneous ROMs is theirs.
    code = 0;
  } else if (d > 0) {
    imageInfo.hasExtraData = true;
    code = (d == 127 || d == 128) ? 5 : 6;
  } else if (d == -512) {
    code = imageInfo.trainerBit ? 7 : 8;
  } else {
    code = 9;
  }
  // Bytes 8-15 of an NES 2.0 header are fields, not damage.
  if (nes2.present) return code;
  if (header[15] == '!') code |= 0x20;
  for (int i = 8; i < 16; ++i) {
    if (header[i] != 0) {
      code |= 0x40;
      break;
    }
  }
  return code;
}

int askHeaderQuestions(int code) {
  imageInfo.cleanHeader = false;
  const char* cleaningQuestion = nullptr;
  if (code & 0x20) {
    // The high nibble came from the bytes the dump tool damaged.
    imageInfo.mapperNumber &= 0x0F;
    cleaningQuestion =
        "Tapegrub! rom. Do you want to clean the header (along with other extra/bad data) ? "
        "Tapegrub usually have bad headers, may need to change header info";
  } else if (code & 0x40) {
    cleaningQuestion =
        "Junk in the header (byte 8-F are not zeros), do you want to clean the header?";
  }
  if (cleaningQuestion && showBox(cleaningQuestion, BoxKind::yesNo) == BoxResult::yes) {
    imageInfo.cleanHeader = true;
    return 0;
  }

  switch (code & 0x9F) {
    case 0:
      return 0;
    case 2:
      showBox("Invalid Header");
      return 2;
    case 3:
      showBox("No Prg Rom");
      return 3;
    case 4:
      return showBox("PrgRom is not a multiple of 2, do you want to continue", BoxKind::yesNo) ==
                     BoxResult::yes
                 ? 0
                 : 4;
    case 5:
    case 6: {
      const char* question = (code & 0x9F) == 5
                                 ? "Remove Footer? (and other junk data)"
                                 : "Garbage at end of rom?, Do you want to remove it?";
      if (showBox(question, BoxKind::yesNo) == BoxResult::yes) imageInfo.cleanHeader = true;
      return 0;
    }
    case 7:
      showBox(
          "Missing 512 bytes which is the size of a trainer. Try clearing the trainer bit and "
          "reloading the image");
      return 7;
    case 8:
    case 9:
      showBox("Missing Data");
      return 9;
    case 10:
    case 11:
      showBox("This image is made for the " + consoleName(static_cast<uint8_t>(code - 9)) +
              " arcade board, which cannot be run here");
      return code;
    default:
      showBox("Unknown Return value from checkHeader()");
      return -1;
  }
}

bool placeImage(uint32_t size) {
  releaseBoardBlocks();
  if (!sizeCartridgeRam()) return false;
  // The blocks below replace the ones the page tables may still show.
  detachImageMemory();
  placedPrgRom = nullptr;
  const uint32_t prgBytes = imageInfo.prgBytes;
  const uint32_t chrBytes = imageInfo.chrBytes;
  if (createImageBlocks(prgBytes, chrBytes) != 0) return false;
  imageInfo.dataSize = size;

  ImageFile file(imagePath);
  if (!file) {
    reportError("Error loading file");
    return false;
  }
  const size_t prgRead = std::min<size_t>(prgBytes, prgRomBytes());
  const size_t chrRead = std::min<size_t>(chrBytes, chrRomBytes());
  if (std::fseek(file.get(), dataOffset(), SEEK_SET) == 0) {
    readInto(file.get(), imageInfo.prgRom, prgRead);
    readInto(file.get(), imageInfo.chrRom, chrRead);
  }
  imageInfo.prgRomCrc = crcOf(imageInfo.prgRom, imageInfo.prgRom ? prgRead : 0);
  imageInfo.chrRomCrc = crcOf(imageInfo.chrRom, imageInfo.chrRom ? chrRead : 0);
  if (imageInfo.hasExtraData) readFooter(file.get());
  placedPrgRom = imageInfo.prgRom;
  if (int mode = regionFromPath(imagePath); mode >= 0) selectMode(mode);
  if (int mode = regionFromHeader(); mode >= 0) selectMode(mode);
  return true;
}

bool cleanAndReload() {
  if (!imageInfo.cleanHeader) return false;
  // An image from an archive or a patch is cleaned where it lives: in memory.
  if (imageInMemory()) {
    if (imagePlaced()) replaceImageBytes(cleanImageBytes());
  } else {
    saveImage();
  }
  loadImage();
  return true;
}

namespace {

// The path of the image whose board is running.
std::string loadedImagePath;

// The running board shuts down (saving its battery RAM) while its own path,
// header and work RAM are still in place, before the new image replaces them.
void retireLoadedBoard() {
  if (!mapperPlugin.instance) return;
  std::string requested = imagePath;
  setImagePath(loadedImagePath);
  shutdownMapperInstance();
  setImagePath(requested);
}

}  // namespace

LoadResult loadImage() {
  machine.imageLoaded = false;
  retireLoadedBoard();
  // The last image's Game Genie codes have no business with this one's banks.
  setCheats({});
  if (!prepareImageSource()) return loadFailed;
  uint8_t header[16];
  std::string problem;
  uint32_t length = readImageHeader(header, &problem);
  if (length == 0) {
    reportError(unreadableImageMessage(problem));
    return loadFailed;
  }
  if (isMusicImage(header, imagePath)) {
    const MusicPlacement placed = placeMusicImage();
    if (placed == MusicPlacement::refused) return loadRefused;
    if (placed == MusicPlacement::failed) {
      abandonImage();
      return loadFailed;
    }
  } else {
    leaveMusic();
    int code = checkHeader(header, length);
    if (askHeaderQuestions(code) != 0) return loadRefused;
    if (!placeImage(length)) {
      abandonImage();
      return loadFailed;
    }
    if (cleanAndReload()) return loadRewritten;
  }
  machine.imageLoaded = true;
  loadedImagePath = imagePath;
  usePaletteBesideImage(besideImage(imagePath, "pal"));
  loadImageCheats();
  hardReset();
  // Conditions may name labels.
  loadImageSymbols();
  loadImageBreakpoints();
  return loadDone;
}

std::vector<uint8_t> cleanImageBytes() {
  uint8_t header[16];
  buildHeader(header);
  std::vector<uint8_t> bytes(header, header + sizeof header);
  const uint32_t prgBytes = imageInfo.prgBytes;
  const uint32_t chrBytes = imageInfo.chrBytes;
  if (imagePlaced() && prgRomBytes() >= prgBytes && chrRomBytes() >= chrBytes) {
    bytes.insert(bytes.end(), imageInfo.prgRom, imageInfo.prgRom + prgBytes);
    if (chrBytes != 0) bytes.insert(bytes.end(), imageInfo.chrRom, imageInfo.chrRom + chrBytes);
  }
  return bytes;
}

bool saveImageAs(const std::string& path) {
  if (!imagePlaced() || prgRomBytes() < imageInfo.prgBytes || chrRomBytes() < imageInfo.chrBytes) {
    reportError("No image to save");
    return false;
  }
  std::string target = rewriteTarget(path.c_str());
  // A file the user made read-only stays as it is, as an in-place write would.
  if (path.empty() || (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0)) {
    reportError("Could not write to file");
    return false;
  }
  OutputFile out(target);
  const std::vector<uint8_t> bytes = cleanImageBytes();
  if (!out.isOpen() || !out.write(bytes.data(), bytes.size()) || !out.commit()) {
    reportError("Could not write to file");
    return false;
  }
  return true;
}

namespace {

// Before an image's file is rewritten in place, its previous bytes are kept
// in NAME.nes.bak beside it (one copy, replaced the next time), so that no
// rewrite loses what the header did not describe. False, reported, when no
// copy could be kept; the file is then not rewritten.
bool keepPreviousImage(const std::string& target) {
  const InputFile previous(target);
  // Nothing there to lose (the rewrite reports what else is wrong).
  if (target.empty() || previous.missing()) return true;
  const std::string copyPath = target + ".bak";
  std::vector<uint8_t> bytes(static_cast<size_t>(previous.size()));
  std::string problem = previous.problem();
  if (previous && std::fread(bytes.data(), 1, bytes.size(), previous.get()) != bytes.size())
    problem = "it could not be read";
  if (problem.empty()) {
    OutputFile copy(copyPath);
    if (copy.write(bytes.data(), bytes.size()) && copy.commit()) return true;
    problem = copy.problem();
  }
  reportError("Could not keep the image's previous file as " + copyPath + ": " + problem +
              ". The image is not rewritten.");
  return false;
}

}  // namespace

void saveImage() {
  // The file of an image from an archive or a patch is not the image: it is
  // never written over.
  if (imageInMemory()) {
    reportError(
        "The image comes from an archive or is patched: Save Rom writes it under a new name");
    return;
  }
  if (!keepPreviousImage(rewriteTarget(imagePath)) || !saveImageAs(imagePath)) return;
  imageInfo.footerText.reset();
  imageInfo.hasExtraData = false;
  imageInfo.extraBytes = 0;
}

int regionFromPath(const char* path) {
  int mode = -1;
  const char* cursor = path;
  while (const char* open = std::strchr(cursor, '(')) {
    const char* close = std::strchr(open + 1, ')');
    if (!close) {
      cursor = open + 1;
      continue;
    }
    for (const char* c = open + 1; c < close; ++c) {
      if (std::strchr("JUju", *c)) {
        mode = tvNtsc;
        break;
      }
      if (*c == 'E' || *c == 'e') {
        mode = tvPal;
        break;
      }
    }
    cursor = close + 1;
  }
  return mode;
}
