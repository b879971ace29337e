/*
 * Writes one area of the machine's memory, chosen by a button, to a file. One table ties each
 * button to its text, file pattern and extension: the template lays the buttons out from it, and
 * the dialog procedure looks a clicked control up in it. A hit asks for a path, takes the bytes
 * from dumpArea by control id and writes them out.
 */
#include "tools/dump_window.h"

#include <string>

#include "apu/sound_output.h"
#include "core/memory_areas.h"
#include "core/output_file.h"
#include "ppu/ppu_state.h"

namespace {

using namespace dumpWindow;

constexpr size_t pageBytes = 1024;
constexpr size_t workRamDumpBytes = 8192;

struct DumpButton {
  int control;
  const char* text;
  const char* pattern;  // the filter's text and pattern alike
  const char* extension;
};

// The order sets the layout: the first four entries fill the left column, the next four the right.
// A new area needs an entry here and a case in dumpArea, or its file would hold no bytes.
constexpr DumpButton dumpButtons[] = {
    {cpuRamButton, "CPU Ram (0 - 7FF)", "*.ram.dmp", "ram.dmp"},
    {workRamButton, "Work/Save Ram", "*.wram.dmp", "wram.dmp"},
    {tileTable0Button, "Tile Table #0", "*.4k.chr", "4k.chr"},
    {tileTable1Button, "Tile Table #1", "*.4k.chr", "4k.chr"},
    {nameTable0Button, "Name Table #0", "*.nt0.dmp", "nt0.dmp"},
    {nameTable1Button, "Name Table #1", "*.nt1.dmp", "nt1.dmp"},
    {nameTable2Button, "Name Table #2", "*.nt2.dmp", "nt2.dmp"},
    {nameTable3Button, "Name Table #3", "*.nt3.dmp", "nt3.dmp"},
};

// One path for every button, kept between uses: the save dialog opens with
// the previous name.
std::string dumpPath;

// Null for a control outside the table, which dumpProc takes as nothing to do.
const DumpButton* buttonOf(int control) {
  for (const DumpButton& button : dumpButtons)
    if (button.control == control) return &button;
  return nullptr;
}

void append(std::vector<uint8_t>& bytes, const uint8_t* memory, size_t size) {
  // Memory that does not exist yet (no blocks, no mapping) reads as zeros.
  if (memory)
    bytes.insert(bytes.end(), memory, memory + size);
  else
    bytes.insert(bytes.end(), size, 0);
}

// The pages as the PPU sees them now, through its page pointers.
void appendPages(std::vector<uint8_t>& bytes, uint8_t* const* pages, int count) {
  // Each page is followed through its own pointer, since neighbouring pages need not adjoin in
  // memory; four of them make the 4096 bytes of a tile table.
  for (int i = 0; i < count; ++i) append(bytes, pages[i], pageBytes);
}

void dump(Dialog& dialog, const DumpButton& button) {
  silenceSound();
  const std::vector<FileFilter> filter{{button.pattern, button.pattern}};
  if (!platform().askSavePath(dialog.handle(), dumpPath, filter, button.extension) ||
      dumpPath.empty())
    return;
  // Read only after the path is chosen, so the file holds memory as it stands then, not as at the
  // click.
  const std::vector<uint8_t> bytes = dumpArea(button.control);
  OutputFile file(dumpPath);
  // The tests stop at the first failure, so commit is reached only after a successful write.
  if (!file.isOpen() || !file.write(bytes.data(), bytes.size()) || !file.commit())
    platform().messageBox(dialog.handle(), "Could not dump", "Orvandine", BoxKind::ok);
}

}  // namespace

std::vector<uint8_t> dumpArea(int control) {
  std::vector<uint8_t> bytes;
  switch (control) {
    case cpuRamButton:
      append(bytes, memoryAreas.internalRam, internalRamSize);
      break;
    case workRamButton:
      append(bytes, memoryAreas.workRam, workRamDumpBytes);
      break;
    case tileTable0Button:
      appendPages(bytes, ppu.chrPages, 4);
      break;
    case tileTable1Button:
      appendPages(bytes, ppu.chrPages + 4, 4);
      break;
    case nameTable0Button:
    case nameTable1Button:
    case nameTable2Button:
    case nameTable3Button:
      // The index relies on the four ids being consecutive: nameTable2Button is 1007, and less
      // 1005 that gives page 2.
      append(bytes, ppu.nameTablePages[control - nameTable0Button], pageBytes);
      break;
    default:
      break;
  }
  return bytes;
}

DialogTemplate dumpTemplate() {
  DialogTemplate form;
  form.number = 105;
  form.caption = "Dump";
  form.width = 186;
  form.height = 116;
  // Two columns of four buttons: the CPU's memories and tiles, then the name tables.
  for (size_t i = 0; i < std::size(dumpButtons); ++i) {
    // Entry 5, Name Table #1, gets column 1 and row 1, so it lies at 95, 27.
    const int column = static_cast<int>(i / 4), row = static_cast<int>(i % 4);
    form.controls.push_back(ControlTemplate{dumpButtons[i].control, ControlKind::button,
                                            dumpButtons[i].text, 7 + column * 88, 7 + row * 20, 84,
                                            14});
  }
  form.controls.push_back({cancelButton, ControlKind::button, "Cancel", 129, 95, 50, 14});
  return form;
}

void dumpProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::created:
      dumpPath.clear();
      break;
    case DialogEventKind::close:
      dialog.hide();
      break;
    case DialogEventKind::command:
      if (event.control == cancelButton)
        dialog.hide();
      else if (const DumpButton* button = buttonOf(event.control))
        dump(dialog, *button);
      break;
    default:
      break;
  }
}
