// Observers of the running machine: the CPU's accesses to chosen addresses
// (an instruction about to execute there, a data read or write there) and
// the start and end of every frame. Scripts and the debugger both watch the
// machine through these lists.
//
// While no CPU observer is registered the frame loop runs the plain
// interpreter, which knows nothing of them. With one, the interpreter looks
// each data access of an instruction up in `watchedAccesses` and reports a
// watched one through `notifyCpuObservers`, with the machine's registers up
// to date. Observers that may stop the machine (execute observers among them)
// make frames resumable, and the watched run loop then asks
// `cpuObserversStopBefore` at every instruction boundary. Every CPU model and
// frame loop calls these same functions at the same points, and
// `frameStarting` / `frameEnded` around every frame.
#pragma once

#include <cstdint>

enum CpuAccess : uint8_t {
  accessExecute = 1,  // before the instruction at the address runs
  accessRead = 2,     // an instruction read data there (after the read)
  accessWrite = 4,    // an instruction wrote data there (after the write)
};

// Called with the access, the bus address and the byte read or written (for
// execute, the opcode). Returning true stops the machine: before the
// instruction for execute, after the instruction that made the access for
// reads and writes, at an instruction boundary in both cases.
using CpuObserverFunction = bool (*)(void* context, CpuAccess access, uint16_t address,
                                     uint8_t value);

struct CpuObserver {
  uint8_t accesses = 0;  // CpuAccess bits
  uint16_t first = 0, last = 0;
  CpuObserverFunction notify = nullptr;
  void* context = nullptr;
  // An observer that never asks for a stop leaves frames plain (and fast)
  // while it watches data alone.
  bool mayStop = true;
};

// Returns the observer's id (never 0); removing an unknown id does nothing.
int addCpuObserver(const CpuObserver& observer);
void removeCpuObserver(int id);
void removeAllCpuObservers();
// Whether any CPU or event observer is registered: the interpreter then tells them.
extern bool cpuObserved;
// Whether one may stop the machine in the middle of a frame (an event
// observer, an execute observer, or a CPU observer that may stop): frames
// then run resumable.
extern bool observersMayStop;

// ---- for the interpreters ----
// Accesses that some observer watches, per address (CpuAccess bits).
extern uint8_t watchedAccesses[65536];
// Whether any observer watches reads: the interpreter looks reads up only then.
extern bool readsObserved;
// Whether any observer watches execution: checked before every instruction then.
extern bool executionObserved;

void notifyCpuObservers(CpuAccess access, uint16_t address, uint8_t value);
// The address of the instruction whose data access the observers are told
// of (the program counter has moved past it by then). The observing
// interpreters set it; the plain loop knows nothing of it.
extern uint16_t observedInstructionStart;

// Each data access of a CPU whose registers are in the machine while it runs.
inline void noteCpuRead(uint16_t address, uint8_t value) {
  if (watchedAccesses[address] & accessRead) [[unlikely]]
    notifyCpuObservers(accessRead, address, value);
}

inline void noteCpuWrite(uint16_t address, uint8_t value) {
  if (watchedAccesses[address] & accessWrite) [[unlikely]]
    notifyCpuObservers(accessWrite, address, value);
}

// Whether an observer asked for a stop that no boundary has taken yet (in a
// frame that cannot stop in the middle); takeObserverStop takes it, clearing
// `running`, so that the machine stops when the frame ends.
bool observerStopAsked();
void takeObserverStop();

// Set while something at the next boundary needs a look: a stop asked for
// by an observer, or the first boundary after such a stop.
extern bool observersNeedBoundary;
bool observersAtBoundary(uint16_t pc);

// At an instruction boundary, before the instruction at `pc`: true when an
// observer asks the machine to stop here; the machine's `running` is then
// cleared. The instruction the machine stopped before does not notify again
// when the machine goes on.
inline bool cpuObserversStopBefore(uint16_t pc) {
  if (!observersNeedBoundary && !(executionObserved && (watchedAccesses[pc] & accessExecute)))
    return false;
  return observersAtBoundary(pc);
}

// ---- events beside the CPU's accesses ----
enum class MachineEvent : uint8_t {
  nmi,            // the NMI was entered (address: the handler)
  irq,            // an IRQ was entered (address: the handler)
  mapperIrq,      // the cartridge raised its interrupt
  spriteZeroHit,  // the PPU found sprite 0 over the background
  vblankStart,    // vertical blank began
  ppuRead,        // PPU memory was read through $2007 (address: the PPU's, value: the byte)
  ppuWrite,       // PPU memory was written through $2007
  dmcRead,        // the sample channel's DMA read a byte (address: the CPU's)
  ppuFetch,       // the dot PPU's rendering read PPU memory (address, value as for ppuRead)
};
constexpr uint16_t eventBit(MachineEvent event) {
  return static_cast<uint16_t>(1u << static_cast<unsigned>(event));
}

// Returning true stops the machine before the next instruction.
using EventObserverFunction = bool (*)(void* context, MachineEvent event, uint16_t address,
                                       uint8_t value);
// `events`: eventBit()s. Returns the observer's id (never 0).
int addEventObserver(uint16_t events, EventObserverFunction notify, void* context);
void removeEventObserver(int id);

// The events some observer watches.
extern uint16_t observedEvents;
void notifyEventObservers(MachineEvent event, uint16_t address, uint8_t value);
// Called by the PPU, the CPU and the cartridge where each event happens.
inline void noteMachineEvent(MachineEvent event, uint16_t address = 0, uint8_t value = 0) {
  if (observedEvents & eventBit(event)) [[unlikely]]
    notifyEventObservers(event, address, value);
}

// ---- frames ----
enum class FrameEvent : uint8_t {
  starting,  // a frame is about to run
  ended,     // its picture is complete, before the pads are read for the next one
};
using FrameObserverFunction = void (*)(void* context, FrameEvent event);

int addFrameObserver(FrameObserverFunction notify, void* context);
void removeFrameObserver(int id);

// Frames run since the last power-on, and how many of them never read a pad.
struct FrameCounts {
  int64_t frames = 0;
  int64_t lagFrames = 0;
  bool lastFrameLagged = false;
  bool padsReadThisFrame = false;
};
extern FrameCounts frameCounts;

// Called by every frame loop: before a frame's first cycle, and when its
// picture is complete (before the pads are read for the next frame).
void frameStarting();
void frameEnded();
// The counts start again (power-on).
void resetFrameCounts();
// No observers, no counts: the start of the process.
void resetMachineObservers();
