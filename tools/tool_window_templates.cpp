/*
 * Supplies one fixed table that ties each tool window's index to its template function and event
 * procedure. Row order is creation order and differs from the index at the end, where 11 comes
 * before 10, so a window's position must be taken from the index field and not from its row.
 */
#include "tools/tool_window_templates.h"

#include "app/options_dialog.h"
#include "input/pad_dialog.h"
#include "ppu/video_options_dialog.h"
#include "tools/bank_pointers_view.h"
#include "tools/dump_window.h"
#include "tools/image_information.h"
#include "tools/memory_search.h"
#include "tools/name_table_viewer.h"
#include "tools/register_view.h"
#include "tools/sprite_viewer.h"
#include "tools/tile_launch.h"
#include "tools/tile_viewer.h"

const std::array<ToolWindowEntry, 12>& toolWindowCreationOrder() {
  // Built on the first call and shared by later ones, so the returned reference stays valid.
  static const std::array<ToolWindowEntry, 12> order = {{
      {0, registerViewTemplate, registerViewProc},
      {1, nameTableViewerTemplate, nameTableViewerProc},
      {2, tileViewerTemplate, tileViewerProc},
      {3, imageInformationTemplate, imageInformationProc},
      {4, dumpTemplate, dumpProc},
      {5, bankPointersTemplate, bankPointersProc},
      {6, spriteViewerTemplate, spriteViewerProc},
      {7, memorySearchTemplate, memorySearchProc},
      {8, tileLaunchTemplate, tileLaunchProc},
      {9, padInputTemplate, padInputProc},
      {11, videoOptionsTemplate, videoOptionsProc},
      {10, optionsTemplate, optionsProc},
  }};
  return order;
}
