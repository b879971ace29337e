#include "tools/debugger_window.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/shell.h"
#include "cart/image_path.h"
#include "core/breakpoints.h"
#include "core/cpu_trace.h"
#include "core/debugger.h"
#include "core/disassembler.h"
#include "core/frame_scheduler.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "platform/command_ids.h"

namespace {

constexpr int linesBeforePc = 8;
constexpr int linesAfterPc = 14;
constexpr int memoryRows = 8;
constexpr int mostTraceFrames = 100000;

struct KindChoice {
  const char* text;
  BreakKind kind;
};

constexpr KindChoice kindChoices[] = {
    {"Execute", BreakKind::execute}, {"Read", BreakKind::read},
    {"Write", BreakKind::write},     {"NMI", BreakKind::nmi},
    {"IRQ", BreakKind::irq},         {"Undefined opcode", BreakKind::undefinedOpcode},
};

// The addresses of the listed lines, row by row.
std::vector<uint16_t> listedAddresses;
uint16_t memoryStart = 0;

std::string format(const char* pattern, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

bool parseNumber(const std::string& text, int low, int high, int& out) {
  const char* end = text.data() + text.size();
  auto [last, problem] = std::from_chars(text.data(), end, out);
  return !text.empty() && problem == std::errc() && last == end && out >= low && out <= high;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Two marks: '*' where an enabled execute breakpoint covers the line ('-'
// when it is disabled), '>' at PC.
std::string marks(uint16_t address) {
  char breakpoint = ' ';
  for (const Breakpoint& b : breakpoints())
    if (b.kind == BreakKind::execute && address >= b.first && address <= b.last)
      breakpoint = b.enabled ? '*' : (breakpoint == '*' ? '*' : '-');
  return {breakpoint, address == machine.cpu.pc ? '>' : ' '};
}

// The source line and the symbol's comment (its first line) behind the text.
std::string notes(const ListingLine& line) {
  std::string text;
  if (line.source) text += "  ; " + line.source->where + "  " + trimmed(line.source->text);
  if (!line.comment.empty()) text += "  ; " + line.comment.substr(0, line.comment.find('\n'));
  return text;
}

std::string listingRow(const ListingLine& line) {
  std::string bytes;
  for (int i = 0; i < line.length; ++i) bytes += format(i ? " %02X" : "%02X", line.bytes[i]);
  std::string text = line.text;
  if (line.address == machine.cpu.pc && !line.data) text += accessText(line.bytes);
  char row[160];
  std::snprintf(row, sizeof row, "%s%04X %-6s %-8s %-7s %s", marks(line.address).c_str(),
                line.address, line.romPosition ? format("%06X", *line.romPosition).c_str() : "",
                bytes.c_str(), line.label.empty() ? "" : (line.label + ":").c_str(), text.c_str());
  return row + notes(line);
}

void showListing(Dialog& dialog) {
  const std::vector<ListingLine> lines =
      listingAround(machineCodeView(), machine.cpu.pc, linesBeforePc, linesAfterPc);
  dialog.listReset(debuggerListing);
  listedAddresses.clear();
  int pcRow = -1;
  for (const ListingLine& line : lines) {
    if (line.address == machine.cpu.pc) pcRow = static_cast<int>(listedAddresses.size());
    dialog.listAdd(debuggerListing, listingRow(line));
    listedAddresses.push_back(line.address);
  }
  dialog.listSelect(debuggerListing, pcRow);
}

void showMemory(Dialog& dialog) {
  dialog.listReset(debuggerMemory);
  for (int row = 0; row < memoryRows; ++row) {
    const auto start = static_cast<uint16_t>(memoryStart + row * 16);
    std::string text = format("%04X ", start);
    for (int i = 0; i < 16; ++i) {
      const std::optional<uint8_t> byte = peekCpu(static_cast<uint16_t>(start + i));
      text += byte ? format(" %02X", *byte) : " --";
    }
    dialog.listAdd(debuggerMemory, text);
  }
}

void showBreakpoints(Dialog& dialog) {
  const int selected = dialog.listSelection(debuggerBreakpointList);
  dialog.listReset(debuggerBreakpointList);
  for (Breakpoint b : breakpoints()) {
    const char* state = b.enabled ? "on   " : "off  ";
    b.enabled = true;
    dialog.listAdd(debuggerBreakpointList, state + breakpointText(b));
  }
  if (selected >= 0 && selected < dialog.listCount(debuggerBreakpointList))
    dialog.listSelect(debuggerBreakpointList, selected);
}

std::string traceStatus() {
  if (traceActive()) return "Tracing...";
  if (!lastTracePath().empty())
    return "Trace written: " + lastTracePath() + " (" + std::to_string(lastTraceLines()) +
           " lines)";
  return "";
}

void refresh(Dialog& dialog) {
  const FramePosition position = framePosition(machine.cycleCount);
  dialog.setText(debuggerRegisters, registerText());
  dialog.setText(debuggerFlags, flagText());
  dialog.setText(debuggerPosition,
                 "Cycle " + std::to_string(machine.cycleCount) + " in the frame, scanline " +
                     std::to_string(position.scanline) + ", dot " + std::to_string(position.dot));
  std::string status = machine.running ? "Running" : "Stopped";
  if (!machine.running && lastStop().reason != StopReason::none && lastStop().pc == machine.cpu.pc)
    status += ": " + stopText();
  const std::string trace = traceStatus();
  if (!trace.empty()) status += "\n" + trace;
  dialog.setText(debuggerStatus, status);
  dialog.setText(debuggerTraceButton, traceActive() ? "Stop &trace" : "&Trace to file...");
  showListing(dialog);
  showMemory(dialog);
  showBreakpoints(dialog);
}

// The machine runs on through the main window's Run command, so this window's
// procedure is not on the stack while the machine runs.
void runMachine(Dialog& dialog) {
  dialog.setText(debuggerStatus, "Running");
  savedRunning = true;
  if (machine.running) return;
  platform().postMessage(mainWindow(), WindowMessage{msgCommand, cmdRun});
}

void runTo(Dialog& dialog, void (*arrange)()) {
  arrange();
  runMachine(dialog);
}

void breakNow(Dialog& dialog) {
  if (machine.running)
    requestBreak();
  else
    refresh(dialog);
}

void runToChosenScanline(Dialog& dialog) {
  const int lastLine = tvSystem() == tvPal ? 311 : 261;
  int line = 0;
  if (!parseNumber(trimmed(dialog.text(debuggerScanlineEdit)), 0, lastLine, line)) {
    showBox("The scanline must be a number from 0 to " + std::to_string(lastLine) + ".");
    return;
  }
  runToScanline(line);
  runMachine(dialog);
}

void addChosenBreakpoint(Dialog& dialog) {
  const int kind = dialog.listSelection(debuggerKindList);
  if (kind < 0) return;
  Breakpoint breakpoint;
  breakpoint.kind = kindChoices[kind].kind;
  std::string error;
  if (hasRange(breakpoint.kind)) {
    const std::string address = trimmed(dialog.text(debuggerAddressEdit));
    const std::string bank = trimmed(dialog.text(debuggerBankEdit));
    if (!parseAddressRange(address, breakpoint.first, breakpoint.last, error) ||
        (!bank.empty() && bank != "any" && !parseBank(bank, breakpoint, error))) {
      showBox("The breakpoint was not added: " + error + ".");
      return;
    }
  }
  addBreakpoint(breakpoint);
  refresh(dialog);
}

void toggleChosenBreakpoint(Dialog& dialog) {
  const int chosen = dialog.listSelection(debuggerBreakpointList);
  if (chosen < 0 || static_cast<size_t>(chosen) >= breakpoints().size()) return;
  enableBreakpoint(static_cast<size_t>(chosen),
                   !breakpoints()[static_cast<size_t>(chosen)].enabled);
  refresh(dialog);
}

void removeChosenBreakpoint(Dialog& dialog) {
  const int chosen = dialog.listSelection(debuggerBreakpointList);
  if (chosen < 0) return;
  removeBreakpoint(static_cast<size_t>(chosen));
  refresh(dialog);
}

// A double click on a line of the listing sets or removes an execute
// breakpoint there.
void toggleBreakpointAtLine(Dialog& dialog) {
  const int row = dialog.listSelection(debuggerListing);
  if (row < 0 || static_cast<size_t>(row) >= listedAddresses.size()) return;
  const uint16_t address = listedAddresses[static_cast<size_t>(row)];
  const std::vector<Breakpoint>& list = breakpoints();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].kind == BreakKind::execute && list[i].first == address && list[i].last == address &&
        list[i].bank == anyBank) {
      removeBreakpoint(i);
      refresh(dialog);
      return;
    }
  }
  addBreakpoint(Breakpoint{BreakKind::execute, address, address});
  refresh(dialog);
}

void traceCommand(Dialog& dialog) {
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
  memoryStart = static_cast<uint16_t>(first & 0xFFF0);
  showMemory(dialog);
}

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
};
// clang-format on

void command(Dialog& dialog, const DialogEvent& event) {
  if (event.control == debuggerListing) {
    if (event.notification == Notification::doubleClick) toggleBreakpointAtLine(dialog);
    return;
  }
  if (event.notification != Notification::click) return;
  for (const ButtonAction& entry : buttonActions)
    if (entry.button == event.control) return entry.action(dialog);
}

void keyDown(Dialog& dialog, const DialogEvent& event) {
  for (const ButtonAction& entry : buttonActions)
    if (entry.key != 0 && entry.key == event.key) return entry.action(dialog);
}

}  // namespace

DialogTemplate debuggerTemplate() {
  using enum ControlKind;
  DialogTemplate form;
  form.number = 131;
  form.caption = "Debugger";
  form.width = 620;
  form.height = 262;
  form.controls = {
      {debuggerRegisters, label, "", 7, 5, 370, 9},
      {debuggerFlags, label, "", 7, 15, 370, 9},
      {debuggerPosition, label, "", 7, 25, 370, 9},
      {debuggerListing, monospaceList, "", 7, 37, 370, 150},
      {debuggerMemory, monospaceList, "", 7, 190, 370, 66},

      {debuggerBreakButton, button, "&Break (F6)", 385, 5, 72, 14},
      {debuggerContinueButton, button, "&Continue (F9)", 461, 5, 72, 14},
      {debuggerStepIntoButton, button, "Step &Into (F11)", 385, 22, 72, 14},
      {debuggerStepOverButton, button, "Step &Over (F10)", 461, 22, 72, 14},
      {debuggerStepOutButton, button, "Step O&ut (F8)", 537, 22, 72, 14},
      {debuggerNextFrameButton, button, "Next &Frame", 385, 39, 72, 14},
      {debuggerScanlineButton, button, "To &Scanline", 461, 39, 72, 14},
      {debuggerScanlineEdit, edit, "241", 537, 40, 40, 12},
      {debuggerStatus, label, "", 385, 57, 228, 28},

      {3101, groupBox, "Breakpoints", 385, 86, 228, 112},
      {debuggerKindList, dropDownList, "", 391, 98, 78, 80},
      {debuggerAddressEdit, edit, "", 473, 98, 64, 12},
      {3102, label, "bank", 541, 100, 18, 9},
      {debuggerBankEdit, edit, "", 561, 98, 20, 12},
      {debuggerAddButton, button, "&Add", 585, 97, 24, 14},
      {debuggerBreakpointList, monospaceList, "", 391, 114, 216, 62},
      {debuggerEnableButton, button, "&Enable/Disable", 391, 179, 72, 14},
      {debuggerRemoveButton, button, "&Remove", 467, 179, 50, 14},

      {3103, label, "Frames", 385, 206, 28, 9},
      {debuggerTraceFramesEdit, edit, "1", 415, 204, 34, 12},
      {debuggerTraceButton, button, "&Trace to file...", 453, 203, 80, 14},
      {3104, label, "Memory at", 385, 225, 40, 9},
      {debuggerGotoEdit, edit, "0000", 427, 223, 34, 12},
      {debuggerGotoButton, button, "&Go to", 465, 222, 40, 14},
  };
  // While the debugger has the keyboard, these keys are its alone.
  for (const ButtonAction& entry : buttonActions)
    if (entry.key != 0) form.ownKeys.push_back(entry.key);
  return form;
}

void debuggerProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::created:
      listedAddresses.clear();
      memoryStart = 0;
      for (const KindChoice& choice : kindChoices) dialog.listAdd(debuggerKindList, choice.text);
      dialog.listSelect(debuggerKindList, 0);
      break;
    case DialogEventKind::shown:
    case DialogEventKind::setFocus:
      refresh(dialog);
      break;
    case DialogEventKind::command:
      command(dialog, event);
      break;
    case DialogEventKind::keyDown:
      keyDown(dialog, event);
      break;
    case DialogEventKind::close:
      dialog.hide();
      break;
    default:
      break;
  }
}

void debuggerStopped() {
  // Giving the main window the focus again must not run past the stop.
  savedRunning = false;
  showToolWindow(toolDebugger);
  Dialog* window = toolWindows[toolDebugger];
  if (!window) return;
  refresh(*window);
  // The window's keys (F10 and the others) work at once.
  window->focusControl(debuggerListing);
}
