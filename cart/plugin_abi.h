/* The interface between the emulator and the mapper plug-in Mappers/INES.so.
   Shared by the host and mappers/. Every table is an array of machine words;
   function words hold plain C function pointers. The layouts are fixed word
   for word: peers built separately rely on them. */
#ifndef ORVANDINE_PLUGIN_ABI_H
#define ORVANDINE_PLUGIN_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MAPPER_INTERFACE_VERSION 0x20001u

/* Handlers of one 4 KB page of the CPU space; the address is page * 4096 + offset. */
typedef void (*MapperWriteHandler)(uintptr_t page, uintptr_t offset, uintptr_t value);
typedef uintptr_t (*MapperReadHandler)(uintptr_t page, uintptr_t offset);

/* ---- MapperLibrary: returned by Load_DLL ---- */
enum {
  libraryCreateInstance = 3, /* MapperCreateInstance */
  libraryWordCount = 4
};
typedef uintptr_t* (*MapperCreateInstance)(uintptr_t mapperNumber);

/* ---- MapperInstance: returned by createInstance; entries 0-3 are the plug-in's ---- */
enum {
  instanceReset = 4,        /* MapperReset, required */
  instanceShutdown = 5,     /* MapperShutdown */
  instanceScanlineHook = 6, /* MapperScanlineHook */
  instanceFetchHook = 7,    /* MapperFetchHook */
  instanceSaveState = 8,    /* MapperStateFn */
  instanceLoadState = 9,    /* MapperStateFn */
  instanceWordCount = 10
};
typedef void (*MapperReset)(uintptr_t* hostTable, uintptr_t powerOn);
typedef void (*MapperShutdown)(void);
typedef uintptr_t (*MapperScanlineHook)(uintptr_t line, uintptr_t ppuMask);
typedef uintptr_t (*MapperFetchHook)(uintptr_t table, uintptr_t tile, intptr_t offset);
typedef void (*MapperStateFn)(uint8_t* bytes128);

#define MAPPER_STATE_BYTES 128

/* ---- HostTable: 46 words, at one place for the whole run ---- */
enum {
  hostImageFlags = 0, /* mirroring 1 | battery 2 | four-screen 8 */
  hostPrgSize = 1,    /* PRG ROM bytes */
  hostChrSize = 2,    /* CHR ROM bytes */
  hostReserved = 3,
  hostSetWriteHandler = 4,
  hostSetReadHandler = 5,
  hostGetWriteHandler = 6,
  hostGetReadHandler = 7,
  hostMapPrg4k = 8,
  hostMapPrg8k = 9,
  hostMapPrg16k = 10,
  hostMapPrg32k = 11,
  hostGetPrgBank = 12,
  hostMapWram4k = 13,
  hostMapWram8k = 14,
  hostMapWram16k = 15,
  hostMapWram32k = 16,
  hostGetWramBank = 17,
  hostGetCpuPage = 18,
  hostUnmapCpuPage = 19,
  hostMapChrRom1k = 20,
  hostMapChrRom2k = 21,
  hostMapChrRom4k = 22,
  hostMapChrRom8k = 23,
  hostGetChrRomBank = 24,
  hostMapChrRam1k = 25,
  hostMapChrRam2k = 26,
  hostMapChrRam4k = 27,
  hostMapChrRam8k = 28,
  hostGetChrRamBank = 29,
  hostGetPpuPage = 30,
  hostMirrorHorizontal = 31,
  hostMirrorVertical = 32,
  hostMirrorFourScreen = 33,
  hostMirrorSingleLow = 34,
  hostMirrorSingleHigh = 35,
  hostSetNameTables = 36,
  hostRaiseIrq = 37,
  hostSetSramSize = 38,
  hostSaveBatteryRam = 39,
  hostLoadBatteryRam = 40,
  hostWordCount = 46
};

typedef void (*HostSetWriteHandlerFn)(uintptr_t page, MapperWriteHandler handler);
typedef void (*HostSetReadHandlerFn)(uintptr_t page, MapperReadHandler handler);
typedef MapperWriteHandler (*HostGetWriteHandlerFn)(uintptr_t page);
typedef MapperReadHandler (*HostGetReadHandlerFn)(uintptr_t page);
typedef void (*HostMapFn)(uintptr_t slot, uintptr_t bank);
typedef intptr_t (*HostGetBankFn)(uintptr_t slot);
typedef uint8_t* (*HostGetPageFn)(uintptr_t slot);
typedef void (*HostSlotFn)(uintptr_t slot);
typedef void (*HostActionFn)(void);
typedef void (*HostSetNameTablesFn)(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d);
typedef void (*HostSetSizeFn)(uintptr_t size);
typedef uintptr_t (*HostZeroFn)(void);

/* Exports of the plug-in. */
typedef uintptr_t* (*LoadDllFn)(uintptr_t version);
typedef void (*UnloadDllFn)(void);

#ifdef __cplusplus
}
#endif

#endif
