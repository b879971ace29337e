/*
 * Connects the Lua script window to the script session. The buttons and the recent list work on
 * the path in the edit field, and the session reports changes through a listener, refreshShown,
 * which finds the window in toolWindows and updates status and output only while it is visible.
 * Whatever was missed while hidden is picked up on the shown event. shownTotal ties the output
 * pane to the session's running line count, so it must go back to zero when a new, empty list is
 * created.
 */
#include "tools/script_window.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/script_session.h"
#include "app/shell.h"
#include "tools/tool_window_table.h"

namespace {

using namespace scriptWindow;

// How many lines the output had when the pane last showed it, so that only
// new ones are added.
uint64_t shownTotal = 0;

// Appends just the lines added since the last call, or refills the pane when the two no longer
// line up. With 1000 lines in the pane, 3 added and an output that still holds 1000, 1003 exceeds
// 1000: older lines have gone, so everything is listed again.
void showOutput(Dialog& dialog) {
  const std::vector<std::string>& output = scriptOutput();
  const uint64_t total = scriptOutputTotal();
  if (total == shownTotal) return;
  const uint64_t added = total - shownTotal;
  // Cleared, or older lines gone from the output: all of it again.
  if (total < shownTotal ||
      static_cast<uint64_t>(dialog.listCount(outputList)) + added > output.size()) {
    dialog.listReset(outputList);
    for (const std::string& line : output) dialog.listAdd(outputList, line);
  } else {
    // The test above has ensured that added is at most output.size(), so this unsigned subtraction
    // cannot wrap.
    for (size_t i = output.size() - added; i < output.size(); ++i)
      dialog.listAdd(outputList, output[i]);
  }
  shownTotal = total;
  // The newest line in view.
  if (!output.empty()) dialog.listSelect(outputList, static_cast<int>(output.size()) - 1);
}

// The last scripts, the one in the field chosen when it is one of them.
void showRecent(Dialog& dialog) {
  // The choice is found again by comparing text, so a path that is not among the recent ones
  // selects no entry.
  const std::string path = dialog.text(pathEdit);
  dialog.listReset(recentList);
  for (size_t i = 0; i < recentScripts.size(); ++i) {
    dialog.listAdd(recentList, recentScripts[i]);
    if (recentScripts[i] == path) dialog.listSelect(recentList, static_cast<int>(i));
  }
}

void refresh(Dialog& dialog) {
  dialog.setText(statusText, scriptStatusText());
  showOutput(dialog);
}

void refreshShown() {
  Dialog* window = toolWindows[toolScript];
  if (window && window->isVisible()) refresh(*window);
}

void browse(Dialog& dialog) {
  std::string path = dialog.text(pathEdit);
  if (platform().askOpenPath(dialog.handle(), path, {FileFilter{"Lua script", "*.lua"}}, true))
    dialog.setText(pathEdit, path);
}

// With an empty field this only opens the file chooser; the script picked there starts at the next
// press of Run.
void run(Dialog& dialog) {
  const std::string path = dialog.text(pathEdit);
  if (path.empty()) return browse(dialog);
  runScript(path);
  showRecent(dialog);
  refresh(dialog);
}

void command(Dialog& dialog, const DialogEvent& event) {
  switch (event.control) {
    case browseButton:
      return browse(dialog);
    case recentList:
      if (event.notification == Notification::selectionChange) {
        const int chosen = dialog.listSelection(recentList);
        // Choosing an entry only fills the field; nothing runs until a button is pressed.
        if (chosen >= 0) dialog.setText(pathEdit, dialog.listItemText(recentList, chosen));
      }
      return;
    case runButton:
      return run(dialog);
    case stopButton:
      stopScript();
      return refresh(dialog);
    case restartButton:
      // With no script to restart, the button acts as Run and takes the path from the field.
      if (scriptPath().empty()) return run(dialog);
      restartScript();
      return refresh(dialog);
    case clearButton:
      return clearScriptOutput();
    case closeButton:
      return dialog.hide();
    default:
      return;
  }
}

}  // namespace

DialogTemplate scriptWindowTemplate() {
  using enum ControlKind;
  DialogTemplate form;
  form.number = 150;
  form.caption = "Lua Script";
  form.width = 300;
  form.height = 232;
  form.controls = {
      {-1, label, "Script:", 7, 9, 30, 9},
      {pathEdit, edit, "", 40, 7, 200, 13},
      {browseButton, button, "Browse...", 244, 7, 49, 13},
      {-2, label, "Recent:", 7, 26, 30, 9},
      {recentList, dropDownList, "", 40, 24, 253, 100},
      {runButton, defaultButton, "&Run", 40, 42, 50, 14},
      {stopButton, button, "&Stop", 94, 42, 50, 14},
      {restartButton, button, "R&estart", 148, 42, 50, 14},
      {clearButton, button, "Clear Output", 243, 42, 50, 14},
      {statusText, label, "", 7, 61, 286, 18},
      {outputList, monospaceList, "", 7, 81, 286, 124},
      {closeButton, button, "Close", 243, 211, 50, 14},
  };
  return form;
}

void scriptWindowProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::created:
      shownTotal = 0;
      setScriptListener(refreshShown);
      break;
    case DialogEventKind::setFocus:
    case DialogEventKind::shown:
      // Text already in the field is kept; only an empty one gets the first recent script.
      if (dialog.text(pathEdit).empty() && !recentScripts.empty())
        dialog.setText(pathEdit, recentScripts.front());
      showRecent(dialog);
      refresh(dialog);
      break;
    case DialogEventKind::command:
      command(dialog, event);
      break;
    case DialogEventKind::close:
      dialog.hide();
      break;
    case DialogEventKind::destroy:
      // Detached here so that the session holds no callback for a window being destroyed.
      setScriptListener(nullptr);
      break;
    default:
      break;
  }
}
