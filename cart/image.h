// iNES images: the header values, loading and checking, writing back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cart/nes2_header.h"

struct ImageInfo {
  // 16 KB and 8 KB units; an NES 2.0 header counts past 255 (and an odd
  // NES 2.0 size is rounded up here, its exact bytes are prgBytes / chrBytes).
  uint16_t prgBanks = 0;
  uint16_t chrBanks = 0;
  uint16_t prgMask = 0;
  uint16_t chrMask = 0;
  uint8_t mirroringBit = 0;
  uint8_t batteryBit = 0;
  uint8_t trainerBit = 0;
  uint8_t fourScreenBit = 0;
  uint16_t mapperNumber = 0;  // up to 4095 with an NES 2.0 header
  bool hasExtraData = false;
  uint16_t extraBytes = 0;
  std::unique_ptr<std::vector<uint8_t>> footerText;  // extra bytes and a terminating zero
  uint8_t* chrRom = nullptr;
  uint8_t* prgRom = nullptr;
  uint32_t dataSize = 0;
  uint32_t sramSize = 0;
  bool cleanHeader = false;
  // The PRG and CHR ROM bytes the header declares.
  uint32_t prgBytes = 0;
  uint32_t chrBytes = 0;
  Nes2Fields nes2;  // all zero for an iNES 1 header
  // CRC-32 of the ROM data as loaded; they tell the image's states from another's.
  uint32_t prgRomCrc = 0;
  uint32_t chrRomCrc = 0;
};

extern ImageInfo imageInfo;

// What loading the image at imagePath came to.
enum LoadResult : int {
  loadDone = 0,
  loadFailed = 1,     // unreadable, or its memory could not be made
  loadRefused = 2,    // the header check stopped it
  loadRewritten = 3,  // the header was cleaned and the image reloaded
};

LoadResult loadImage();
// The length of the file at imagePath, with its first 16 bytes in `header`
// (bytes the file lacks read as 0); 0 when there is nothing to read, and then
// `problem` says why.
uint32_t readImageHeader(uint8_t header[16], std::string* problem = nullptr);
int checkHeader(const uint8_t header[16], uint32_t& size);
int askHeaderQuestions(int code);
bool placeImage(uint32_t size);
bool cleanAndReload();
void saveImage();
// The loaded image as "Save Rom" writes it: a clean header, PRG, then CHR.
std::vector<uint8_t> cleanImageBytes();
// Writes the loaded image to that file (replaced whole); false after a message.
bool saveImageAs(const std::string& path);
// The TV system a region mark in the file name asks for ("(E)" PAL, "(U)" or
// "(J)" NTSC), or -1 when it has none.
int regionFromPath(const char* path);
