/*
 * Collects a frame's events in one list while the list of the frame before stays readable. The
 * observers of CPU accesses and machine events all end in record, which adds the beam's position;
 * the frame observer swaps the two lists when a frame starts. Starting registers the observers and
 * keeps their ids, and stopping removes them by those ids and empties both lists.
 */
#include "tools/event_recorder.h"

#include <cstdio>

#include "core/beam_position.h"
#include "core/machine_interface.h"
#include "core/machine_observers.h"

namespace {

// More than a frame holds but for a program that does nothing else.
constexpr size_t mostEvents = 32768;

std::vector<BeamEvent> current, last;
std::vector<int> cpuIds;
int eventId = 0, frameId = 0;

void record(BeamEventKind kind, uint16_t address, uint8_t value, uint16_t pc) {
  // Once the list is full, further events are dropped until the next frame start empties it, so
  // the earliest ones are kept.
  if (current.size() >= mostEvents) return;
  const FramePosition at = beamPosition();
  current.push_back(BeamEvent{kind, static_cast<int16_t>(at.scanline), static_cast<int16_t>(at.dot),
                              address, value, pc});
}

// The tests climb through the address space, so $4014 must come before the $4018 limit: a write
// there is sprite DMA, a read an APU read. The last return needs no test of the access because the
// observers above $4017 ask for writes alone.
BeamEventKind accessKind(CpuAccess access, uint16_t address) {
  const bool write = access == accessWrite;
  if (address < 0x4000) return write ? BeamEventKind::ppuWrite : BeamEventKind::ppuRead;
  if (address == 0x4014 && write) return BeamEventKind::spriteDma;
  if (address < 0x4018) return write ? BeamEventKind::apuWrite : BeamEventKind::apuRead;
  return BeamEventKind::mapperWrite;
}

bool accessSeen(void*, CpuAccess access, uint16_t address, uint8_t value) {
  record(accessKind(access, address), address, value, observedInstructionStart);
  return false;
}

bool eventSeen(void*, MachineEvent event, uint16_t address, uint8_t value) {
  switch (event) {
    case MachineEvent::nmi:
      record(BeamEventKind::nmi, address, 0, address);
      break;
    case MachineEvent::irq:
      record(BeamEventKind::irq, address, 0, address);
      break;
    case MachineEvent::dmcRead:
      record(BeamEventKind::dmcDma, address, value, readCpuRegister(CpuRegister::pc));
      break;
    default:
      // The sprite-0 hit is the one subscribed event left. Another event bit in
      // startRecordingEvents needs its own case here, or it would be recorded as a hit.
      record(BeamEventKind::spriteZeroHit, 0, 0, readCpuRegister(CpuRegister::pc));
      break;
  }
  return false;
}

void frameSeen(void*, FrameEvent event) {
  if (event != FrameEvent::starting) return;
  last.swap(current);
  current.clear();
}

}  // namespace

void startRecordingEvents() {
  if (recordingEvents()) return;
  current.reserve(4096);
  last.reserve(4096);
  const CpuObserver observers[] = {
      {accessRead | accessWrite, 0x2000, 0x3FFF, accessSeen, nullptr},
      {accessRead | accessWrite, 0x4000, 0x4017, accessSeen, nullptr},
      {accessWrite, 0x4020, 0x5FFF, accessSeen, nullptr},
      {accessWrite, 0x8000, 0xFFFF, accessSeen, nullptr},
  };
  for (const CpuObserver& observer : observers) cpuIds.push_back(addCpuObserver(observer));
  eventId =
      addEventObserver(eventBit(MachineEvent::nmi) | eventBit(MachineEvent::irq) |
                           eventBit(MachineEvent::spriteZeroHit) | eventBit(MachineEvent::dmcRead),
                       eventSeen, nullptr);
  frameId = addFrameObserver(frameSeen, nullptr);
}

void stopRecordingEvents() {
  // A second call, as when the viewer is hidden and then destroyed, finds no CPU ids and passes 0
  // to the other two removals.
  for (int id : cpuIds) removeCpuObserver(id);
  cpuIds.clear();
  removeEventObserver(eventId);
  removeFrameObserver(frameId);
  eventId = frameId = 0;
  current.clear();
  last.clear();
}

// Relies on addFrameObserver giving ids other than 0.
bool recordingEvents() { return frameId != 0; }

// The list stays live: a frame start or a stop changes it, so keep no pointer to an event past
// that.
const std::vector<BeamEvent>& shownEvents() { return machineRunning() ? last : current; }

const char* beamEventName(BeamEventKind kind) {
  // In the order of BeamEventKind, whose value is the index.
  static const char* const names[beamEventKinds] = {
      "PPU write",  "PPU read", "APU write", "APU read",     "mapper write",
      "sprite DMA", "NMI",      "IRQ",       "sprite 0 hit", "sample DMA"};
  return names[static_cast<int>(kind)];
}

std::string beamEventText(const BeamEvent& event) {
  char text[96];
  switch (event.kind) {
    case BeamEventKind::nmi:
    case BeamEventKind::irq:
      std::snprintf(text, sizeof text, "%d, %d  %s to $%04X", event.scanline, event.dot,
                    beamEventName(event.kind), event.address);
      break;
    case BeamEventKind::dmcDma:
      std::snprintf(text, sizeof text, "%d, %d  %s $%04X = $%02X", event.scanline, event.dot,
                    beamEventName(event.kind), event.address, event.value);
      break;
    case BeamEventKind::spriteZeroHit:
      std::snprintf(text, sizeof text, "%d, %d  %s", event.scanline, event.dot,
                    beamEventName(event.kind));
      break;
    default:
      std::snprintf(text, sizeof text, "%d, %d  $%04X %s $%02X  PC %04X", event.scanline, event.dot,
                    event.address, beamEventName(event.kind), event.value, event.pc);
      break;
  }
  return text;
}
