// A cartridge slot without a console: the plug-in loaded from Mappers/INES.so
// and given a host table of recording functions over plain memory. Every PRG
// byte holds the number of its 8 KB bank and every CHR ROM byte the number of
// its 1 KB bank, so a read tells which bank a window shows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cart/plugin_abi.h"
#include "cart/plugin_extension.h"

// The plug-in's rows as its extension lists them: "number submapper name".
struct BoardRow {
  int number;
  int submapper;  // -1 for any
  std::string name;
};
std::vector<BoardRow> pluginBoardRows();

struct FakeCartridge {
  // Loads the plug-in (once per process), creates the mapper's instance and
  // runs the hard reset's calls: reset with power-on, shutdown, the default
  // handlers, reset without.
  FakeCartridge(int mapper, int prgKb, int chrKb, uint8_t headerFlags = 0);
  // With what an NES 2.0 header would say (submapper, RAM sizes); the mapper
  // and ROM sizes come from the other arguments.
  FakeCartridge(int mapper, int prgKb, int chrKb, uint8_t headerFlags, ImageFacts facts);
  ~FakeCartridge();

  bool created() const { return instance != nullptr; }
  void softReset();
  void shutdown();

  uint8_t read(uint16_t address) const;
  void write(uint16_t address, uint8_t value);
  int prgBankAt(uint16_t address) const { return read(address); }  // 8 KB bank number
  int chrRomBank(int slot) const;  // 1 KB bank, -1 when the page is not CHR ROM
  int chrRamPage(int slot) const;  // 1 KB page of CHR RAM, -1 when it is not CHR RAM
  bool chrWritable(int slot) const;
  int nameTable(int index) const;  // the screen number seen at $2000 + index * $400

  void scanline(uintptr_t line, uintptr_t mask);
  // One whole NTSC frame of line hooks (0 ... 239, 240, 240, 241 ... 260); returns
  // the lines whose hook raised the IRQ.
  std::vector<int> frameOfHooks(uintptr_t mask = 0x18);
  void fetch(uintptr_t table, uintptr_t tile, intptr_t offset = 0);
  std::vector<uint8_t> saveState();
  void loadState(const std::vector<uint8_t>& bytes);

  // ---- the extension ----
  const BoardExtension* extension = nullptr;  // the board's, or null
  // A CPU read of $4018-$FFFF as the bus makes it: the board's read handler
  // where it installed one, else the page tables.
  uint8_t readBus(uint16_t address) const;
  // Runs the board's clock `cycles` on in steps no longer than it asks for;
  // returns the cycles after which the IRQ line first went up, or -1.
  long clock(uint32_t cycles);
  std::vector<uint8_t> saveBoardState();  // the extension's state of any size
  bool loadBoardState(const std::vector<uint8_t>& bytes);
  ImageFacts facts{};
  bool irqLine = false;
  uint64_t clockedCycles = 0;                       // all cycles clock() ran
  std::vector<std::pair<uint64_t, int32_t>> sound;  // (cycle, level) as reported
  std::map<std::string, std::vector<uint8_t>> boardRam;
  uint8_t* nameTablePages[4] = {};  // set by mapNameTable, null while a screen number holds
  uint32_t ppuRegisters = 0;
  uint64_t ppuTick = 0;
  uint8_t* batteryMemory = nullptr;  // what the board keeps in its battery file, if not work RAM
  uint32_t batteryMemoryBytes = 0;

  uintptr_t* instance = nullptr;
  std::vector<uint8_t> prg;
  std::vector<uint8_t> chr;
  uint8_t workRam[65536] = {};
  uint8_t chrRam[32768] = {};
  uint8_t* chrPages[16] = {};
  uint8_t* chrWritePages[16] = {};
  int nameTables[4] = {};
  int irqCount = 0;
  uintptr_t sramSize = 0;
  int batteryLoads = 0;
  int batterySaves = 0;
};
