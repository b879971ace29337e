/*
 * Builds the About text from the version and the board names the mapper plug-in reports, and shows
 * it in a box.
 */
#include "app/about_box.h"

#include "app/shell.h"
#include "cart/mapper_plugin.h"
#include "platform/platform.h"

std::string aboutText() {
  std::string boards = mapperBoardNames();
  // With no names the heading would stand over nothing, so this note takes their place.
  if (boards.empty()) boards = "(the plug-in does not name them)";
  return "Orvandine " ORVANDINE_VERSION
         "\n\n"
         "An emulator of the NES / Famicom console and a workbench for people who study and "
         "change games.\n\n"
         "Boards of the mapper plug-in Mappers/INES.so, by iNES mapper number:\n" +
         boards +
         "\n\n"
         "The companion editor quillmerehold shows and changes the machine's memory while the "
         "game runs: CPU > Edit Memory and PPU > Edit Memory open it.";
}

void showAbout() {
  platform().messageBox(mainWindow(), aboutText(), "About Orvandine", BoxKind::ok);
}
