#include "tools/tool_window_templates.h"

#include "app/options_dialog.h"
#include "input/pad_dialog.h"
#include "ppu/video_options_dialog.h"
#include "tools/dump_window.h"
#include "tools/image_information.h"

namespace {

// A tool window whose contents are not built yet: its caption, and OK /
// Cancel / close hide it.
void hideOnClose(Dialog& dialog, const DialogEvent& event) {
  bool closing =
      event.kind == DialogEventKind::close ||
      (event.kind == DialogEventKind::command && (event.control == 1 || event.control == 2));
  if (closing) dialog.hide();
}

DialogTemplate plain(int number, const char* caption, int width, int height) {
  DialogTemplate result;
  result.number = number;
  result.caption = caption;
  result.width = width;
  result.height = height;
  return result;
}

DialogTemplate registerInfo() { return plain(107, "Register Info", 200, 150); }
DialogTemplate nameTableViewer() { return plain(106, "Name Table Viewer", 300, 260); }
DialogTemplate tileViewer() { return plain(109, "Tile Viewer", 300, 200); }
DialogTemplate pointers() { return plain(110, "Pointers", 200, 160); }
DialogTemplate spriteViewer() { return plain(108, "Sprite Viewer", 300, 200); }
DialogTemplate memorySearch() { return plain(127, "Memory Search", 250, 200); }
DialogTemplate tileLaunch() { return plain(126, "Tile Launch", 160, 90); }

}  // namespace

const std::array<ToolWindowEntry, 12>& toolWindowCreationOrder() {
  static const std::array<ToolWindowEntry, 12> order = {{
      {0, registerInfo, hideOnClose},
      {1, nameTableViewer, hideOnClose},
      {2, tileViewer, hideOnClose},
      {3, imageInformationTemplate, imageInformationProc},
      {4, dumpTemplate, dumpProc},
      {5, pointers, hideOnClose},
      {6, spriteViewer, hideOnClose},
      {7, memorySearch, hideOnClose},
      {8, tileLaunch, hideOnClose},
      {9, padInputTemplate, padInputProc},
      {11, videoOptionsTemplate, videoOptionsProc},
      {10, optionsTemplate, optionsProc},
  }};
  return order;
}
