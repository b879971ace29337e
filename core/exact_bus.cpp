#include "core/exact_bus.h"

#include <cstring>

#include "apu/exact_apu.h"
#include "cart/board_clock.h"
#include "cart/board_lines.h"
#include "cart/mapper_plugin.h"
#include "core/bus.h"
#include "core/machine_observers.h"
#include "ppu/dot_ppu.h"
#include "ppu/ppu_state.h"

ExactMachine exactMachine;

namespace {

// Where in its cycle the CPU's access falls and where it samples /NMI, in
// master-clock ticks from the cycle's start: the sample comes a dot after the
// access, so an NMI may begin in the cycle whose $2002 read still saw no VBlank.
constexpr uint64_t accessPhase = 0;

uint64_t accessTick() { return tickOfCycle(exactMachine.cycle) + accessPhase; }
uint64_t samplePhase() { return accessPhase + exactMachine.ticksPerDot; }
uint64_t sampleTick() { return tickOfCycle(exactMachine.cycle) + samplePhase(); }

// The first cycle whose sample of /NMI falls at or after `tick`.
uint64_t cycleSeeing(uint64_t tick) {
  if (tick == neverCycle) return neverCycle;
  const uint64_t perCycle = exactMachine.ticksPerCycle;
  const uint64_t phase = samplePhase();
  return tick <= phase ? 0 : (tick - phase + perCycle - 1) / perCycle;
}

bool inOpenBusTable(const uint8_t* window) {
  return window >= machine.openBusTable &&
         window < machine.openBusTable + sizeof machine.openBusTable;
}

void refreshApuIrq() {
  ExactMachine& m = exactMachine;
  m.irqSources = static_cast<uint8_t>((m.irqSources & irqLatched) | exactApuIrqSources());
}

void apuEventsChanged() {
  refreshApuIrq();
  exactMachine.apuEvent = exactApuNextEvent();
  scheduleEvents();
}

// The board has run every cycle before `cycle`. Its clock keeps the board's
// time in the frame's cycle count, which follows.
void clockBoardTo(uint64_t cycle) {
  ExactMachine& m = exactMachine;
  if (!boardLines.cpuClock) {
    m.boardEvent = neverCycle;
    return;
  }
  if (cycle > m.boardCycle) {
    const uint32_t wait = boardLines.cpuClock(static_cast<uint32_t>(cycle - m.boardCycle));
    m.boardCycle = cycle;
    m.boardEvent = wait == 0 ? cycle : cycle + wait - 1;
  }
  machine.cycleCount = static_cast<uint32_t>(cycle - m.frameStart);
}

void samplePpu() {
  ExactMachine& m = exactMachine;
  dotPpuRunTo(sampleTick());
  const bool line = dotPpuNmiLine();
  if (line && !m.nmiLine) m.nmiPending = true;
  m.nmiLine = line;
  if (dotPpuTakeFrameEnd()) m.frameEnded = true;
  m.ppuEvent = cycleSeeing(dotPpuNextEvent());
  if (m.ppuEvent <= m.cycle) m.ppuEvent = m.cycle + 1;
}

// Back-to-back reads of a pad port are one read: its output enable stays on.
uint8_t padRead(int pad) {
  ExactMachine& m = exactMachine;
  if (m.padReadCycle[pad] + 1 != m.cycle) m.padReadValue[pad] = padSerialRead(pad) & 0x1F;
  m.padReadCycle[pad] = m.cycle;
  return m.dataBus = static_cast<uint8_t>((m.dataBus & 0xE0) | m.padReadValue[pad]);
}

// The pages the dot PPU fetches from: the pattern pages and the name tables.
struct PpuPages {
  uint8_t* patterns[8];
  uint8_t* names[4];

  static PpuPages now() {
    PpuPages pages;
    std::memcpy(pages.patterns, ppu.chrPages, sizeof pages.patterns);
    std::memcpy(pages.names, ppu.nameTablePages, sizeof pages.names);
    return pages;
  }
  void put() const {
    std::memcpy(ppu.chrPages, patterns, sizeof patterns);
    std::memcpy(ppu.nameTablePages, names, sizeof names);
  }
  bool operator==(const PpuPages&) const = default;
};

// A board that hears the PPU's fetches, or whose hook they call, may act on
// them with anything a write sets.
bool boardFollowsFetches() {
  return boardLines.ppuAddress || instanceEntry<MapperFetchHook>(instanceFetchHook);
}

void ppuUpToAccess() { dotPpuCatchUpTo(accessTick()); }

// A write the board handles, seen by the PPU at its dot. A board that
// follows the fetches may act on them with anything its registers hold: the
// PPU is brought up to the write first. Elsewhere, and in the work RAM's
// window, where such boards keep RAM and outer bank registers, a write can
// change only the pages the PPU reads; when it does, the dots still to run
// before the write run first, with the pages they had. The plain handler
// (work RAM, ROM) changes nothing the PPU sees.
void writeBoard(uint16_t address, uint8_t value) {
  const uintptr_t page = address >> 12;
  const MapperWriteHandler handler = machine.writeHandlers[page];
  if (handler == defaultWrite) return handler(page, address & 0xFFF, value);
  const bool workRamWindow = address >= 0x6000 && address < 0x8000;
  if (!workRamWindow && boardFollowsFetches()) {
    ppuUpToAccess();
    return handler(page, address & 0xFFF, value);
  }
  const PpuPages before = PpuPages::now();
  handler(page, address & 0xFFF, value);
  const PpuPages after = PpuPages::now();
  if (after == before) return;
  before.put();
  ppuUpToAccess();
  after.put();
}

uint8_t readApuStatus() {
  ExactMachine& m = exactMachine;
  const uint8_t status = exactApuReadStatus(m.cycle);
  apuEventsChanged();
  // The status does not reach the data bus; its bit 5 is what the bus held.
  return static_cast<uint8_t>(status | (m.dataBus & 0x20));
}

}  // namespace

uint8_t exactReadRegisterSpace(uint16_t address) {
  ExactMachine& m = exactMachine;
  if (address < 0x4000) {
    dotPpuRunTo(accessTick());
    m.dataBus = dotPpuReadRegister(address);
    // A status read that leaves /NMI as the CPU last saw it changes nothing
    // the CPU must look at before the PPU's next event (a VBlank edge the
    // read ran past is that event, due at the end of this very cycle).
    if ((address & 7) != 2 || dotPpuNmiLine() != m.nmiLine) ppuEventNow();
    return m.dataBus;
  }
  if (address < 0x4018) {
    if (address == 0x4015) return readApuStatus();
    if (address == 0x4016 || address == 0x4017) {
      frameCounts.padsReadThisFrame = true;
      return padRead(address & 1);
    }
    return m.dataBus;
  }
  // A board's registers answer through its read handler, with the board
  // caught up to this cycle.
  const uintptr_t page = address >> 12;
  if (machine.readHandlers[page] != defaultRead) {
    clockBoardTo(m.cycle);
    // What the board answers may hang on the PPU (a line counter's flags).
    ppuUpToAccess();
    return m.dataBus = static_cast<uint8_t>(machine.readHandlers[page](page, address & 0xFFF));
  }
  const uint8_t* window = machine.readPages[address >> 11];
  if (inOpenBusTable(window)) return m.dataBus;
  return m.dataBus = window[address & 0x7FF];
}

void exactWriteRegisterSpace(uint16_t address, uint8_t value) {
  ExactMachine& m = exactMachine;
  if (address < 0x4000) {
    dotPpuRunTo(accessTick());
    dotPpuWriteRegister(address, value);
    ppuEventNow();
  } else if (address >= 0x4018) {
    clockBoardTo(m.cycle);
    writeBoard(address, value);
    // What the board was written may move its next event.
    if (boardLines.cpuClock) m.boardEvent = m.cycle;
    scheduleEvents();
  } else if (address == 0x4014) {
    m.oamRequest = true;
    m.oamPage = value;
    requestDma();
  } else if (address == 0x4016) {
    padStrobe(value);
  } else {
    exactApuWrite(m.cycle, address, value);
    apuEventsChanged();
    // A $4015 write that starts the DMC with its buffer empty asks for the
    // first byte on a put cycle, its own or the next: the CPU halts on a get
    // and the read follows a dummy cycle, three cycles in all. The refills
    // ask on get cycles and take four, one more to align.
    if (address == 0x4015 && m.dmcRequest && m.dmcRequestCycle == m.cycle && (m.cycle & 1))
      ++m.dmcRequestCycle;
  }
}

void exactEvents() {
  ExactMachine& m = exactMachine;
  if (m.cycle >= m.apuEvent) {
    exactApuRunThrough(m.cycle);
    refreshApuIrq();
    m.apuEvent = exactApuNextEvent();
    if (m.apuEvent <= m.cycle) m.apuEvent = m.cycle + 1;
  }
  if (m.cycle >= m.boardEvent) clockBoardTo(m.cycle + 1);
  if (m.cycle >= m.ppuEvent) samplePpu();
  scheduleEvents();
}

void endExactBoardFrame() {
  ExactMachine& m = exactMachine;
  if (!boardLines.cpuClock) return;
  clockBoardTo(m.cycle);
  machine.cycleTarget = machine.cycleCount;
  endBoardFrame();
  machine.cycleTarget = 0;
}

// The DMC asks for its next sample byte. The byte is the one the DMA will
// read; the read itself, with what it does to the bus, happens when the CPU
// has been halted.
uint8_t exactDmcRequest(void*, uint16_t address) {
  ExactMachine& m = exactMachine;
  m.dmcRequest = true;
  m.dmcAddress = address;
  m.dmcRequestCycle = m.cycle;
  requestDma();
  return machine.readPages[address >> 11][address & 0x7FF];
}

uint8_t exactReadAtEvent(uint16_t address) {
  if (exactMachine.dmaPending) runDma(address);
  const uint8_t value = exactAccessRead(address);
  endCycle();
  return value;
}

void runDma(uint16_t address) {
  ExactMachine& m = exactMachine;
  // A DMC request that is still to come halts nothing yet.
  if (!m.oamRequest && m.dmcRequestCycle >= m.cycle) return;
  m.dmaPending = false;
  bool oam = m.oamRequest;
  m.oamRequest = false;
  uint16_t oamAddress = static_cast<uint16_t>(m.oamPage << 8);
  bool oamHolds = false;
  uint8_t oamByte = 0;
  // A DMC transfer needs a cycle after its halt before it may read.
  const uint64_t haltCycle = m.cycle;
  auto dmcReady = [&] {
    const uint64_t halted = m.dmcRequestCycle + 1 > haltCycle ? m.dmcRequestCycle + 1 : haltCycle;
    return m.cycle >= halted + 2;
  };
  // The halt cycle: the CPU's read happens and is thrown away.
  exactAccessRead(address);
  endCycle();
  while (oam || m.dmcRequest) {
    // The odd cycles are those the DMA unit reads on.
    const bool get = (m.cycle & 1) != 0;
    if (get && m.dmcRequest && dmcReady()) {
      noteMachineEvent(MachineEvent::dmcRead, m.dmcAddress, exactAccessRead(m.dmcAddress));
      m.dmcRequest = false;
      m.dmaPending = false;
    } else if (get && oam && !oamHolds) {
      oamByte = exactAccessRead(oamAddress);
      oamAddress = static_cast<uint16_t>(oamAddress + 1);
      oamHolds = true;
    } else if (!get && oamHolds) {
      exactAccessWrite(0x2004, oamByte);
      oamHolds = false;
      oam = (oamAddress & 0xFF) != 0;
    } else {
      exactAccessRead(address);
    }
    endCycle();
  }
  m.dmaPending = false;
}
