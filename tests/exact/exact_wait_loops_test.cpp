// Wait loops in the exact machine run in one step up to its next event: the
// frames of programs that wait on RAM, at the end of a picture, for an NMI or
// for a board's IRQ end exactly as when every cycle runs by itself (as frames
// the debugger watches do).
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/breakpoints.h"
#include "core/exact_machine.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/startup_sequence.h"
#include "tests/exact/exact_fixture.h"

namespace {

struct Snapshot {
  std::vector<uint8_t> ram;
  std::vector<size_t> pictures;   // a hash of every frame's picture
  std::vector<uint64_t> entries;  // the cycles at which interrupts were entered
  CpuRegisters cpu;
  uint64_t cycle;
  bool operator==(const Snapshot&) const = default;
};

class ExactWaitLoops : public ExactMachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  Snapshot run(const std::string& image, bool watched) {
    EXPECT_EQ(loadImageFile("image.nes", readFileBytes(image)), 0);
    // A breakpoint that never fires makes every frame run one cycle at a time.
    if (watched) addBreakpoint(Breakpoint{BreakKind::execute, 0x0001, 0x0001});
    std::vector<uint64_t> entries;
    const int observer = addEventObserver(
        eventBit(MachineEvent::nmi) | eventBit(MachineEvent::irq),
        [](void* context, MachineEvent, uint16_t, uint8_t) {
          static_cast<std::vector<uint64_t>*>(context)->push_back(exactMachine.cycle);
          return false;
        },
        &entries);
    std::vector<size_t> pictures;
    // The first picture after a load shows what the one before left.
    runForFrames(90, [&](int frame) {
      if (frame == 1) return;
      const auto& pixels = host.framePixels();
      pictures.push_back(std::hash<std::string_view>{}(
          std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size())));
    });
    removeEventObserver(observer);
    Snapshot s{std::vector<uint8_t>(memoryAreas.internalRam, memoryAreas.internalRam + 2048),
               pictures, entries, machine.cpu, exactMachine.cycle};
    setBreakpoints({});
    return s;
  }
};

TEST_P(ExactWaitLoops, FramesEndAsWhenEveryCycleRuns) {
  const std::string image = GetParam() == std::string("demo.nes")
                                ? std::string(ORVANDINE_BIN_DIR) + "/demo.nes"
                                : testRom(GetParam());
  const Snapshot watched = run(image, true);
  const Snapshot plain = run(image, false);
  EXPECT_EQ(plain.cycle, watched.cycle);
  EXPECT_EQ(plain.entries, watched.entries);
  EXPECT_TRUE(plain.cpu == watched.cpu);
  EXPECT_TRUE(plain.ram == watched.ram);
  EXPECT_TRUE(plain.pictures == watched.pictures);
}

INSTANTIATE_TEST_SUITE_P(Images, ExactWaitLoops,
                         ::testing::Values("demo.nes", "apu_square440.nes", "sprite_storm.nes",
                                           "mapper_mmc3.nes", "frame_counter.nes"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.erase(name.find('.'));
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

}  // namespace
