// The host's side of the plug-in's optional extension: the facts of the image
// the board is made for, the board's lines, sound, memory and state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cart/plugin_extension.h"

// Looks for the extension after Load_DLL; a plug-in without it works as before.
void loadPluginExtension(void* library);
void forgetPluginExtension();
bool pluginHasExtension();
// Before createInstance: what the board may learn about the image.
void prepareImageFacts();
// After createInstance, and when the instance goes.
void connectBoard();
void disconnectBoard();
// The board's extension, or null when it has none.
const BoardExtension* boardExtension();
// "number submapper name" lines of the boards the plug-in knows; "" without the extension.
std::string pluginBoardList();
// The CHR RAM the plug-in's board of the loaded header carries beyond what
// an iNES 1 header can say; 0 when none or the plug-in cannot say.
uint32_t boardChrRamBytes();
// A new image: the previous board's memory blocks go.
void releaseBoardBlocks();
// The board memory blocks that exist now (for the companion editor).
struct BoardBlockInfo {
  int index;
  std::string name;     // the descriptor name
  std::string mapping;  // the shared-memory name
};
std::vector<BoardBlockInfo> boardBlocks();
// The memory of board block `i` (0 up), or null past the last.
uint8_t* boardBlockData(size_t i, uint32_t& bytes);
