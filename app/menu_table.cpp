#include "app/menu_table.h"

namespace {

constexpr MenuEntry item(int command, const char* text) {
  return MenuEntry{MenuEntryKind::item, command, text};
}
constexpr MenuEntry popup(const char* text) { return MenuEntry{MenuEntryKind::popup, 0, text}; }
constexpr MenuEntry separator{MenuEntryKind::separator, 0, ""};
constexpr MenuEntry end{MenuEntryKind::popupEnd, 0, ""};

constexpr int vkF1 = 0x70;
constexpr int fKey(int n) { return vkF1 + n - 1; }

}  // namespace

// clang-format off
const std::vector<MenuEntry>& mainMenu() {
  static const std::vector<MenuEntry> menu = {
      popup("&File"),
      item(40001, "&Open...\tCtrl + O"),
      item(40059, "Re&load Rom\tCtrl + L"),
      item(40015, "&Hard Reset\tCtrl + F"),
      item(40016, "Soft &Reset\tCtrl + R"),
      separator,
      item(40017, "Save State\tF5"),
      item(40018, "Load State\tF7"),
      popup("Save State &Number"),
      item(40033, "&0"), item(40034, "&1"), item(40035, "&2"), item(40036, "&3"),
      item(40037, "&4"), item(40038, "&5"), item(40039, "&6"), item(40040, "&7"),
      item(40041, "&8"), item(40032, "&9"),
      end,
      separator,
      item(40012, "Save &Battery Ram\tF12"),
      item(40058, "Save Rom"),
      separator,
      item(40002, "E&xit"),
      end,

      popup("&Options"),
      item(40046, "&Preference"),
      item(40020, "&Configure Pad"),
      separator,
      popup("Input &One"),
      item(40021, "Mode &One"), item(40022, "Mode &Two"), item(40024, "Mode T&hree"),
      item(40023, "Mode &Four"),
      end,
      popup("Input &Two"),
      item(40025, "Mode &One"), item(40026, "Mode &Two"), item(40027, "Mode T&hree"),
      item(40028, "Mode &Four"),
      end,
      separator,
      item(40029, "&NTSC"),
      item(40030, "&PAL"),
      end,

      popup("&CPU"),
      item(40003, "&Run\tF1"),
      item(40042, "&Toggle Run/Stop\tCtrl + T"),
      item(40004, "&Stop\tF2"),
      separator,
      item(40057, "Search &Memory..."),
      popup("&Edit Memory"),
      item(40055, "&Internal Ram (2k)"),
      item(40056, "&W/S Ram (8k)"),
      separator,
      item(40062, "Prg-Rom (All loaded)"),
      end,
      item(40069, "Start CPU Log"),
      item(40070, "Stop CPU Log"),
      end,

      popup("&PPU"),
      item(40043, "&Preference"),
      item(40006, "Tile/&Character Viewer...\tCtrl + C"),
      item(40007, "&Sprite Ram  Viewer..."),
      item(40008, "&Name Table Viewer...\tCtrl + N"),
      item(40011, "View &Registers..."),
      popup("Video Size"),
      item(40050, "x&1"), item(40051, "x&2"), item(40052, "x&3"),
      end,
      popup("&Edit Memory"),
      item(40053, "&Character"),
      item(40063, "Name&Table"),
      end,
      end,

      popup("&Misc"),
      item(40005, "&Header Info...\tCtrl + H"),
      item(40009, "&Dump Data...\tCtrl + D"),
      item(40010, "&Bank Pointers...\tCtrl + B"),
      end,
  };
  return menu;
}

const std::vector<Accelerator>& acceleratorTable() {
  static const std::vector<Accelerator> keys = {
      {'O', true, 40001},     {'L', true, 40059},     {'F', true, 40015},
      {'R', true, 40016},     {fKey(5), false, 40017}, {fKey(7), false, 40018},
      {'0', false, 40033},    {'1', false, 40034},    {'2', false, 40035},
      {'3', false, 40036},    {'4', false, 40037},    {'5', false, 40038},
      {'6', false, 40039},    {'7', false, 40040},    {'8', false, 40041},
      {'9', false, 40032},    {fKey(12), false, 40012}, {fKey(1), false, 40003},
      {'T', true, 40042},     {fKey(2), false, 40004}, {'M', true, 40057},
      {'C', true, 40006},     {'N', true, 40008},     {'H', true, 40005},
      {'D', true, 40009},     {'B', true, 40010},
  };
  return keys;
}
// clang-format on
