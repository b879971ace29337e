// The names of the emulator's shared blocks: "quillmerehold %08X%02X", the
// emulator's window handle in eight upper-case hex digits, then the block index.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

struct BlockAddress {
  WindowHandle emulator = 0;
  int index = 0;
};

std::string blockName(WindowHandle emulator, int index);
// The emulator and index of a well-formed name; nothing for any other text.
std::optional<BlockAddress> parseBlockName(std::string_view name);
