/* The plug-in's optional extension, beside the fixed tables of plugin_abi.h,
   which it leaves as they are. A plug-in that has it exports "Board_Extension":
   the host calls it once, right after "Load_DLL", with the extension version
   it speaks and its own extension table; the plug-in returns its table, or
   null when it does not speak that version (the host then goes on without).
   Plain C structs; every pointer may be null unless said otherwise. */
#ifndef ORVANDINE_PLUGIN_EXTENSION_H
#define ORVANDINE_PLUGIN_EXTENSION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BOARD_EXTENSION_VERSION 1u

/* What the header says about the image whose board is being created; the
   host fills it in before each createInstance. RAM sizes are 0 when the
   header does not say (iNES 1): the board picks its own. */
typedef struct ImageFacts {
  uint32_t mapper;    /* 0-4095 */
  uint32_t submapper; /* 0-15, 0 for iNES 1 */
  uint32_t nes2;      /* 1 when the header is NES 2.0 */
  uint32_t prgRomBytes;
  uint32_t chrRomBytes;
  uint32_t prgRamBytes;   /* work RAM without battery */
  uint32_t prgNvramBytes; /* battery-backed work RAM (or EEPROM) */
  uint32_t chrRamBytes;
  uint32_t chrNvramBytes;
  uint32_t chrRamAvailable;  /* bytes of CHR RAM the host has: the mapChrRam banks there are */
  uint32_t tvSystem;         /* 0 NTSC, 1 PAL */
  uint32_t exactTiming;      /* 1 in the exact timing model */
  uint32_t ticksPerCpuCycle; /* master-clock ticks of a CPU cycle: 12 NTSC, 16 PAL */
} ImageFacts;

/* The host's side. */
typedef struct HostExtension {
  uint32_t version;
  const ImageFacts* image;
  /* The board's IRQ output: 1 asserted, 0 released. The CPU takes the
     interrupt while the line is up and I is clear (in the classic model a
     board without a CPU clock has it taken at once when the line goes up, as
     the host table's raiseIrq does). */
  void (*setIrqLine)(uint32_t asserted);
  /* The board's sound output becomes `level` (in its soundUnit) `cycle` CPU
     cycles after the point it had been clocked to when the current cpuClock
     call began; outside cpuClock, `cycle` is counted from now. */
  void (*soundLevel)(uint32_t cycle, int32_t level);
  /* A shared-memory block of the board's own (ExRAM, a chip's RAM, an EEPROM)
     that the companion editor can open like the machine's; the same name and
     size give the same memory back for the rest of the image's run. Null
     when it cannot be made. */
  uint8_t* (*boardRam)(const char* name, uint32_t bytes);
  /* Name-table quarter 0-3 ($2000, $2400, $2800, $2C00) shows `page`, 1 KB
     of the board's own memory (ExRAM, a fill page), until the next mirroring
     call of the host table replaces it. */
  void (*mapNameTable)(uint32_t quarter, uint8_t* page);
  /* Pattern page 0-7 shows `page`, 1 KB of the board's own memory, for
     reading, until the next CHR mapping of the host table replaces it. */
  void (*mapPatternPage)(uint32_t slot, uint8_t* page);
  /* The PPU's control register ($2000) in bits 0-7 and mask ($2001) in 8-15. */
  uint32_t (*ppuRegisters)(void);
  /* Exact timing model, inside ppuAddress: the master-clock tick of the
     access being heard. */
  uint64_t (*ppuTick)(void);
  /* The battery file holds `bytes` of `memory` (a board's flash ROM) in
     place of work RAM, for the rest of the image's run; the board calls it
     in reset, before the host table's battery functions. */
  void (*batteryMemory)(uint8_t* memory, uint32_t bytes);
} HostExtension;

/* The board's side, for the instance createInstance made last; the host
   reads it right after each createInstance. */
typedef struct BoardExtension {
  uint32_t version;
  /* Runs the board `cycles` CPU cycles on; returns the cycles until it must
     be called again (its next interrupt or sound event), ~0 for "not before
     you need to". The host calls it before every access that reaches the
     board, so the board never runs behind the CPU it sees. */
  uint32_t (*cpuClock)(uint32_t cycles);
  /* Every address the PPU puts on its bus (exact timing model only). */
  void (*ppuAddress)(uint16_t address);
  /* The amplitude of one soundLevel step, in the units of the sound unit's
     own channels (a 2A03 pulse step is 0.00752); 0 when it makes no sound. */
  double soundUnit;
  /* A state of any size; it replaces the 128-byte block of the instance
     table. loadState returns 1 when it took the bytes, 0 when they are not
     its state (the host then refuses the whole state). */
  uint32_t (*stateSize)(void);
  void (*saveState)(uint8_t* bytes);
  uint32_t (*loadState)(const uint8_t* bytes, uint32_t size);
  /* What the scanline renderer's fetch hook does beyond the instance
     table's: fetchPalette, a result with bit 8 set gives the fetched
     background tile its palette (bits 0-1), as MMC5 ExRAM does;
     fetchSpriteRows, the hook is called with table 2, tile 0, offset -2 right
     before the sprites' pattern rows are read. */
  uint32_t fetchReports;
} BoardExtension;

/* fetchDataAccesses: in the classic model the board's ppuAddress also hears
   the address of every $2007 access, before it (the exact model's PPU gives
   it every address anyway). */
/* fetchTiles: a result with bit 9 set also gives the tile to draw (bits
   16-23) and its pattern row (bits 24-26) in place of the name table's, as
   the MMC5's vertical split does. */
enum {
  fetchPalette = 1,
  fetchSpriteRows = 2,
  fetchDataAccesses = 4,
  fetchTiles = 8,
  fetchPaletteResult = 0x100,
  fetchTileResult = 0x200
};

typedef struct PluginExtension {
  uint32_t version;
  /* The extension of the instance just created, or null for a board that
     needs none of it. */
  const BoardExtension* (*currentBoard)(void);
  /* "number submapper name" lines of every board the plug-in knows. */
  const char* (*boardList)(void);
  /* The CHR RAM the board of this mapper and submapper carries when the
     header does not say (an iNES 1 image); 0 when it has no more than the
     host's usual 16 KB. The host asks before it places the image. */
  uint32_t (*boardChrRamBytes)(uint32_t mapper, uint32_t submapper);
} PluginExtension;

typedef const PluginExtension* (*BoardExtensionFn)(uint32_t version, const HostExtension* host);

#ifdef __cplusplus
}
#endif

#endif
