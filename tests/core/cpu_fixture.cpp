#include "tests/core/cpu_fixture.h"

#include "apu/apu.h"
#include "cart/host_table.h"
#include "cart/mapper_plugin.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/memory_areas.h"

std::vector<RecordedWrite> recordedWrites;

void recordWrite(uintptr_t page, uintptr_t offset, uintptr_t value) {
  recordedWrites.push_back({page, offset, value});
}

void CpuTest::SetUp() {
  MachineTest::SetUp();
  recordedWrites.clear();
  memoryAreas.internalRam = ram;
  memoryAreas.workRam = workRam.data();
  memoryAreas.chrRam = chrRam.data();
  memoryAreas.nameTables = nameTables.data();
  buildOpenBusTable();
  // Fills all 32 windows, so it has to run before mapPrg sets the upper 16.
  initPageTables();
  mapPrg(prg.data(), 32768);
  machine.cpu.s = 0xFD;
  // Nothing of an earlier test's sound unit (a running sample) carries over.
  apuReset(false, 0);
}

// Sixteen windows of 2 KB cover $8000-$FFFF, and smaller data repeats: with 16384 bytes, window 24
// ($C000) is back at offset 0. `bytes` must be a nonzero multiple of 2048. Writes go to the dummy
// page, so the data stays as it is.
void CpuTest::mapPrg(const uint8_t* data, uint32_t bytes) {
  for (int window = 16; window < 32; ++window) {
    machine.readPages[window] = const_cast<uint8_t*>(data) + ((window - 16) * 2048) % bytes;
    machine.writePages[window] = machine.dummyPage;
  }
}

void CpuTest::place(uint16_t address, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The address wraps after $FFFF, so three bytes placed at $FFFE end at $0000.
    const uint16_t at = static_cast<uint16_t>(address + i);
    if (at < 0x2000)
      ram[at & 0x7FF] = bytes[i];
    else if (at >= 0x8000)
      prg.at(at - 0x8000) = bytes[i];
    else if (at >= 0x6000 && machine.readPages[at >> 11] == machine.writePages[at >> 11])
      machine.writePages[at >> 11][at & 0x7FF] = bytes[i];  // work RAM mapped by the test
    else
      ADD_FAILURE() << "no memory to place a byte at " << at;
  }
}

uint32_t CpuTest::step() {
  const uint32_t before = machine.cycleCount;
  const uint16_t pc = machine.cpu.pc;
  // The opcode is taken straight from the page table, not through busRead, so fetching it has no
  // register side effects.
  executeOpcode(machine.readPages[pc >> 11][pc & 0x7FF]);
  return machine.cycleCount - before;
}

std::vector<std::string> FakeMapper::calls;
bool FakeMapper::createFails = false;
bool FakeMapper::defaultHandlerAtReset = false;

namespace {

uintptr_t fakeLibrary[libraryWordCount];
uintptr_t fakeInstance[instanceWordCount];

void fakeReset(uintptr_t* table, uintptr_t powerOn) {
  FakeMapper::calls.push_back("reset " + std::to_string(powerOn));
  // Looks at the handler before the next statement replaces it; in the other order this would be
  // false every time.
  FakeMapper::defaultHandlerAtReset =
      machine.writeHandlers[8] == defaultWrite && table == hostTable;
  machine.writeHandlers[8] = recordWrite;  // as a mapper installs its register handler
}

void fakeShutdown() { FakeMapper::calls.push_back("shutdown"); }

uintptr_t* fakeCreate(uintptr_t mapperNumber) {
  FakeMapper::calls.push_back("create " + std::to_string(mapperNumber));
  return FakeMapper::createFails ? nullptr : fakeInstance;
}

}  // namespace

void FakeMapper::install() {
  calls.clear();
  createFails = false;
  defaultHandlerAtReset = false;
  // The tables hold plain words, so function addresses are stored as integers, each at the index
  // its caller looks up.
  fakeLibrary[libraryCreateInstance] = reinterpret_cast<uintptr_t>(fakeCreate);
  fakeInstance[instanceReset] = reinterpret_cast<uintptr_t>(fakeReset);
  fakeInstance[instanceShutdown] = reinterpret_cast<uintptr_t>(fakeShutdown);
  mapperPlugin.mapperLibrary = fakeLibrary;
  fillHostTable();  // the soft reset installs the default handlers through it
}
