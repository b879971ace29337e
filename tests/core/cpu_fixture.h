// A bare machine for CPU and bus tests: internal RAM, the open-bus table and
// the page tables as at start-up, and a 32 KB PRG buffer of the test's own
// mapped at $8000-$FFFF the way a mapper maps ROM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "tests/support/machine_fixture.h"

class CpuTest : public MachineTest {
 protected:
  void SetUp() override;

  // Places bytes at a CPU address: internal RAM below $0800, PRG from $8000.
  void place(uint16_t address, const std::vector<uint8_t>& bytes);
  void placeWord(uint16_t address, uint16_t word) {
    place(address, {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
  }
  // Executes the one instruction at pc; returns the cycles it took.
  uint32_t step();
  // Sets pc and executes one instruction there.
  uint32_t runAt(uint16_t pc) {
    machine.cpu.pc = pc;
    return step();
  }
  void mapPrg(const uint8_t* data, uint32_t bytes);  // 16 or 32 KB at $8000

  uint8_t ram[2048] = {};
  std::vector<uint8_t> prg = std::vector<uint8_t>(32768, 0xEA);
  std::vector<uint8_t> workRam = std::vector<uint8_t>(65536);
  std::vector<uint8_t> chrRam = std::vector<uint8_t>(16384);
  std::vector<uint8_t> nameTables = std::vector<uint8_t>(8192);
};

// A mapper plug-in of the test's own, installed in place of the real one's
// library table, that records what the machine asks of it.
struct FakeMapper {
  // "create N", "reset 1", "reset 0", "shutdown"
  static std::vector<std::string> calls;
  static bool createFails;
  // Whether write handler 8 was the default one when the last reset ran.
  static bool defaultHandlerAtReset;
  static void install();
};

// What the 16 write handlers receive.
struct RecordedWrite {
  uintptr_t page, offset, value;
  bool operator==(const RecordedWrite&) const = default;
};
extern std::vector<RecordedWrite> recordedWrites;
void recordWrite(uintptr_t page, uintptr_t offset, uintptr_t value);
