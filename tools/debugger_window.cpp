/*
 * Runs the debugger window: it draws the machine's state and turns buttons and keys into debugger
 * commands. Running commands first arrange where to stop, then post the main window's Run command;
 * debuggerStopped brings this window back with everything redrawn at PC. Most other commands
 * change the core or the listing and redraw what depends on it. The listing, its row addresses and
 * the memory start are shared by the functions here and outlive the dialog, so they are reset when
 * the dialog is created. Buttons and keys go through the same two tables, so both ways reach the
 * same action.
 */
#include "tools/debugger_window.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/shell.h"
#include "cart/image_path.h"
#include "core/beam_position.h"
#include "core/breakpoints.h"
#include "core/cpu_trace.h"
#include "core/debugger.h"
#include "core/disassembler.h"
#include "core/front_end.h"
#include "core/machine_interface.h"
#include "core/tv_system.h"
#include "platform/command_ids.h"
#include "tools/debugger_listing.h"
#include "tools/debugger_panels.h"

namespace {

constexpr int listingRows = 40;
constexpr int memoryRows = 8;
constexpr int mostTraceFrames = 100000;

DebuggerListing listing(listingRows);
// The addresses of the listed lines, row by row.
std::vector<uint16_t> listedAddresses;
// Kept at a multiple of 16 by gotoMemory, so a column of the memory list stands for one last hex
// digit.
uint16_t memoryStart = 0;

uint16_t programCounter() { return readCpuRegister(CpuRegister::pc); }

std::string format(const char* pattern, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// The whole text must be one decimal number within low to high: "12" passes, "12x", " 12" and ""
// do not, so callers trim first. out may hold a number outside the range when the result is false.
bool parseNumber(const std::string& text, int low, int high, int& out) {
  const char* end = text.data() + text.size();
  auto [last, problem] = std::from_chars(text.data(), end, out);
  return !text.empty() && problem == std::errc() && last == end && out >= low && out <= high;
}

// Two marks: '*' where an enabled execute breakpoint covers the line ('-'
// when it is disabled), '>' at PC.
std::string marks(uint16_t address) {
  // Several breakpoints can cover one address. An enabled one wins whatever the order: a disabled
  // one found later leaves '*' standing, and an enabled one found later replaces '-'.
  char breakpoint = ' ';
  for (const Breakpoint& b : breakpoints())
    if (b.kind == BreakKind::execute && address >= b.first && address <= b.last)
      breakpoint = b.enabled ? '*' : (breakpoint == '*' ? '*' : '-');
  return {breakpoint, address == programCounter() ? '>' : ' '};
}

// The source line and the symbol's comment (its first line) behind the text.
std::string notes(const ListingLine& line) {
  // The source text is trimmed of its indentation; a comment without a line break is taken whole,
  // since substr accepts npos as a length.
  std::string text;
  if (line.source) text += "  ; " + line.source->where + "  " + trimmed(line.source->text);
  if (!line.comment.empty()) text += "  ; " + line.comment.substr(0, line.comment.find('\n'));
  return text;
}

std::string listingRow(const ListingLine& line) {
  std::string bytes;
  // Three bytes make "4C 00 C0", eight characters, just filling the byte column; shorter
  // instructions are padded by the row's format.
  for (int i = 0; i < line.length; ++i) bytes += format(i ? " %02X" : "%02X", line.bytes[i]);
  std::string text = line.text;
  // What the instruction accesses is added just at PC, and not to a line listed as data.
  if (line.address == programCounter() && !line.data) text += accessText(line.bytes);
  // Marks and address come first, as in "*>C000". The fixed columns are cut at 159 characters; the
  // notes are appended to the finished string outside this buffer, so a long source line or
  // comment is not cut.
  char row[160];
  std::snprintf(row, sizeof row, "%s%04X %-6s %-8s %-7s %s", marks(line.address).c_str(),
                line.address, line.romPosition ? format("%06X", *line.romPosition).c_str() : "",
                bytes.c_str(), line.label.empty() ? "" : (line.label + ":").c_str(), text.c_str());
  return row + notes(line);
}

// Gives -1 when nothing is chosen or the row has no address in listedAddresses, so a result of 0
// or more can be used as an index at once.
int chosenRow(const Dialog& dialog) {
  const int row = dialog.listSelection(debuggerListing);
  return row >= 0 && static_cast<size_t>(row) < listedAddresses.size() ? row : -1;
}

// The chosen line stays chosen, unless another address is to be.
void showListing(Dialog& dialog, std::optional<uint16_t> choose = std::nullopt) {
  // Read before the reset and the clear below, which take away both the selection and the
  // addresses it refers to.
  const int chosen = chosenRow(dialog);
  // First the address asked for, then the line chosen before, then PC. The choice is kept by
  // address, not by row, so it follows its line when the page moves.
  const uint16_t chosenAddress = choose        ? *choose
                                 : chosen >= 0 ? listedAddresses[static_cast<size_t>(chosen)]
                                               : programCounter();
  dialog.listReset(debuggerListing);
  listedAddresses.clear();
  // Stays -1 when the address is not on the page. The next redraw then finds no chosen row and
  // looks for PC instead, unless it is given an address.
  int select = -1;
  for (const ListingLine& line : listing.lines(machineCodeView())) {
    if (line.address == chosenAddress) select = static_cast<int>(listedAddresses.size());
    dialog.listAdd(debuggerListing, listingRow(line));
    // Added together with the list's row, so that both keep the same index.
    listedAddresses.push_back(line.address);
  }
  dialog.listSelect(debuggerListing, select);
}

void showMemory(Dialog& dialog) {
  dialog.listReset(debuggerMemory);
  for (int row = 0; row < memoryRows; ++row) {
    // Both the row start and the byte address are cut to 16 bits, so memory wraps: from $FFF0 the
    // second row is $0000.
    const auto start = static_cast<uint16_t>(memoryStart + row * 16);
    std::string text = format("%04X ", start);
    for (int i = 0; i < 16; ++i) {
      // An address that gives no value is shown as "--" and keeps its column.
      const std::optional<uint8_t> byte = peekCpu(static_cast<uint16_t>(start + i));
      text += byte ? format(" %02X", *byte) : " --";
    }
    dialog.listAdd(debuggerMemory, text);
  }
}

// A running trace hides the result of the one before; the text is empty until a first trace has
// been written.
std::string traceStatus() {
  if (traceActive()) return "Tracing...";
  if (!lastTracePath().empty())
    return "Trace written: " + lastTracePath() + " (" + std::to_string(lastTraceLines()) +
           " lines)";
  return "";
}

// The part that is also redrawn while the machine runs. It leaves the listing, the memory list,
// the breakpoints and the register edits alone, so a choice or a half-typed value there survives.
void showMachine(Dialog& dialog) {
  const FramePosition position = beamPosition();
  dialog.setText(debuggerRegisters, registerText());
  dialog.setText(debuggerFlags, flagText());
  dialog.setText(debuggerPosition,
                 "Cycle " + std::to_string(frameCycles()) + " in the frame, scanline " +
                     std::to_string(position.scanline) + ", dot " + std::to_string(position.dot));
  showStack(dialog);
  showWatches(dialog);
}

// Redraws the whole window. With choosePc the page is brought to PC and its line chosen even while
// the machine runs; without it the chosen line stays and the page follows PC only when stopped.
void refresh(Dialog& dialog, bool choosePc = false) {
  showMachine(dialog);
  // The reason for the stop is given only while PC is still where that stop happened; once PC has
  // been changed by hand it no longer describes the machine's place.
  std::string status = machineRunning() ? "Running" : "Stopped";
  if (!machineRunning() && lastStop().reason != StopReason::none &&
      lastStop().pc == programCounter())
    status += ": " + stopText();
  const std::string trace = traceStatus();
  if (!trace.empty()) status += "\n" + trace;
  dialog.setText(debuggerStatus, status);
  dialog.setText(debuggerTraceButton, traceActive() ? "Stop &trace" : "&Trace to file...");
  showCodeDataLogState(dialog);
  // The register fields are refilled only when stopped, so while the machine runs they keep what
  // was typed.
  if (!machineRunning()) showRegisterEdits(dialog);
  // Must come before showListing, which lists from whatever top address this leaves.
  if (!machineRunning() || choosePc) listing.keepInSight(machineCodeView(), programCounter());
  showListing(dialog, choosePc ? std::optional<uint16_t>(programCounter()) : std::nullopt);
  showMemory(dialog);
  showBreakpoints(dialog);
}

// The machine runs on through the main window's Run command, so this window's
// procedure is not on the stack while the machine runs.
void runMachine(Dialog& dialog) {
  dialog.setText(debuggerStatus, "Running");
  savedRunning = true;
  // A machine already running needs no second Run command; what the caller arranged is in place by
  // now.
  if (machineRunning()) return;
  platform().postMessage(mainWindow(), WindowMessage{msgCommand, cmdRun});
}

// The stop is arranged first, so that it is already set when the Run command is carried out.
void runTo(Dialog& dialog, void (*arrange)()) {
  arrange();
  runMachine(dialog);
}

// While running, the break is only asked for and nothing is redrawn here; when already stopped,
// the key works as a refresh.
void breakNow(Dialog& dialog) {
  if (machineRunning())
    requestBreak();
  else
    refresh(dialog);
}

void runToChosenScanline(Dialog& dialog) {
  // The range follows the TV system: with 262 lines in a frame, 0 to 261 are accepted.
  const int lastLine = frameLines() - 1;
  int line = 0;
  if (!parseNumber(trimmed(dialog.text(debuggerScanlineEdit)), 0, lastLine, line)) {
    showBox("The scanline must be a number from 0 to " + std::to_string(lastLine) + ".");
    return;
  }
  runToScanline(line);
  runMachine(dialog);
}

void runToCursor(Dialog& dialog) {
  const int row = chosenRow(dialog);
  if (row < 0) return;
  runToAddress(listedAddresses[static_cast<size_t>(row)]);
  runMachine(dialog);
}

// A breakpoint on the chosen line of the listing is set or taken away.
void toggleBreakpointAtLine(Dialog& dialog) {
  const int row = chosenRow(dialog);
  if (row < 0) return;
  const uint16_t address = listedAddresses[static_cast<size_t>(row)];
  const std::vector<Breakpoint>& list = breakpoints();
  for (size_t i = 0; i < list.size(); ++i) {
    // Only a plain breakpoint on exactly this address is taken away. One for $8000-$80FF, or one
    // with a bank or a condition, stays even though it covers the line, and a plain one is added
    // beside it.
    if (list[i].kind == BreakKind::execute && list[i].first == address && list[i].last == address &&
        list[i].bank == anyBank && list[i].condition.empty()) {
      // Removing shifts the later entries, so the loop is left at once instead of going on with
      // the old index.
      removeBreakpoint(i);
      refresh(dialog);
      return;
    }
  }
  addBreakpoint(Breakpoint{BreakKind::execute, address, address});
  refresh(dialog);
}

// ---- moving through the listing ----

void gotoListing(Dialog& dialog) {
  uint16_t first = 0, last = 0;
  std::string error;
  // The field is parsed as a range as elsewhere, but only its first address is used.
  if (!parseAddressRange(trimmed(dialog.text(debuggerListingGotoEdit)), first, last, error)) {
    showBox("Cannot go there: " + error + ".");
    return;
  }
  listing.showAddress(machineCodeView(), first);
  showListing(dialog, first);
}

// Places PC anew on the page each time, unlike the refresh, which leaves the page alone while PC
// is well inside it. The history of follows is not touched.
void listingToPc(Dialog& dialog) {
  listing.showAddress(machineCodeView(), programCounter());
  showListing(dialog, programCounter());
}

void followChosenLine(Dialog& dialog) {
  const int row = chosenRow(dialog);
  if (row < 0) return;
  const uint16_t from = listedAddresses[static_cast<size_t>(row)];
  // An instruction that names no address leaves page, choice and history as they are.
  if (!listing.follow(machineCodeView(), from)) return;
  showListing(dialog, listing.followedTo());
}

void listingBack(Dialog& dialog) {
  // The line that was followed is chosen again, so following and going back ends where it began.
  if (const std::optional<uint16_t> from = listing.back()) showListing(dialog, *from);
}

void pageUp(Dialog& dialog) {
  listing.pageUp(machineCodeView());
  showListing(dialog);
}

void pageDown(Dialog& dialog) {
  listing.pageDown(machineCodeView());
  showListing(dialog);
}

void labelChosenLine(Dialog& dialog) {
  const int row = chosenRow(dialog);
  if (row < 0) {
    showBox("Choose the line of the listing to name first.");
    return;
  }
  // The listing is redrawn even when the name was refused; nothing has changed then, and the same
  // line stays chosen.
  labelAddress(dialog, listedAddresses[static_cast<size_t>(row)]);
  showListing(dialog);
}

// The refresh also runs after a refusal, so with the machine stopped the fields go back to the
// registers' real values. After a new PC it brings the listing there.
void setRegisters(Dialog& dialog) {
  setRegistersFromEdits(dialog);
  refresh(dialog);
}

void traceCommand(Dialog& dialog) {
  // The button stops a running trace, and then the frames field is not looked at.
  if (traceActive()) {
    stopTrace();
    refresh(dialog);
    return;
  }
  int frames = 0;
  if (!parseNumber(trimmed(dialog.text(debuggerTraceFramesEdit)), 1, mostTraceFrames, frames)) {
    showBox("The number of frames to trace must lie from 1 to " + std::to_string(mostTraceFrames) +
            ".");
    return;
  }
  std::string path = imagePath;
  // Only a dot inside the file name, and not its first character, starts an extension:
  // "games/a.nes" proposes "games/a.trace.txt".
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && dot > path.find_last_of('/') + 1) path.erase(dot);
  path += ".trace.txt";
  if (!platform().askSavePath(dialog.handle(), path, {FileFilter{"Trace", "*.txt"}}, ".txt"))
    return;
  startTrace(path, frames);
  refresh(dialog);
}

void gotoMemory(Dialog& dialog) {
  uint16_t first = 0, last = 0;
  std::string error;
  if (!parseAddressRange(trimmed(dialog.text(debuggerGotoEdit)), first, last, error)) {
    showBox("Cannot go there: " + error + ".");
    return;
  }
  // Rounded down to a row start: $1234 shows from $1230, with the byte asked for in the fifth
  // column.
  memoryStart = static_cast<uint16_t>(first & 0xFFF0);
  showMemory(dialog);
}

// One row ties a button and a key to an action; key 0 means the button has no key. A button may
// stand in several rows to get several keys, as Continue does, but a click uses the first row
// found.
struct ButtonAction {
  int button;
  int key;
  void (*action)(Dialog&);
};

// clang-format off
const ButtonAction buttonActions[] = {
    {debuggerBreakButton, debuggerBreakKey, breakNow},
    {debuggerContinueButton, debuggerContinueKey, [](Dialog& d) { runTo(d, continueToBreakpoint); }},
    {debuggerContinueButton, debuggerRunKey, [](Dialog& d) { runTo(d, continueToBreakpoint); }},
    {debuggerStepIntoButton, debuggerStepIntoKey, [](Dialog& d) { runTo(d, stepInto); }},
    {debuggerStepOverButton, debuggerStepOverKey, [](Dialog& d) { runTo(d, stepOver); }},
    {debuggerStepOutButton, debuggerStepOutKey, [](Dialog& d) { runTo(d, stepOut); }},
    {debuggerNextFrameButton, 0, [](Dialog& d) { runTo(d, runToNextFrame); }},
    {debuggerScanlineButton, 0, runToChosenScanline},
    {debuggerAddButton, 0, addChosenBreakpoint},
    {debuggerEnableButton, 0, toggleChosenBreakpoint},
    {debuggerRemoveButton, 0, removeChosenBreakpoint},
    {debuggerTraceButton, 0, traceCommand},
    {debuggerGotoButton, 0, gotoMemory},
    {debuggerListingGotoButton, 0, gotoListing},
    {debuggerToPcButton, 0, listingToPc},
    {debuggerSetRegistersButton, 0, setRegisters},
    {debuggerWatchAddButton, 0, addChosenWatch},
    {debuggerWatchRemoveButton, 0, removeChosenWatch},
    {debuggerSetLabelButton, 0, labelChosenLine},
    {debuggerCdlRecordButton, 0, toggleCodeDataLog},
    {debuggerCdlSaveButton, 0, saveCodeDataLog},
    {debuggerCdlLoadButton, 0, [](Dialog& d) { loadCodeDataLog(d); showListing(d); }},
};

// The listing's own keys, while it has the focus.
const ButtonAction listingActions[] = {
    {debuggerToggleButton, debuggerToggleKey, toggleBreakpointAtLine},
    {debuggerFollowButton, debuggerFollowKey, followChosenLine},
    {debuggerBackButton, debuggerBackKey, listingBack},
    {debuggerRunToCursorButton, debuggerRunToCursorKey, runToCursor},
    {debuggerPageUpButton, debuggerPageUpKey, pageUp},
    {debuggerPageDownButton, debuggerPageDownKey, pageDown},
};
// clang-format on

void command(Dialog& dialog, const DialogEvent& event) {
  // The list's other notifications, such as a new selection, do nothing here: the chosen row is
  // read from the list when a command needs it.
  if (event.control == debuggerListing) {
    if (event.notification == Notification::doubleClick) toggleBreakpointAtLine(dialog);
    return;
  }
  if (event.notification != Notification::click) return;
  // A button works only if it stands in one of the two tables; a control found in neither is
  // ignored.
  for (const ButtonAction& entry : buttonActions)
    if (entry.button == event.control) return entry.action(dialog);
  for (const ButtonAction& entry : listingActions)
    if (entry.button == event.control) return entry.action(dialog);
}

void keyDown(Dialog& dialog, const DialogEvent& event) {
  // The test for 0 keeps buttons without a key from answering an event whose key is 0.
  for (const ButtonAction& entry : buttonActions)
    if (entry.key != 0 && entry.key == event.key) return entry.action(dialog);
  // These keys include plain letters such as B and F, which are also hex digits. Limiting them to
  // the listing lets them be typed into the address and register fields.
  if (event.control != debuggerListing) return;
  for (const ButtonAction& entry : listingActions)
    if (entry.key == event.key) return entry.action(dialog);
}

}  // namespace

// Describes the form; the ids from the header tie its controls to the code above, while the bare
// numbers 3101-3114 are labels and frames that no code here refers to. The lists start empty and
// are filled by debuggerProc and the redraws.
DialogTemplate debuggerTemplate() {
  using enum ControlKind;
  DialogTemplate form;
  form.number = 131;
  form.caption = "Debugger";
  form.width = 760;
  form.height = 338;
  // Controls on the right are placed relative to this, so the column can be moved as a whole.
  const int r = 455;  // the right-hand column
  form.controls = {
      {debuggerRegisters, label, "", 7, 5, 200, 9},
      {debuggerFlags, label, "", 210, 5, 238, 9},
      {3110, label, "A", 7, 18, 6, 9},
      {debuggerAEdit, edit, "", 14, 16, 18, 12},
      {3111, label, "X", 36, 18, 6, 9},
      {debuggerXEdit, edit, "", 43, 16, 18, 12},
      {3112, label, "Y", 65, 18, 6, 9},
      {debuggerYEdit, edit, "", 72, 16, 18, 12},
      {3113, label, "S", 94, 18, 6, 9},
      {debuggerSEdit, edit, "", 101, 16, 18, 12},
      {3114, label, "PC", 123, 18, 10, 9},
      {debuggerPcEdit, edit, "", 134, 16, 26, 12},
      {debuggerNBox, checkBox, "N", 166, 17, 18, 10},
      {debuggerVBox, checkBox, "V", 186, 17, 18, 10},
      {debuggerDBox, checkBox, "D", 206, 17, 18, 10},
      {debuggerIBox, checkBox, "I", 226, 17, 18, 10},
      {debuggerZBox, checkBox, "Z", 246, 17, 18, 10},
      {debuggerCBox, checkBox, "C", 266, 17, 18, 10},
      {debuggerSetRegistersButton, button, "Se&t", 290, 15, 30, 14},
      {debuggerPosition, label, "", 7, 31, 440, 9},

      {debuggerListingGotoEdit, edit, "", 7, 42, 50, 12},
      {debuggerListingGotoButton, button, "&Go to", 60, 41, 30, 14},
      {debuggerToPcButton, button, "PC", 93, 41, 22, 14},
      {debuggerFollowButton, button, "Follow (F)", 118, 41, 48, 14},
      {debuggerBackButton, button, "Back (Bksp)", 169, 41, 50, 14},
      {debuggerRunToCursorButton, button, "Run to cursor (R)", 222, 41, 70, 14},
      {debuggerToggleButton, button, "Breakpoint (B)", 295, 41, 58, 14},
      {debuggerPageUpButton, button, "Page up", 356, 41, 44, 14},
      {debuggerPageDownButton, button, "Page down", 403, 41, 44, 14},
      {debuggerListing, monospaceList, "", 7, 58, 440, 178},

      {debuggerMemory, monospaceList, "", 7, 240, 300, 74},
      {3104, label, "Memory at", 7, 318, 40, 9},
      {debuggerGotoEdit, edit, "0000", 49, 316, 34, 12},
      {debuggerGotoButton, button, "Sho&w", 87, 315, 36, 14},
      {3105, label, "Stack", 312, 240, 40, 9},
      {debuggerStack, monospaceList, "", 312, 250, 135, 64},

      {debuggerBreakButton, button, "&Break (F6)", r, 5, 72, 14},
      {debuggerContinueButton, button, "&Continue (F9)", r + 76, 5, 72, 14},
      {debuggerRefreshBox, checkBox, "Refresh while running", r + 152, 7, 100, 10},
      {debuggerStepIntoButton, button, "Step &Into (F11)", r, 22, 72, 14},
      {debuggerStepOverButton, button, "Step &Over (F10)", r + 76, 22, 72, 14},
      {debuggerStepOutButton, button, "Step O&ut (F8)", r + 152, 22, 72, 14},
      {debuggerNextFrameButton, button, "Next &Frame", r, 39, 72, 14},
      {debuggerScanlineButton, button, "To &Scanline", r + 76, 39, 72, 14},
      {debuggerScanlineEdit, edit, "241", r + 152, 40, 40, 12},
      {debuggerStatus, label, "", r, 57, 298, 24},

      {3101, groupBox, "Breakpoints", r, 84, 298, 118},
      {debuggerKindList, dropDownList, "", r + 6, 96, 84, 120},
      {debuggerAddressEdit, edit, "", r + 94, 96, 80, 12},
      {3102, label, "bank", r + 178, 98, 18, 9},
      {debuggerBankEdit, edit, "", r + 198, 96, 22, 12},
      {debuggerAddButton, button, "&Add", r + 226, 95, 40, 14},
      {3106, label, "if", r + 6, 114, 10, 9},
      {debuggerConditionEdit, edit, "", r + 18, 112, 272, 12},
      {debuggerBreakpointList, monospaceList, "", r + 6, 128, 286, 52},
      {debuggerEnableButton, button, "&Enable/Disable", r + 6, 183, 72, 14},
      {debuggerRemoveButton, button, "&Remove", r + 82, 183, 50, 14},

      {3107, groupBox, "Watch", r, 206, 298, 72},
      {debuggerWatchEdit, edit, "", r + 6, 218, 80, 12},
      {debuggerWatchSizeList, dropDownList, "", r + 90, 218, 44, 40},
      {debuggerWatchBaseList, dropDownList, "", r + 138, 218, 50, 40},
      {debuggerWatchAddButton, button, "A&dd", r + 192, 217, 40, 14},
      {debuggerWatchRemoveButton, button, "Remo&ve", r + 236, 217, 50, 14},
      {debuggerWatchList, monospaceList, "", r + 6, 234, 286, 40},

      {3108, label, "Label", r, 285, 22, 9},
      {debuggerLabelEdit, edit, "", r + 24, 283, 70, 12},
      {3109, label, "Comment", r + 98, 285, 32, 9},
      {debuggerCommentEdit, edit, "", r + 132, 283, 108, 12},
      {debuggerSetLabelButton, button, "&Name line", r + 244, 282, 52, 14},
      {3103, label, "Frames", r, 304, 28, 9},
      {debuggerTraceFramesEdit, edit, "1", r + 30, 302, 34, 12},
      {debuggerTraceButton, button, "&Trace to file...", r + 68, 301, 80, 14},
      {debuggerCdlRecordButton, button, "Start .cdl &log", r, 319, 72, 14},
      {debuggerCdlSaveButton, button, "Save .cdl...", r + 76, 319, 72, 14},
      {debuggerCdlLoadButton, button, "Load .cdl...", r + 152, 319, 72, 14},
  };
  // While the debugger has the keyboard, these keys are its alone.
  for (const ButtonAction& entry : buttonActions)
    if (entry.key != 0) form.ownKeys.push_back(entry.key);
  // Added without a test for 0, so each row of listingActions needs a real key.
  for (const ButtonAction& entry : listingActions) form.ownKeys.push_back(entry.key);
  return form;
}

void debuggerProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::created:
      // These variables keep their values after a dialog is gone, so a newly created one starts
      // from a clean page, memory from $0000 and no watches.
      listedAddresses.clear();
      memoryStart = 0;
      listing = DebuggerListing(listingRows);
      forgetWatches();
      fillBreakpointKinds(dialog);
      // The two choice lists are filled here once and not by refresh, which would add their
      // entries again each time the window gets the focus.
      fillWatchChoices(dialog);
      dialog.setChecked(debuggerRefreshBox, true);
      break;
    case DialogEventKind::shown:
    case DialogEventKind::setFocus:
      // Coming back to the window brings the listing to PC, even if the user had paged away from
      // it.
      refresh(dialog, true);
      break;
    case DialogEventKind::command:
      command(dialog, event);
      break;
    case DialogEventKind::keyDown:
      keyDown(dialog, event);
      break;
    case DialogEventKind::close:
      // Hidden, not destroyed: watches, the history of follows and typed fields are still there
      // when it is shown again.
      dialog.hide();
      break;
    default:
      break;
  }
}

// Does nothing when stopped, as the full refresh has drawn the final state by then.
void refreshDebuggerWhileRunning(Dialog& dialog) {
  if (machineRunning()) showMachine(dialog);
}

void debuggerStopped() {
  // Giving the main window the focus again must not run past the stop.
  savedRunning = false;
  showToolWindow(toolDebugger);
  // Looked up after the window has been asked for, since it may not have existed before; if there
  // is still none, there is nothing to draw.
  Dialog* window = toolWindows[toolDebugger];
  if (!window) return;
  refresh(*window, true);
  // The window's keys (F10 and the others) work at once.
  window->focusControl(debuggerListing);
}
