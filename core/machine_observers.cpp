/*
 * Keeps the lists of CPU, event and frame observers and tells them what happens in the machine.
 * Adding or removing a CPU or event observer rebuilds the lookup table and flags that the
 * interpreters test, so unwatched accesses cost little. An observer's wish to stop is held in
 * `stopAsked` until an instruction boundary or `takeObserverStop` turns it into a cleared
 * `running`. Lists may change during a notification, which is why removal marks an entry with id 0
 * and erases it only when no walk is under way.
 */
#include "core/machine_observers.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/cpu_access.h"
#include "core/machine_state.h"
#include "nsf/music_player.h"

bool cpuObserved = false;
bool observersMayStop = false;
uint8_t watchedAccesses[65536] = {};
bool readsObserved = false;
uint16_t observedInstructionStart = 0;
bool executionObserved = false;
bool observersNeedBoundary = false;
uint16_t observedEvents = 0;
FrameCounts frameCounts;

namespace {

struct CpuEntry {
  int id;
  CpuObserver observer;
};

struct EventEntry {
  int id;
  uint16_t events;
  EventObserverFunction notify;
  void* context;
};

struct FrameEntry {
  int id;
  FrameObserverFunction notify;
  void* context;
};

// Removed entries are only marked while a notification walks the list, so
// an observer may remove itself or others from inside its call.
std::vector<CpuEntry> cpuEntries;
std::vector<EventEntry> eventEntries;
std::vector<FrameEntry> frameEntries;
// A depth and not a flag, since an observer's call may lead to another notification. It covers the
// three lists together, so entries are erased only once the outermost walk is over.
int notifying = 0;
// Shared by the three lists, so an id from one never matches an entry in another. It is raised
// before use, which leaves 0 free to mean refused or removed.
int lastId = 0;

bool stopAsked = false;
// The boundary the machine stopped at for an execute observer, -1 for none.
int stoppedBeforePc = -1;

template <class Entries>
void dropRemoved(Entries& entries) {
  if (notifying == 0) std::erase_if(entries, [](const auto& entry) { return entry.id == 0; });
}

// Starts from nothing, because bits of overlapping ranges cannot be taken out singly: if one
// observer watches reads at $10-$20 and another writes at $20, then $20 holds 2 | 4 = 6, and
// removing the first must leave 4.
void rebuildWatchTable() {
  dropRemoved(cpuEntries);
  std::memset(watchedAccesses, 0, sizeof watchedAccesses);
  uint8_t all = 0;
  bool mayStop = false;
  for (const CpuEntry& entry : cpuEntries) {
    // Marked entries can still be in the list here if an observer was removed during a walk.
    if (entry.id == 0) continue;
    const CpuObserver& o = entry.observer;
    // The counter is wider than an address; a 16-bit one would wrap from $FFFF to 0 and never
    // finish a range that ends there.
    for (uint32_t a = o.first; a <= o.last; ++a) watchedAccesses[a] |= o.accesses;
    all |= o.accesses;
    mayStop = mayStop || o.mayStop;
  }
  dropRemoved(eventEntries);
  observedEvents = 0;
  for (const EventEntry& entry : eventEntries)
    if (entry.id != 0) observedEvents |= entry.events;
  cpuObserved = all != 0 || observedEvents != 0;
  readsObserved = (all & accessRead) != 0;
  executionObserved = (all & accessExecute) != 0;
  // Execute and event observers count as able to stop whatever `mayStop` says; the field matters
  // only to observers of data alone.
  observersMayStop = mayStop || executionObserved || observedEvents != 0;
}

void stopMachine() {
  machine.running = false;
  // Makes the first boundary after the machine goes on come through `observersAtBoundary`, which
  // uses up `stoppedBeforePc`.
  observersNeedBoundary = true;
}

}  // namespace

int addCpuObserver(const CpuObserver& observer) {
  // An observer without a function, or with its range reversed, is refused with 0 and changes
  // nothing.
  if (!observer.notify || observer.first > observer.last) return 0;
  cpuEntries.push_back(CpuEntry{++lastId, observer});
  rebuildWatchTable();
  return lastId;
}

void removeCpuObserver(int id) {
  for (CpuEntry& entry : cpuEntries)
    if (id != 0 && entry.id == id) entry.id = 0;
  rebuildWatchTable();
}

void removeAllCpuObservers() {
  for (CpuEntry& entry : cpuEntries) entry.id = 0;
  rebuildWatchTable();
}

void notifyCpuObservers(CpuAccess access, uint16_t address, uint8_t value) {
  ++notifying;
  // Entries added during the walk wait for the next access.
  const size_t count = cpuEntries.size();
  for (size_t i = 0; i < count; ++i) {
    // A copy, because the observer may add others and so move the vector's storage during its own
    // call.
    const CpuEntry entry = cpuEntries[i];
    const CpuObserver& o = entry.observer;
    if (entry.id == 0 || !(o.accesses & access) || address < o.first || address > o.last) continue;
    // A stop does not cut the walk short; the remaining observers still hear of this access.
    if (o.notify(o.context, access, address, value)) stopAsked = true;
  }
  --notifying;
  if (notifying == 0) dropRemoved(cpuEntries);
  // The instruction under way is allowed to finish; the next boundary takes the stop.
  if (stopAsked) observersNeedBoundary = true;
}

int addEventObserver(uint16_t events, EventObserverFunction notify, void* context) {
  if (!notify || events == 0) return 0;
  eventEntries.push_back(EventEntry{++lastId, events, notify, context});
  rebuildWatchTable();
  return lastId;
}

void removeEventObserver(int id) {
  for (EventEntry& entry : eventEntries)
    if (id != 0 && entry.id == id) entry.id = 0;
  rebuildWatchTable();
}

void notifyEventObservers(MachineEvent event, uint16_t address, uint8_t value) {
  ++notifying;
  // Fixed before the walk, so an observer added by a callback is not told of the event that led to
  // its adding.
  const size_t count = eventEntries.size();
  for (size_t i = 0; i < count; ++i) {
    const EventEntry entry = eventEntries[i];
    if (entry.id == 0 || !(entry.events & eventBit(event))) continue;
    if (entry.notify(entry.context, event, address, value)) stopAsked = true;
  }
  --notifying;
  if (notifying == 0) dropRemoved(eventEntries);
  if (stopAsked) observersNeedBoundary = true;
}

bool observerStopAsked() { return stopAsked; }

// Clears the request as well as `running`, so the same stop is not taken a second time at the next
// boundary.
void takeObserverStop() {
  stopAsked = false;
  observersNeedBoundary = false;
  machine.running = false;
}

bool observersAtBoundary(uint16_t pc) {
  // Valid for one boundary only. After a stop before $8000, going on at $8000 skips the
  // notification once; when a loop comes back there, the observers are told again.
  const int resumedAt = std::exchange(stoppedBeforePc, -1);
  observersNeedBoundary = false;
  // A stop left by a data access or an event comes first. Execute observers at this address have
  // not been told yet, so they are told when the machine goes on.
  if (std::exchange(stopAsked, false)) {
    stopMachine();
    return true;
  }
  if (!executionObserved || !(watchedAccesses[pc] & accessExecute) || resumedAt == pc) return false;
  // Set before the call, so an execute observer finds its own instruction's address here.
  observedInstructionStart = pc;
  notifyCpuObservers(accessExecute, pc, pageRead(pc));
  if (!std::exchange(stopAsked, false)) {
    observersNeedBoundary = false;
    return false;
  }
  stoppedBeforePc = pc;
  stopMachine();
  return true;
}

int addFrameObserver(FrameObserverFunction notify, void* context) {
  if (!notify) return 0;
  frameEntries.push_back(FrameEntry{++lastId, notify, context});
  return lastId;
}

void removeFrameObserver(int id) {
  for (FrameEntry& entry : frameEntries)
    if (id != 0 && entry.id == id) entry.id = 0;
  // The watch table holds nothing about frames, so no rebuild is needed.
  dropRemoved(frameEntries);
}

namespace {

void notifyFrameObservers(FrameEvent event) {
  if (frameEntries.empty()) return;
  ++notifying;
  const size_t count = frameEntries.size();
  for (size_t i = 0; i < count; ++i) {
    const FrameEntry entry = frameEntries[i];
    if (entry.id != 0) entry.notify(entry.context, event);
  }
  --notifying;
  dropRemoved(frameEntries);
}

}  // namespace

void frameStarting() {
  // Cleared before the observers are told, so a pad read noted from here on counts for the new
  // frame.
  frameCounts.padsReadThisFrame = false;
  notifyFrameObservers(FrameEvent::starting);
}

void frameEnded() {
  // A frame in which no pad read was noted is a lag frame: 100 frames with reads in 97 of them
  // give `lagFrames` 3. The counts are settled before the observers run, so they already include
  // the frame that ended.
  frameCounts.lastFrameLagged = !frameCounts.padsReadThisFrame;
  if (frameCounts.lastFrameLagged) ++frameCounts.lagFrames;
  ++frameCounts.frames;
  musicFrameEnded();
  notifyFrameObservers(FrameEvent::ended);
}

void resetFrameCounts() { frameCounts = FrameCounts{}; }

void resetMachineObservers() {
  // Events are marked before `removeAllCpuObservers`, whose rebuild then clears their flags too.
  for (EventEntry& entry : eventEntries) entry.id = 0;
  removeAllCpuObservers();
  for (FrameEntry& entry : frameEntries) entry.id = 0;
  dropRemoved(frameEntries);
  stopAsked = false;
  stoppedBeforePc = -1;
  observersNeedBoundary = false;
  resetFrameCounts();
}
