/*
 * Narrows two sets of candidate bytes, one for internal RAM and one for $6000-$7FFF, by comparing
 * memory with a typed value or with the bytes of the previous step. A button press goes through
 * memorySearchProc to runMemorySearch, which reads the controls, applies the step to the checked
 * memories and lists the result. Snapshots and candidates live in file-level arrays, so they
 * outlast the hiding of the window and are cleared when it is created. A Find kind starts a new
 * set; the other kinds can only shrink the one left by earlier steps.
 */
#include "tools/memory_search.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "core/machine_interface.h"
#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "tools/companion_link.h"

namespace {

constexpr uint32_t workRamStart = 0x6000;
constexpr uint32_t workRamBytes = 8192;
constexpr int listedLines = 9;

// Zero until the first step: no byte is a candidate before a Find.
std::array<uint8_t, internalRamSize> ramSnapshot;
// Holds 1 for a byte still in the running and 0 otherwise, at the same index as the snapshot.
std::array<uint8_t, internalRamSize> ramCandidates;
std::array<uint8_t, workRamBytes> workRamSnapshot;
std::array<uint8_t, workRamBytes> workRamCandidates;

void forgetSearch() {
  ramSnapshot.fill(0);
  ramCandidates.fill(0);
  workRamSnapshot.fill(0);
  workRamCandidates.fill(0);
}

// The internal RAM from its block.
std::array<uint8_t, internalRamSize> currentRam() {
  std::array<uint8_t, internalRamSize> bytes{};
  // The area's size must not exceed internalRamSize, the length of the array being filled.
  for (uint32_t i = 0; i < memoryAreaSize(MemoryArea::internalRam); ++i)
    bytes[i] = peekMemory(MemoryArea::internalRam, i);
  return bytes;
}

// $6000-$7FFF as a CPU write would reach it: through the four 2 KB write windows.
std::array<uint8_t, workRamBytes> currentWorkRam() {
  std::array<uint8_t, workRamBytes> bytes{};
  for (uint32_t i = 0; i < workRamBytes; ++i)
    bytes[i] = peekWrittenMemory(static_cast<uint16_t>(workRamStart + i));
  return bytes;
}

// What the controls said when the button was pressed. It is read once, so both memories are tested
// under the same conditions.
struct SearchStep {
  SearchKind kind;
  std::optional<uint8_t> value;  // none: the field holds no number
  bool signedValues;
};

// The byte as a number for less and greater tests: 0xFF is -1 when signed and 255 when not.
int ordered(uint8_t byte, bool signedValues) {
  return signedValues ? static_cast<int8_t>(byte) : byte;
}

// These kinds ignore the old candidates and test all bytes of the memory again.
bool startsAfresh(SearchKind kind) {
  return kind == SearchKind::findEqual || kind == SearchKind::findLess ||
         kind == SearchKind::findGreater;
}

// Whether a byte passes the step's test: `now` is the byte at this step,
// `before` its snapshot from the last one. Without a number in the value
// field the value tests put no condition on the byte.
bool passes(const SearchStep& step, uint8_t now, uint8_t before) {
  // The 0 stands in for a missing number and never decides a test, since the value tests check
  // step.value first.
  const int value = step.value ? ordered(*step.value, step.signedValues) : 0;
  const int byte = ordered(now, step.signedValues);
  switch (step.kind) {
    case SearchKind::findEqual:
    case SearchKind::sieveEqual:
      // Equality compares the raw bytes, for which signedness makes no difference.
      return !step.value || now == *step.value;
    case SearchKind::findLess:
    case SearchKind::sieveLess:
      return !step.value || byte < value;
    case SearchKind::findGreater:
    case SearchKind::sieveGreater:
      return !step.value || byte > value;
    case SearchKind::same:
      return now == before;
    case SearchKind::different:
      return now != before;
    case SearchKind::increased:
      // Increase and decrease compare unsigned bytes whatever the Signed box says: 0x7F to 0x80 is
      // an increase, 0xFF to 0x00 a decrease.
      return now > before;
    case SearchKind::decreased:
      return now < before;
  }
  return false;
}

// One step over one memory; the snapshot then holds the bytes of this step.
void applyStep(const SearchStep& step, std::span<const uint8_t> current,
               std::span<uint8_t> snapshot, std::span<uint8_t> candidates) {
  const bool afresh = startsAfresh(step.kind);
  for (size_t i = 0; i < current.size(); ++i) {
    // The test needs the old snapshot byte, so it must come before the snapshot is overwritten
    // below. With an empty value field a Find keeps all bytes, which is how to begin a search for
    // an unknown value that later steps narrow by its changes.
    bool kept = (afresh || candidates[i]) && passes(step, current[i], snapshot[i]);
    candidates[i] = kept ? 1 : 0;
    // Rejected bytes are stored too, so a later Find has a full snapshot behind it. If a byte goes
    // 5, 7, 7 over three steps, "Increase" keeps it at the second and "Same" at the third.
    snapshot[i] = current[i];
  }
}

// The low 8 bits of the number in the value field, read as "%X" or "%d" would.
std::optional<uint8_t> searchValue(const Dialog& dialog) {
  const std::string text = dialog.text(searchValueEdit).substr(0, 255);
  const char* start = text.c_str();
  char* end = nullptr;
  // Larger and negative numbers are reduced to their low byte by the cast below: decimal 300 gives
  // 44, and -1 gives 0xFF. Text after the number is ignored.
  long long number = std::strtoll(start, &end, dialog.checked(searchHexCheck) ? 16 : 10);
  // No digits were read, which is different from a typed 0: the step then runs without a value.
  if (end == start) return std::nullopt;
  return static_cast<uint8_t>(number);
}

void showResults(Dialog& dialog) {
  dialog.listReset(searchResultList);
  int count = 0;
  // Both calls share count, so internal RAM fills the nine lines first and work RAM gets what is
  // left. Counting goes on past the ninth match to give the full total.
  auto list = [&](std::span<const uint8_t> candidates, std::span<const uint8_t> snapshot,
                  uint32_t firstAddress) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (!candidates[i]) continue;
      if (count < listedLines) {
        char line[16];
        // A line such as "6010", tab, "2A". showCandidateInSuite reads the address back from its
        // start, so the hex address must stay first. The byte is the one from the last step, not
        // the present one.
        std::snprintf(line, sizeof line, "%04X\t %02X", static_cast<unsigned>(firstAddress + i),
                      snapshot[i]);
        dialog.listAdd(searchResultList, line);
      }
      ++count;
    }
  };
  // Clearing a box leaves that memory's matches out of the list and the total, but its candidates
  // are kept.
  if (dialog.checked(searchRamCheck)) list(ramCandidates, ramSnapshot, 0);
  if (dialog.checked(searchWorkRamCheck)) list(workRamCandidates, workRamSnapshot, workRamStart);
  dialog.setText(searchMatchesText, "Matches Found " + std::to_string(count));
}

// Links each search button to its step. A control id not listed here starts no search.
constexpr std::pair<int, SearchKind> searchButtons[] = {
    {searchFindButton, SearchKind::findEqual},
    {searchFindLessButton, SearchKind::findLess},
    {searchFindGreaterButton, SearchKind::findGreater},
    {searchSieveButton, SearchKind::sieveEqual},
    {searchSieveLessButton, SearchKind::sieveLess},
    {searchSieveGreaterButton, SearchKind::sieveGreater},
    {searchSameButton, SearchKind::same},
    {searchDifferentButton, SearchKind::different},
    {searchIncreaseButton, SearchKind::increased},
    {searchDecreasedButton, SearchKind::decreased},
};

}  // namespace

DialogTemplate memorySearchTemplate() {
  using enum ControlKind;
  DialogTemplate result;
  result.number = 127;
  result.caption = "Memory Search";
  result.width = 232;
  result.height = 142;
  result.controls = {
      {searchRamCheck, checkBox, "ram", 7, 7, 30, 10},
      {searchWorkRamCheck, checkBox, "wram", 40, 7, 34, 10},
      {searchSignedCheck, checkBox, "Signed", 77, 7, 38, 10},
      {searchHexCheck, checkBox, "All Values in Hex", 118, 7, 80, 10},
      {searchValueEdit, edit, "", 7, 22, 60, 13},
      {searchFindButton, button, "Find", 7, 41, 40, 14},
      {searchFindLessButton, button, "Find <", 50, 41, 40, 14},
      {searchFindGreaterButton, button, "Find >", 93, 41, 40, 14},
      {searchSieveButton, button, "Sieve", 7, 58, 40, 14},
      {searchSieveLessButton, button, "Sieve <", 50, 58, 40, 14},
      {searchSieveGreaterButton, button, "Sieve >", 93, 58, 40, 14},
      {searchSameButton, button, "Same", 7, 75, 40, 14},
      {searchDifferentButton, button, "Different", 50, 75, 40, 14},
      {searchIncreaseButton, button, "Increase", 7, 92, 40, 14},
      {searchDecreasedButton, button, "Decreased", 50, 92, 40, 14},
      {searchResultList, listBox, "", 142, 22, 83, 100},
      {searchMatchesText, label, "Matches Found", 142, 126, 83, 10},
      // Filters that nothing uses; they stay hidden.
      {1055, groupBox, "Filters", 7, 110, 126, 28, true},
      {1045, checkBox, "Must be <", 12, 121, 45, 10, true},
      {1046, edit, "", 58, 120, 20, 12, true},
      {1047, checkBox, "Must be >", 80, 121, 45, 10, true},
      {1048, edit, "", 110, 120, 20, 12, true},
      {1042, dropDownList, "", 7, 110, 60, 40, true},
  };
  return result;
}

void runMemorySearch(Dialog& dialog, SearchKind kind) {
  const SearchStep step{kind, searchValue(dialog), dialog.checked(searchSignedCheck)};
  // An unchecked memory keeps both its candidates and its snapshot, so when it is checked again
  // the next step compares it with its own last step, however long ago that was.
  if (dialog.checked(searchRamCheck)) applyStep(step, currentRam(), ramSnapshot, ramCandidates);
  if (dialog.checked(searchWorkRamCheck))
    applyStep(step, currentWorkRam(), workRamSnapshot, workRamCandidates);
  showResults(dialog);
}

void showCandidateInSuite(Dialog& dialog) {
  if (suiteWindow == 0) return;
  const std::string line =
      dialog.listItemText(searchResultList, dialog.listSelection(searchResultList));
  char* end = nullptr;
  // Parsing stops at the tab, so the byte shown after it is not taken in. A line without a leading
  // hex number ends the method below.
  unsigned long address = std::strtoul(line.c_str(), &end, 16);
  if (end == line.c_str()) return;
  // The address decides the block, and the suite gets an offset within it: $6010 becomes offset
  // 0x10 of blockWram. Nothing is shown if the block does not exist.
  if (address < internalRamSize && blockDirectory.exists(blockRam))
    showByteInSuite(blockRam, static_cast<uint32_t>(address));
  else if (address >= workRamStart && address < workRamStart + workRamBytes &&
           blockDirectory.exists(blockWram))
    showByteInSuite(blockWram, static_cast<uint32_t>(address - workRamStart));
}

void memorySearchProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::created:
      // The window is made once, at start-up: the search starts empty.
      forgetSearch();
      break;
    case DialogEventKind::command:
      // List events are dealt with here and return, so selecting a line never reaches the button
      // table.
      if (event.control == searchResultList) {
        if (event.notification == Notification::doubleClick) showCandidateInSuite(dialog);
        return;
      }
      for (const auto& [button, kind] : searchButtons)
        if (event.control == button) return runMemorySearch(dialog, kind);
      break;
    case DialogEventKind::close:
      dialog.hide();
      break;
    default:
      break;
  }
}
