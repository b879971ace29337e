// What happened where in the frame, for the event viewer: every CPU access
// of the PPU's, the APU's and the pads' registers, writes to the cartridge's
// registers, sprite and sample DMA, NMI, IRQ and the sprite-0 hit, each with the
// scanline and dot of the beam (core/beam_position.h) and the instruction's
// address. It records only while started, through the machine's observers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class BeamEventKind : uint8_t {
  ppuWrite,
  ppuRead,
  apuWrite,  // $4000-$4017 but $4014, pads included
  apuRead,
  mapperWrite,  // $4020-$5FFF and $8000-$FFFF
  spriteDma,    // $4014
  nmi,
  irq,
  spriteZeroHit,
  dmcDma,  // a byte of the sample channel read
};
constexpr int beamEventKinds = 10;

struct BeamEvent {
  BeamEventKind kind;
  int16_t scanline, dot;
  uint16_t address;  // the register, or the handler for an interrupt
  uint8_t value;
  uint16_t pc;  // the instruction that made the access
};

void startRecordingEvents();
void stopRecordingEvents();
bool recordingEvents();
// The last whole frame's events while the machine runs; those of the frame
// so far (or just finished) while it is stopped.
const std::vector<BeamEvent>& shownEvents();
const char* beamEventName(BeamEventKind kind);
// "241, 12  $2000 write $80  PC 8054".
std::string beamEventText(const BeamEvent& event);
