// The numbers of the main menu's commands (menu 102, accelerators 103). The
// menu tables, the command dispatch and the check marks that the machine sets
// (TV system, pad modes, save slot) all name them from here.
#pragma once

enum MenuCommand : int {
  cmdOpen = 40001,
  cmdExit = 40002,
  cmdRun = 40003,
  cmdStop = 40004,
  cmdHeaderInfo = 40005,
  cmdTileViewer = 40006,
  cmdSpriteViewer = 40007,
  cmdNameTableViewer = 40008,
  cmdDumpData = 40009,
  cmdBankPointers = 40010,
  cmdRegisterView = 40011,
  cmdSaveBatteryRam = 40012,
  cmdHardReset = 40015,
  cmdSoftReset = 40016,
  cmdSaveState = 40017,
  cmdLoadState = 40018,
  cmdConfigurePad = 40020,
  cmdPadOneModeOne = 40021,  // pad 1: modes One, Two, Four, Three are 40021-40024
  cmdPadTwoModeOne = 40025,  // pad 2: modes One to Four are 40025-40028
  cmdNtsc = 40029,
  cmdPal = 40030,
  cmdSlot9 = 40032,
  cmdSlot0 = 40033,  // slots 0-8 are 40033-40041
  cmdToggleRun = 40042,
  cmdVideoOptions = 40043,
  cmdPreferences = 40046,
  cmdVideoSize1 = 40050,
  cmdVideoSize2 = 40051,
  cmdVideoSize3 = 40052,
  cmdEditCharacter = 40053,
  cmdEditInternalRam = 40055,
  cmdEditWorkRam = 40056,
  cmdMemorySearch = 40057,
  cmdSaveRom = 40058,
  cmdReload = 40059,
  cmdEditPrgRom = 40062,
  cmdEditNameTables = 40063,
  cmdStartCpuLog = 40069,
  cmdStopCpuLog = 40070,
  cmdDebugger = 40081,  // CPU menu: the debugger window
  cmdAbout = 40090,     // Help menu, beyond the original resources
  // Beyond the original resources too: the time tools.
  cmdFrameAdvance = 40120,
  cmdRecordInput = 40121,
  cmdStopRecording = 40122,

  // The desktop program's additions.
  cmdRecentImages = 40180,  // the File menu's "Recent Images" pop-up
  cmdRecentImage1 = 40181,  // its items, newest first: 40181-40190
  cmdScreenshot = 40191,
  cmdFullScreen = 40192,
  cmdConfigureControllers = 40193,
  cmdLoadSymbols = 40194,
  // The debugger's other windows.
  cmdEventViewer = 40210,
  cmdTraceLogger = 40211,
  cmdPaletteViewer = 40212,
  // The files players trade: patches, movies, cheats, palettes.
  cmdApplyPatch = 40300,
  cmdPlayMovie = 40301,
  cmdCheats = 40302,
  cmdPalette = 40303,

  // The CPU menu's choice of the cycle-stepped machine.
  cmdExactTiming = 40200,
  // Edit Memory: the cartridge board's own memory (ExRAM, a chip's RAM).
  cmdEditBoardRam = 40400,
  // Lua scripts: the Script window and stopping the script that runs.
  cmdScriptWindow = 40500,
  cmdStopScript = 40501,
  // The Options menu's mixer, beside the sound item of Preference.
  cmdSoundMixer = 40600,
};
