/*
 * Keeps the CPU's read table for $8000-$FFFF pointing either at the page the mapping chose or at a
 * 2 KB copy with bytes replaced. setCpuReadWindow makes that choice through shownPage, which
 * records the real page in `mapped` so that mappedReadPage can give it back. A mapping change
 * written straight into the table would show its bytes unsubstituted.
 */
#include "cart/read_substitution.h"

#include <cstring>

#include "core/machine_state.h"
#include "core/memory_changes.h"

namespace {

constexpr int windowBytes = 2048;
constexpr int firstWindow = 16;  // $8000
constexpr int windows = 16;

struct Substitutions {
  std::vector<ReadSubstitution> list;
  uint8_t* mapped[windows] = {};  // behind each window that shows its copy
};

Substitutions substitutions;
uint8_t copies[windows][windowBytes];

bool cartridgeWindow(int window) { return window >= firstWindow && window < firstWindow + windows; }

// The page to show for a mapped page: its copy when a substitution applies.
uint8_t* shownPage(int window, uint8_t* page) {
  const int index = window - firstWindow;
  // A window whose write page is the same memory is RAM; a copy of it would go stale at the first
  // write.
  if (!page || page == machine.dummyPage || machine.writePages[window] == page) return page;
  bool copied = false;
  for (const ReadSubstitution& s : substitutions.list) {
    const int offset = s.address & (windowBytes - 1);
    // The compare looks at the real page, not the copy, so of two matching entries for one address
    // the later wins.
    if (s.address / windowBytes != window || (s.compare && page[offset] != *s.compare)) continue;
    if (!copied) std::memcpy(copies[index], page, windowBytes);
    copied = true;
    copies[index][offset] = s.value;
  }
  if (!copied) return page;
  substitutions.mapped[index] = page;
  return copies[index];
}

}  // namespace

uint8_t* mappedReadPage(int window) {
  if (!cartridgeWindow(window)) return machine.readPages[window];
  uint8_t* shown = machine.readPages[window];
  const int index = window - firstWindow;
  return shown == copies[index] ? substitutions.mapped[index] : shown;
}

void setCpuReadWindow(int window, uint8_t* page) {
  noteMemoryChanged();
  if (substitutions.list.empty() || !cartridgeWindow(window)) {
    machine.readPages[window] = page;
    return;
  }
  machine.readPages[window] = shownPage(window, page);
}

void setReadSubstitutions(const std::vector<ReadSubstitution>& list) {
  noteMemoryChanged();
  uint8_t* mapped[windows];
  // Gather the real pages while `copies` and `mapped` still belong to the old list; a new copy
  // must not start from an old one.
  for (int i = 0; i < windows; ++i) mapped[i] = mappedReadPage(firstWindow + i);
  substitutions.list = list;
  for (int i = 0; i < windows; ++i) {
    machine.readPages[firstWindow + i] = mapped[i];
    setCpuReadWindow(firstWindow + i, mapped[i]);
  }
}

void refreshReadSubstitutions() {
  if (!substitutions.list.empty()) setReadSubstitutions(substitutions.list);
}
