#include "tools/tool_window_templates.h"

#include "tools/bank_pointers_view.h"
#include "tools/memory_search.h"
#include "tools/name_table_viewer.h"
#include "tools/register_view.h"
#include "tools/sprite_viewer.h"
#include "tools/tile_launch.h"
#include "tools/tile_viewer.h"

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

DialogTemplate imageInformation() { return plain(101, "Image Information", 200, 160); }
DialogTemplate dump() { return plain(105, "Dump", 180, 120); }
DialogTemplate padInput() { return plain(117, "Pad Input", 178, 109); }
DialogTemplate options() { return plain(124, "Options", 180, 120); }
DialogTemplate videoOptions() { return plain(119, "Video Options", 200, 80); }

}  // namespace

const std::array<ToolWindowEntry, 12>& toolWindowCreationOrder() {
  static const std::array<ToolWindowEntry, 12> order = {{
      {0, registerViewTemplate, registerViewProc},
      {1, nameTableViewerTemplate, nameTableViewerProc},
      {2, tileViewerTemplate, tileViewerProc},
      {3, imageInformation, hideOnClose},
      {4, dump, hideOnClose},
      {5, bankPointersTemplate, bankPointersProc},
      {6, spriteViewerTemplate, spriteViewerProc},
      {7, memorySearchTemplate, memorySearchProc},
      {8, tileLaunchTemplate, tileLaunchProc},
      {9, padInput, hideOnClose},
      {11, videoOptions, hideOnClose},
      {10, options, hideOnClose},
  }};
  return order;
}
