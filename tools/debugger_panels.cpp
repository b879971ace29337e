/*
 * Fills the debugger's side panels from the machine's state and turns their fields into changes to
 * it. A handler reads its controls, has the text parsed, and on failure reports the reason and
 * returns before changing anything; on success the breakpoint and watch handlers redraw their
 * list. List rows and the entries behind them share one index, so a list has to be redrawn after
 * each change to what it shows. Breakpoints and registers live in the core, while the watches are
 * kept here for as long as the program runs or until forgetWatches.
 */
#include "tools/debugger_panels.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "cart/image_path.h"
#include "core/breakpoints.h"
#include "core/code_data_log.h"
#include "core/front_end.h"
#include "core/image_symbols.h"
#include "core/machine_interface.h"
#include "core/symbols.h"
#include "tools/debugger_window.h"
#include "tools/watch_list.h"

namespace {

struct KindChoice {
  const char* text;
  BreakKind kind;
};

// The drop-down is filled in this order and its selection is used as an index into this table, so
// rows can be added or moved without touching other code.
constexpr KindChoice kindChoices[] = {
    {"Execute", BreakKind::execute},
    {"Read", BreakKind::read},
    {"Write", BreakKind::write},
    {"NMI", BreakKind::nmi},
    {"IRQ", BreakKind::irq},
    {"Undefined opcode", BreakKind::undefinedOpcode},
    {"PPU read", BreakKind::ppuRead},
    {"PPU write", BreakKind::ppuWrite},
    {"Sprite 0 hit", BreakKind::spriteZeroHit},
    {"VBlank start", BreakKind::vblankStart},
    {"Mapper IRQ", BreakKind::mapperIrq},
};

// The largest value allowed also decides how many digits are shown: four above 0xFF, otherwise
// two.
struct RegisterEdit {
  int id;
  CpuRegister which;
  unsigned most;
};

constexpr RegisterEdit registerEdits[] = {
    {debuggerAEdit, CpuRegister::a, 0xFF},     {debuggerXEdit, CpuRegister::x, 0xFF},
    {debuggerYEdit, CpuRegister::y, 0xFF},     {debuggerSEdit, CpuRegister::s, 0xFF},
    {debuggerPcEdit, CpuRegister::pc, 0xFFFF},
};

struct FlagBox {
  int id;
  uint8_t bit;
};

// Bits 4 and 5 of P have no box; setRegistersFromEdits carries them over from the current value.
constexpr FlagBox flagBoxes[] = {
    {debuggerNBox, 0x80}, {debuggerVBox, 0x40}, {debuggerDBox, 0x08},
    {debuggerIBox, 0x04}, {debuggerZBox, 0x02}, {debuggerCBox, 0x01},
};

constexpr int stackRows = 16;

std::vector<Watch> watches;

std::string hex(const char* pattern, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Takes one leading '$', then wants the whole rest to be hexadecimal: "$1F" gives 31, while "",
// "$", "0x10" and "12G" are refused. A number above most is refused too, but out has been written
// by then, so use it only after true.
bool parseHex(std::string text, unsigned most, unsigned& out) {
  if (!text.empty() && text[0] == '$') text.erase(0, 1);
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return !text.empty() && problem == std::errc() && end == text.data() + text.size() && out <= most;
}

}  // namespace

// Strips spaces and tabs at both ends; a text of nothing else becomes empty, which callers treat
// as a field left blank.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// ---- breakpoints ----

void fillBreakpointKinds(Dialog& dialog) {
  for (const KindChoice& choice : kindChoices) dialog.listAdd(debuggerKindList, choice.text);
  dialog.listSelect(debuggerKindList, 0);
}

void showBreakpoints(Dialog& dialog) {
  // Resetting the list loses the selection, so it is read first and put back by row number. After
  // the last row is removed that number is past the end, and nothing is selected.
  const int selected = dialog.listSelection(debuggerBreakpointList);
  dialog.listReset(debuggerBreakpointList);
  // Each b is a copy: it is marked enabled just for its text, since the "on" or "off" in front
  // already tells the state. The breakpoint itself is untouched.
  for (Breakpoint b : breakpoints()) {
    const char* state = b.enabled ? "on   " : "off  ";
    b.enabled = true;
    dialog.listAdd(debuggerBreakpointList, state + breakpointText(b));
  }
  if (selected >= 0 && selected < dialog.listCount(debuggerBreakpointList))
    dialog.listSelect(debuggerBreakpointList, selected);
}

void addChosenBreakpoint(Dialog& dialog) {
  const int kind = dialog.listSelection(debuggerKindList);
  if (kind < 0) return;
  // The fields make a line of the breakpoint file, read as the file's are.
  const BreakKind chosen = kindChoices[kind].kind;
  std::string line = breakKindWord(chosen);
  // For kinds without a range the address and bank fields are ignored, whatever they hold. A bank
  // left blank or given as "any" adds no bank part.
  if (hasRange(chosen)) {
    line += " " + trimmed(dialog.text(debuggerAddressEdit));
    const std::string bank = trimmed(dialog.text(debuggerBankEdit));
    if (!bank.empty() && bank != "any") line += " bank " + bank;
  }
  const std::string condition = trimmed(dialog.text(debuggerConditionEdit));
  if (!condition.empty()) line += " if " + condition;
  std::string error;
  const std::optional<Breakpoint> breakpoint = parseBreakpoint(line, error);
  if (!breakpoint) {
    showBox("The breakpoint was not added: " + error + ".");
    return;
  }
  addBreakpoint(*breakpoint);
  showBreakpoints(dialog);
}

void toggleChosenBreakpoint(Dialog& dialog) {
  const int chosen = dialog.listSelection(debuggerBreakpointList);
  // The list may show more rows than there are breakpoints by now, so the row is checked before it
  // is used as an index.
  if (chosen < 0 || static_cast<size_t>(chosen) >= breakpoints().size()) return;
  enableBreakpoint(static_cast<size_t>(chosen),
                   !breakpoints()[static_cast<size_t>(chosen)].enabled);
  showBreakpoints(dialog);
}

void removeChosenBreakpoint(Dialog& dialog) {
  const int chosen = dialog.listSelection(debuggerBreakpointList);
  if (chosen < 0) return;
  removeBreakpoint(static_cast<size_t>(chosen));
  showBreakpoints(dialog);
}

// ---- registers ----

void showRegisterEdits(Dialog& dialog) {
  for (const RegisterEdit& edit : registerEdits)
    dialog.setText(edit.id, hex(edit.most > 0xFF ? "%04X" : "%02X", readCpuRegister(edit.which)));
  const uint16_t p = readCpuRegister(CpuRegister::p);
  for (const FlagBox& box : flagBoxes) dialog.setChecked(box.id, (p & box.bit) != 0);
}

void setRegistersFromEdits(Dialog& dialog) {
  if (machineRunning()) {
    showBox("Stop the machine to change its registers.");
    return;
  }
  // All fields are parsed before the first register is written, so one mistyped value leaves the
  // whole set unchanged.
  unsigned values[std::size(registerEdits)];
  for (size_t i = 0; i < std::size(registerEdits); ++i) {
    const RegisterEdit& edit = registerEdits[i];
    if (!parseHex(trimmed(dialog.text(edit.id)), edit.most, values[i])) {
      showBox("The registers were not changed: " + trimmed(dialog.text(edit.id)) +
              " is no hexadecimal number from 0 to " + hex("%X", edit.most) + ".");
      return;
    }
  }
  for (size_t i = 0; i < std::size(registerEdits); ++i)
    writeCpuRegister(registerEdits[i].which, static_cast<uint16_t>(values[i]));
  // Starts from bits 4 and 5 alone, so a cleared box clears its flag. With P at $24 and just N and
  // C ticked: $24 & $30 = $20, then $80 and $01 make $A1.
  uint16_t p = readCpuRegister(CpuRegister::p) & 0x30;
  for (const FlagBox& box : flagBoxes)
    if (dialog.checked(box.id)) p |= box.bit;
  writeCpuRegister(CpuRegister::p, p);
}

// ---- stack and watches ----

void showStack(Dialog& dialog) {
  dialog.listReset(debuggerStack);
  // S points at the next free byte, so the latest value pushed is at S + 1. With S at $FD the rows
  // are $01FE and $01FF; with S at $FF there are none. The sum is unsigned int, so it reaches $100
  // and ends the loop instead of wrapping to 0.
  const unsigned s = readCpuRegister(CpuRegister::s);
  for (unsigned at = s + 1; at <= 0xFF && at <= s + stackRows; ++at)
    dialog.listAdd(debuggerStack,
                   hex("01%02X", at) + hex(" %02X", peekMemory(MemoryArea::cpu, 0x100 + at)));
}

// addChosenWatch tests for row 1, so "Word" and "Decimal" must stay second in their lists.
void fillWatchChoices(Dialog& dialog) {
  dialog.listAdd(debuggerWatchSizeList, "Byte");
  dialog.listAdd(debuggerWatchSizeList, "Word");
  dialog.listSelect(debuggerWatchSizeList, 0);
  dialog.listAdd(debuggerWatchBaseList, "Hex");
  dialog.listAdd(debuggerWatchBaseList, "Decimal");
  dialog.listSelect(debuggerWatchBaseList, 0);
}

void showWatches(Dialog& dialog) {
  const int selected = dialog.listSelection(debuggerWatchList);
  dialog.listReset(debuggerWatchList);
  for (const Watch& watch : watches) dialog.listAdd(debuggerWatchList, watchLine(watch));
  if (selected >= 0 && selected < dialog.listCount(debuggerWatchList))
    dialog.listSelect(debuggerWatchList, selected);
}

void addChosenWatch(Dialog& dialog) {
  std::string error;
  const std::optional<Watch> watch = parseWatch(
      trimmed(dialog.text(debuggerWatchEdit)), dialog.listSelection(debuggerWatchSizeList) == 1,
      dialog.listSelection(debuggerWatchBaseList) == 1, error);
  if (!watch) {
    showBox("Nothing to watch there: " + error + ".");
    return;
  }
  watches.push_back(*watch);
  showWatches(dialog);
}

// The row is the index in watches, which showWatches keeps true by listing them in order.
void removeChosenWatch(Dialog& dialog) {
  const int chosen = dialog.listSelection(debuggerWatchList);
  if (chosen < 0 || static_cast<size_t>(chosen) >= watches.size()) return;
  watches.erase(watches.begin() + chosen);
  showWatches(dialog);
}

void forgetWatches() { watches.clear(); }

// ---- labels ----

void labelAddress(Dialog& dialog, uint16_t address) {
  const std::string name = trimmed(dialog.text(debuggerLabelEdit));
  const std::string comment = trimmed(dialog.text(debuggerCommentEdit));
  // A blank name passes the check and is handed on as an empty string, together with the comment.
  if (!name.empty() && !validSymbolName(name)) {
    showBox("A label begins with a letter, '_', '@' or '.', and goes on with those or digits: " +
            name);
    return;
  }
  setUserLabelAndSave(address, name, comment);
}

// ---- the code/data log ----

namespace {

// The image's path with its extension replaced by .cdl.
std::string codeDataLogPath() {
  std::string path = imagePath;
  // The dot counts only inside the file name and not as its first character: "games/a.nes" becomes
  // "games/a.cdl", but "my.games/a" and "games/.a" just gain the ending. Without a slash, npos + 1
  // is 0, so the same test holds for a bare name.
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && dot > path.find_last_of('/') + 1) path.erase(dot);
  return path + ".cdl";
}

const std::vector<FileFilter> cdlFilters = {FileFilter{"Code/data log", "*.cdl"}};

}  // namespace

void showCodeDataLogState(Dialog& dialog) {
  dialog.setText(debuggerCdlRecordButton,
                 codeDataLogActive() ? "Stop .cdl &log" : "Start .cdl &log");
}

void toggleCodeDataLog(Dialog& dialog) {
  if (codeDataLogActive())
    stopCodeDataLog();
  else if (!startCodeDataLog())
    showBox("Load an image first: the code/data log belongs to an image.");
  // Set from the log's actual state, so the button keeps its "Start" text when starting failed.
  showCodeDataLogState(dialog);
}

void saveCodeDataLog(Dialog& dialog) {
  // The path beside the image is the proposal; after the dialog it is the path written. Cancelling
  // leaves without a message.
  std::string path = codeDataLogPath();
  if (!platform().askSavePath(dialog.handle(), path, cdlFilters, ".cdl")) return;
  std::string error;
  if (!writeCodeDataLog(path, error)) showBox("Could not write " + path + ": " + error + ".");
}

void loadCodeDataLog(Dialog& dialog) {
  std::string path = codeDataLogPath();
  if (!platform().askOpenPath(dialog.handle(), path, cdlFilters, true)) return;
  std::string error;
  if (!readCodeDataLog(path, error)) showBox("Could not read " + path + ": " + error + ".");
}
