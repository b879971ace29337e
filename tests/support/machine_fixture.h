// A headless machine in a temporary folder of its own: the executable's
// folder (with the plug-in beside it), configuration, states and battery
// files all live there and vanish after the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

// An iNES image built in memory: header, optional trainer, PRG, CHR, extra bytes.
struct ImageBuilder {
  uint8_t header[16] = {'N', 'E', 'S', 0x1A};
  std::vector<uint8_t> trainer;
  std::vector<uint8_t> prg;
  std::vector<uint8_t> chr;
  std::vector<uint8_t> extra;

  ImageBuilder(int prgBanks, int chrBanks, int mapper = 0, uint8_t flags6 = 0);
  // Places bytes at a CPU address of the last 16 KB bank ($C000-$FFFF) or of
  // the first bank ($8000-$BFFF).
  ImageBuilder& code(uint16_t address, const std::vector<uint8_t>& bytes);
  ImageBuilder& resetVector(uint16_t address);
  ImageBuilder& vectors(uint16_t nmi, uint16_t reset, uint16_t irq);
  std::vector<uint8_t> bytes() const;
};

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The start-up of the program without its message loop: the subsystems,
  // the window shown and the finishing steps. Returns initSubsystems' result.
  int startUp(bool showWindow = true);
  std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes);
  // Writes the image and loads it as the Open command does; returns loadImage's result.
  int loadImageFile(const std::string& name, const std::vector<uint8_t>& bytes);
  std::vector<std::string> boxTexts() const;
  // Runs as the Run command does until `frames` frames have ended; `atPump`
  // runs in frame n's message pump (n from 1). Returns the frames run.
  int runForFrames(int frames, const std::function<void(int)>& atPump = {});
  // A pixel of the last picture, in its 32-bit form 0x00RRGGBB.
  uint32_t pixel(int x, int y) const;

  HeadlessPlatform host;
  std::string folder;  // the executable's folder
};

std::vector<uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string sharedRom(const std::string& name);  // "" when ../shared/roms is absent
std::string testRom(const std::string& name);    // our own assembled test images
// The labels of one of our test images, from the NAME.labels file ld65 wrote.
std::map<std::string, uint16_t> testRomLabels(const std::string& name);
// Connects the shell and brings every record of the machine and the shell, and
// the settings, back to their start-of-process state.
void resetMachineGlobals();
