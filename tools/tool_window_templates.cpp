#include "tools/tool_window_templates.h"

#include "tools/memory_search.h"
#include "tools/tile_launch.h"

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
DialogTemplate imageInformation() { return plain(101, "Image Information", 200, 160); }
DialogTemplate dump() { return plain(105, "Dump", 180, 120); }
DialogTemplate pointers() { return plain(110, "Pointers", 200, 160); }
DialogTemplate spriteViewer() { return plain(108, "Sprite Viewer", 300, 200); }
DialogTemplate padInput() { return plain(117, "Pad Input", 178, 109); }
DialogTemplate options() { return plain(124, "Options", 180, 120); }
DialogTemplate videoOptions() { return plain(119, "Video Options", 200, 80); }

}  // namespace

const std::array<ToolWindowEntry, 12>& toolWindowCreationOrder() {
  static const std::array<ToolWindowEntry, 12> order = {{
      {0, registerInfo, hideOnClose},
      {1, nameTableViewer, hideOnClose},
      {2, tileViewer, hideOnClose},
      {3, imageInformation, hideOnClose},
      {4, dump, hideOnClose},
      {5, pointers, hideOnClose},
      {6, spriteViewer, hideOnClose},
      {7, memorySearchTemplate, memorySearchProc},
      {8, tileLaunchTemplate, tileLaunchProc},
      {9, padInput, hideOnClose},
      {11, videoOptions, hideOnClose},
      {10, options, hideOnClose},
  }};
  return order;
}
