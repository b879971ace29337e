// iNES images: the header values, loading and checking, writing back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ImageInfo {
  uint8_t prgBanks = 0;
  uint8_t chrBanks = 0;
  uint16_t prgMask = 0;
  uint16_t chrMask = 0;
  uint8_t mirroringBit = 0;
  uint8_t batteryBit = 0;
  uint8_t trainerBit = 0;
  uint8_t fourScreenBit = 0;
  uint8_t mapperNumber = 0;
  bool hasExtraData = false;
  uint16_t extraBytes = 0;
  std::unique_ptr<std::vector<uint8_t>> footerText;  // extra bytes and a terminating zero
  uint8_t* chrRom = nullptr;
  uint8_t* prgRom = nullptr;
  uint32_t dataSize = 0;
  uint32_t sramSize = 0;
  bool cleanHeader = false;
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
