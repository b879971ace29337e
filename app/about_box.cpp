#include "app/about_box.h"

#include "app/shell.h"
#include "cart/board_extension.h"
#include "cart/mapper_plugin.h"
#include "platform/platform.h"

std::string aboutText() {
  // One board a line (number, submapper or "-" for any, name); a plug-in
  // without the extension names its boards in one line, or not at all.
  std::string boards = pluginBoardList();
  if (boards.empty()) boards = mapperBoardNames();
  if (boards.empty()) boards = "(the plug-in does not name them)";
  if (boards.back() == '\n') boards.pop_back();
  return "Orvandine " ORVANDINE_VERSION
         "\n\n"
         "An emulator of the NES / Famicom console and a workbench for people who study and "
         "change games.\n\n"
         "Boards of the mapper plug-in Mappers/INES.so, by mapper number and submapper:\n" +
         boards +
         "\n\n"
         // Two lines: the box is no wider than its widest line.
         "The companion editor quillmerehold shows and changes the machine's memory\n"
         "while the game runs: CPU > Edit Memory and PPU > Edit Memory open it.";
}

void showAbout() {
  platform().messageBox(mainWindow(), aboutText(), "About Orvandine", BoxKind::ok);
}
