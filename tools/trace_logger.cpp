/*
 * Runs the window that controls the CPU trace ring and turns its records into text. The ring holds
 * the trace, so this code keeps no state of its own between events and asks traceRingActive which
 * way the button works. traceLoggerProc passes the buttons to startOrStop and saveTrace, and
 * showTraceTail refills the list. List and file both use traceRecordText with the current field
 * boxes, so a saved line reads like a shown one.
 */
#include "tools/trace_logger.h"

#include <charconv>
#include <cstdio>

#include "cart/image_path.h"
#include "core/disassembler.h"
#include "core/front_end.h"
#include "core/output_file.h"
#include "core/symbols.h"
#include "tools/viewer_dialogs.h"

namespace {

using namespace traceLogger;

// Limits the list only, which is emptied and refilled whole at each update; saving writes every
// kept record.
constexpr size_t shownLines = 400;
constexpr size_t mostLines = 1000000;

constexpr const char* fieldTexts[traceFieldCount] = {
    "Bytes", "Instruction", "Registers", "Flags", "Scanline, dot", "Cycle", "Frame"};
constexpr bool fieldsAtFirst[traceFieldCount] = {true, true, true, false, true, true, false};

// Box ids run on from firstField in TraceField order, so a new or moved field must also keep its
// place in fieldTexts and fieldsAtFirst.
void chosenFields(const Dialog& dialog, bool (&fields)[traceFieldCount]) {
  for (int field = 0; field < traceFieldCount; ++field)
    fields[field] = dialog.checked(firstField + field);
}

// Bit 7 comes first. A clear flag gets its lower-case letter by setting 0x20, which leaves '-'
// unchanged: p = 0x24 has bits 5 and 2 set and gives "nv-bdIzc".
std::string flagLetters(uint8_t p) {
  const char* letters = "NV-BDIZC";
  std::string text;
  for (int bit = 7; bit >= 0; --bit)
    text += (p >> bit) & 1 ? letters[7 - bit] : static_cast<char>(letters[7 - bit] | 0x20);
  return text;
}

void showState(Dialog& dialog) {
  dialog.setText(startButton, traceRingActive() ? "&Stop" : "&Start");
}

void startOrStop(Dialog& dialog) {
  if (traceRingActive()) {
    stopTraceRing();
    showState(dialog);
    showTraceTail(dialog);
    return;
  }
  TraceSettings settings;
  const std::string lines = dialog.text(linesEdit);
  size_t capacity = 0;
  // The number must use up the whole text: "300x" stops at the x and is refused, as are an empty
  // box, 0 and a value too large for size_t. Nothing is started until this passes.
  auto [end, problem] = std::from_chars(lines.data(), lines.data() + lines.size(), capacity);
  if (lines.empty() || problem != std::errc() || end != lines.data() + lines.size() ||
      capacity == 0 || capacity > mostLines) {
    showBox("The number of instructions to keep must lie from 1 to " + std::to_string(mostLines) +
            ".");
    return;
  }
  settings.capacity = capacity;
  settings.condition = dialog.text(conditionEdit);
  settings.newCodeOnly = dialog.checked(newCodeBox);
  std::string error;
  if (!startTraceRing(settings, error)) {
    showBox("The trace did not start: " + error + ".");
    return;
  }
  showState(dialog);
  showTraceTail(dialog);
}

void saveTrace(Dialog& dialog) {
  std::string path = imagePath;
  const size_t dot = path.find_last_of('.');
  // Cuts the extension only when the dot lies in the file name and isn't its first character:
  // "games/a.nes" becomes "games/a", but "my.dir/game" stays whole. Without a slash, npos + 1
  // wraps to 0, so the same test still works.
  if (dot != std::string::npos && dot > path.find_last_of('/') + 1) path.erase(dot);
  path += ".trace.txt";
  if (!platform().askSavePath(dialog.handle(), path, {FileFilter{"Trace", "*.txt"}}, ".txt"))
    return;
  bool fields[traceFieldCount];
  chosenFields(dialog, fields);
  OutputFile out(path);
  bool written = out.isOpen();
  for (const TraceRecord& record : traceRecords()) {
    if (!written) break;
    const std::string line = traceRecordText(record, fields) + "\n";
    written = out.write(line.data(), line.size());
  }
  // After a failed open or write the commit is skipped, as || stops at the first true side.
  if (!written || !out.commit())
    showBox("Could not write the trace file " + path + ": " +
            (out.problem().empty() ? std::string("it could not be written") : out.problem()) + ".");
}

}  // namespace

std::string traceRecordText(const TraceRecord& record, const bool (&fields)[traceFieldCount]) {
  char text[64];
  std::snprintf(text, sizeof text, "%04X", record.pc);
  std::string line = text;
  // The first byte is the opcode and sets how many of the record's bytes belong to the
  // instruction; the rest aren't printed.
  const int length = instructionLength(record.bytes[0]);
  if (fields[bytesField]) {
    std::string bytes;
    for (int i = 0; i < length; ++i) {
      std::snprintf(text, sizeof text, i ? " %02X" : "%02X", record.bytes[i]);
      bytes += text;
    }
    // Three bytes take eight characters ("4C 00 80"), so padding shorter ones to eight keeps the
    // later columns aligned.
    std::snprintf(text, sizeof text, "  %-8s", bytes.c_str());
    line += text;
  }
  if (fields[instructionField]) {
    const std::string instruction = instructionText(record.pc, record.bytes, operandName);
    std::snprintf(text, sizeof text, "  %-24s", instruction.c_str());
    line += text;
  }
  if (fields[registersField]) {
    std::snprintf(text, sizeof text, "  A:%02X X:%02X Y:%02X S:%02X P:%02X", record.a, record.x,
                  record.y, record.s, record.p);
    line += text;
  }
  if (fields[flagsField]) line += "  " + flagLetters(record.p);
  if (fields[beamField]) {
    std::snprintf(text, sizeof text, "  L:%3d D:%3d", record.scanline, record.dot);
    line += text;
  }
  if (fields[cycleField]) line += "  CYC:" + std::to_string(record.cycle);
  if (fields[frameField]) line += "  F:" + std::to_string(record.frame);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

DialogTemplate traceLoggerTemplate() {
  using enum ControlKind;
  DialogTemplate form;
  form.number = 133;
  form.caption = "Trace Logger";
  form.width = 560;
  form.height = 300;
  form.controls = {
      {startButton, button, "&Start", 7, 6, 40, 14},
      {3301, label, "Keep the last", 52, 9, 46, 9},
      {linesEdit, edit, "30000", 100, 7, 40, 12},
      {3302, label, "instructions, if", 144, 9, 56, 9},
      {conditionEdit, edit, "", 202, 7, 200, 12},
      {newCodeBox, checkBox, "Only code not logged before", 408, 8, 140, 10},
      {list, monospaceList, "", 7, 40, 546, 236},
      {saveButton, button, "Sa&ve to file...", 7, 280, 70, 14},
      {status, label, "", 84, 283, 300, 9},
      {refreshBox, checkBox, "Refresh", 480, 282, 60, 10},
  };
  for (int field = 0; field < traceFieldCount; ++field)
    form.controls.push_back(
        {firstField + field, checkBox, fieldTexts[field], 7 + field * 70, 24, 66, 10});
  return form;
}

void showTraceTail(Dialog& dialog) {
  bool fields[traceFieldCount];
  chosenFields(dialog, fields);
  dialog.listReset(list);
  const std::vector<TraceRecord> newest = newestTraceRecords(shownLines);
  for (const TraceRecord& record : newest) dialog.listAdd(list, traceRecordText(record, fields));
  // Selects the last line, the newest record; with no records the index is -1.
  dialog.listSelect(list, static_cast<int>(newest.size()) - 1);
  dialog.setText(status, std::to_string(traceRecords().size()) + " instructions kept, " +
                             std::to_string(traceRingTotal()) + " since the start");
}

void traceLoggerProc(Dialog& dialog, const DialogEvent& event) {
  // Closing only hides the window; a running trace goes on.
  if (asksToClose(event)) {
    dialog.hide();
    return;
  }
  switch (event.kind) {
    case DialogEventKind::created:
      for (int field = 0; field < traceFieldCount; ++field)
        dialog.setChecked(firstField + field, fieldsAtFirst[field]);
      dialog.setChecked(refreshBox, true);
      break;
    case DialogEventKind::shown:
    case DialogEventKind::setFocus:
      showState(dialog);
      showTraceTail(dialog);
      break;
    case DialogEventKind::command:
      if (event.control == startButton) startOrStop(dialog);
      if (event.control == saveButton) saveTrace(dialog);
      // A field box changes only how kept records are printed, so the list is redrawn without
      // restarting the trace.
      if (event.control >= firstField && event.control < firstField + traceFieldCount)
        showTraceTail(dialog);
      break;
    default:
      break;
  }
}
