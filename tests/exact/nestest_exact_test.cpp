// nestest in its automation mode on the exact machine: before every
// instruction its registers and its CPU cycle since power-up are those of the
// reference log, documented and undocumented instructions alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "core/exact_machine.h"
#include "core/frame_scheduler.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "tests/exact/exact_fixture.h"

namespace {

struct Boundary {
  uint16_t pc;
  uint8_t a, x, y, p, s;
  uint64_t cycle;
};

// "C000  4C F5 C5  JMP $C5F5  A:00 X:00 Y:00 P:24 SP:FD PPU:  0, 21 CYC:7"
bool parseLogLine(const std::string& line, Boundary& out) {
  unsigned pc, a, x, y, p, s;
  unsigned long long cycle;
  const size_t registers = line.find("A:");
  const size_t cycles = line.find("CYC:");
  if (registers == std::string::npos || cycles == std::string::npos) return false;
  if (std::sscanf(line.c_str(), "%4x", &pc) != 1 ||
      std::sscanf(line.c_str() + registers, "A:%2x X:%2x Y:%2x P:%2x SP:%2x", &a, &x, &y, &p, &s) !=
          5 ||
      std::sscanf(line.c_str() + cycles, "CYC:%llu", &cycle) != 1)
    return false;
  out = Boundary{static_cast<uint16_t>(pc),
                 static_cast<uint8_t>(a),
                 static_cast<uint8_t>(x),
                 static_cast<uint8_t>(y),
                 static_cast<uint8_t>(p),
                 static_cast<uint8_t>(s),
                 cycle};
  return true;
}

std::vector<Boundary> seen;

bool record(void*, CpuAccess, uint16_t pc, uint8_t) {
  const CpuRegisters& r = machine.cpu;
  seen.push_back(Boundary{pc, r.a, r.x, r.y, composeStatus(false), r.s, exactMachine.cycle});
  return false;
}

TEST_F(ExactMachineTest, NestestFollowsItsReferenceLogCycleForCycle) {
  const std::string image = sharedRom("nestest.nes");
  const std::string log = sharedRom("nestest.log");
  if (image.empty() || log.empty()) GTEST_SKIP() << "../shared/roms is absent";
  std::vector<Boundary> reference;
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    Boundary b;
    ASSERT_TRUE(parseLogLine(line, b)) << line;
    reference.push_back(b);
  }
  ASSERT_EQ(loadImageFile("nestest.nes", readFileBytes(image)), 0);
  // Automation mode: the reset sequence has run its 7 cycles; start at $C000.
  ASSERT_EQ(exactMachine.cycle, 7u);
  machine.cpu.pc = 0xC000;
  decomposeStatus(0x24);

  seen.clear();
  seen.reserve(reference.size() + 40000);
  const int id = addCpuObserver(CpuObserver{accessExecute, 0x0000, 0xFFFF, record, nullptr});
  while (seen.size() < reference.size()) runOneFrame();
  removeCpuObserver(id);

  for (size_t i = 0; i < reference.size(); ++i) {
    const Boundary& want = reference[i];
    const Boundary& got = seen[i];
    SCOPED_TRACE("log line " + std::to_string(i + 1));
    ASSERT_EQ(got.pc, want.pc);
    ASSERT_EQ(got.a, want.a);
    ASSERT_EQ(got.x, want.x);
    ASSERT_EQ(got.y, want.y);
    ASSERT_EQ(got.p, want.p);
    ASSERT_EQ(got.s, want.s);
    ASSERT_EQ(got.cycle, want.cycle);
  }
  // The failure codes of the documented and the undocumented opcodes.
  EXPECT_EQ(memoryAreas.internalRam[2], 0);
  EXPECT_EQ(memoryAreas.internalRam[3], 0);
}

}  // namespace
