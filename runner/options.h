// The command line of orvandine-run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RunnerOptions {
  std::string image;
  int frames = 60;
  bool framesGiven = false;  // else a recording's own frame count, or 60
  std::optional<uint32_t> expectedCrc;
  int tvSystem = -1;                // -1: as the image and its name say; 0 NTSC; 1 PAL
  std::optional<bool> exactTiming;  // --timing; else a recording's own model, or classic
  std::string inputFile;
  std::string screenshotFile;
  std::string wavFile;
  std::string ramDumpFile;
  std::string wramDumpFile;
  bool answerYes = false;
  bool realtime = false;
  int saveStateSlot = -1;
  int loadStateSlot = -1;
  std::string breakText;  // --break as given; read once the symbols are loaded
  std::string traceFile;
  std::vector<std::string> symbolFiles;
  std::string cdlFile;
  std::vector<std::string> patchFiles;  // applied in this order
  std::string paletteFile;
  std::vector<std::string> cheatCodes;  // Game Genie, Pro Action Replay or ADDRESS:VALUE[:COMPARE]
  bool listBoards = false;              // --boards: print the boards and run nothing
  std::string scriptFile;               // --script
  bool scriptDraws = false;             // the script's drawing goes into the screenshot
  bool untilResult = false;             // --until-result
  bool help = false;                    // --help: print the usage and run nothing
  std::string homeFolder;               // --home: where states/, save/ and the rest go
  int track = -1;                       // --track: a music file's song, 0 its starting one
  std::vector<std::string> mutedChannels;  // --mute, as the mixer names them
};

// Reads the arguments; on a mistake returns nothing and sets `error`.
std::optional<RunnerOptions> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();
