// The machine's one interface: observers of CPU accesses and frames, reads
// without side effects, writes by area, registers and states in memory, on
// whole frames of a test program.
#include "core/machine_interface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/bus.h"
#include "core/debugger.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/tv_system.h"
#include "input/pads.h"
#include "platform/command_ids.h"
#include "ppu/ppu_state.h"
#include "tests/support/machine_fixture.h"

namespace {

// Reads whitespace-separated triples: a word that is ignored, a hexadecimal address, and a label
// whose first character is dropped. A file that cannot be opened gives an empty map, which SetUp
// catches; a label listed twice keeps its last address.
std::map<std::string, uint16_t> readLabels(const std::string& name) {
  std::map<std::string, uint16_t> labels;
  std::ifstream in(testRom(name + ".labels"));
  std::string al, address, label;
  while (in >> al >> address >> label)
    labels[label.substr(1)] = static_cast<uint16_t>(std::stoul(address, nullptr, 16));
  return labels;
}

struct Seen {
  CpuAccess access;
  uint16_t address;
  uint8_t value;
  uint16_t pcAfter;  // where the CPU stood when told
  bool operator==(const Seen&) const = default;
};

// What an observer was told, and whether it asks for a stop.
struct Recorder {
  std::vector<Seen> seen;
  bool stop = false;
  // Zero means that nothing is to be removed.
  int removeOnCall = 0;  // an id the observer removes when first called

  // Static, so that it fits a plain function pointer; the recorder comes back through the context.
  // The return value is the request to stop.
  static bool notify(void* context, CpuAccess access, uint16_t address, uint8_t value) {
    auto* self = static_cast<Recorder*>(context);
    self->seen.push_back({access, address, value, machine.cpu.pc});
    // The id is zeroed before the removal starts, so a further call could not remove it a second
    // time.
    if (self->removeOnCall) removeCpuObserver(std::exchange(self->removeOnCall, 0));
    return self->stop;
  }
  // The observer carries this recorder's address, so the recorder must stay alive and in place for
  // as long as it can be told of accesses.
  CpuObserver watching(uint8_t accesses, uint16_t first, uint16_t last, bool mayStop = true) {
    return CpuObserver{accesses, first, last, notify, this, mayStop};
  }
};

class MachineInterfaceTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    ASSERT_EQ(loadImageFile("debug_targets.nes", readFileBytes(testRom("debug_targets.nes"))), 0);
    labels = readLabels("debug_targets");
    // Without this check a missing label file would show up later as an exception from at().
    ASSERT_TRUE(labels.count("writeTarget")) << "no labels for debug_targets";
  }
  // Throws on an unknown label, where operator[] would add it with address 0 and let a test watch
  // the wrong place.
  uint16_t at(const std::string& label) { return labels.at(label); }

  std::map<std::string, uint16_t> labels;
};

TEST_F(MachineInterfaceTest, ObserversSeeEachAccessOfTheirKindAndAddress) {
  Recorder writes, reads, executes, elsewhere;
  const int w = addCpuObserver(writes.watching(accessWrite, 0x0000, 0x0000));
  addCpuObserver(reads.watching(accessRead, 0x0001, 0x0001));
  addCpuObserver(executes.watching(accessExecute, at("writeTarget"), at("writeTarget")));
  addCpuObserver(elsewhere.watching(accessWrite | accessRead, 0x0700, 0x07FF));
  EXPECT_TRUE(cpuObserved);
  ASSERT_EQ(runForFrames(3), 3);

  // Once a frame: `sta target` ($85) executes, writes $5A to $00, then `lda value` reads $01.
  ASSERT_EQ(writes.seen.size(), 3u);
  ASSERT_EQ(executes.seen.size(), 3u);
  ASSERT_EQ(reads.seen.size(), 3u);
  // Execution is told before the instruction runs: the value is its opcode and the PC still stands
  // on it. The write below is told with the PC already on the next instruction.
  EXPECT_EQ(executes.seen[0], (Seen{accessExecute, at("writeTarget"), 0x85, at("writeTarget")}));
  EXPECT_EQ(writes.seen[0], (Seen{accessWrite, 0x0000, 0x5A, at("readValue")}));
  EXPECT_EQ(reads.seen[0].address, 0x0001);
  EXPECT_TRUE(elsewhere.seen.empty());

  // Taking one observer away must leave the others working: after one more frame the writes stay
  // at 3 while the reads go from 3 to 4.
  removeCpuObserver(w);
  runForFrames(1);
  EXPECT_EQ(writes.seen.size(), 3u);
  EXPECT_EQ(reads.seen.size(), 4u);
}

TEST_F(MachineInterfaceTest, WatchedFramesRunExactlyAsPlainOnes) {
  const std::vector<uint8_t> start = machineState();
  runForFrames(20);
  const std::vector<uint8_t> plain = machineState();

  // Both runs start from the same state, so a difference in the final states can only come from
  // the observer being there.
  ASSERT_EQ(loadMachineState(start), 0);
  Recorder unused;
  addCpuObserver(unused.watching(accessWrite | accessRead | accessExecute, 0x0600, 0x06FF));
  runForFrames(20);
  EXPECT_EQ(machineState(), plain);
}

TEST_F(MachineInterfaceTest, AnObserverMayRemoveItselfWhileBeingTold) {
  Recorder once;
  // The id exists only once the observer is added. No frame runs before it is stored, so the first
  // call already finds it.
  once.removeOnCall = addCpuObserver(once.watching(accessWrite, 0x0000, 0x0000));
  runForFrames(3);
  EXPECT_EQ(once.seen.size(), 1u);
  EXPECT_FALSE(cpuObserved);
}

TEST_F(MachineInterfaceTest, AStopIsTakenAtTheNextInstructionBoundary) {
  struct Case {
    const char* name;
    uint8_t access;
    uint16_t address;
    // Passed on to the observer. The rows with false also get a second observer, on execution.
    bool mayStop;
    const char* stopsBefore;
  };
  // Execute stops before the instruction, a write after the one that wrote.
  const Case cases[] = {
      {"execute", accessExecute, at("writeTarget"), false, "writeTarget"},
      {"write", accessWrite, 0x0000, true, "readValue"},
      // Execution watched by another observer lets frames stop in the middle too.
      {"write beside execution", accessWrite, 0x0000, false, "readValue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder stopper, other;
    stopper.stop = true;
    const int id = addCpuObserver(stopper.watching(c.access, c.address, c.address, c.mayStop));
    // Watches execution at an address where nothing needs to run; its presence is what matters.
    // Zero stands for no second observer, and the removal at the end of the turn is then called
    // with 0.
    const int otherId =
        c.mayStop ? 0 : addCpuObserver(other.watching(accessExecute, 0x0700, 0x0700, false));
    runForFrames(2);
    EXPECT_FALSE(machine.running);
    EXPECT_EQ(machine.cpu.pc, at(c.stopsBefore));
    // Two frames were asked for but the access was told once, so the run ended within the first.
    ASSERT_EQ(stopper.seen.size(), 1u);

    // Going on (the rest of the frame, then one more) does not tell of the
    // same access again before the next frame's.
    stopper.stop = false;
    runForFrames(2);
    EXPECT_EQ(stopper.seen.size(), 2u);
    // The recorders belong to this turn of the loop, so their observers must go before the next
    // turn begins.
    removeCpuObserver(id);
    removeCpuObserver(otherId);
  }
}

TEST_F(MachineInterfaceTest, AnObserverThatSaidItNeverStopsStopsAtTheEndOfTheFrame) {
  Recorder stopper;
  stopper.stop = true;
  addCpuObserver(stopper.watching(accessWrite, 0x0000, 0x0000, false));
  int frames = 0;
  // Counts the pumps while the run command is working; one pump means that the run ended after a
  // single frame.
  host.setPumpHandler([&] { ++frames; });
  runCommand(cmdRun);
  // The handler refers to a local variable, so it is taken out before that variable goes away.
  host.setPumpHandler(nullptr);
  EXPECT_EQ(frames, 1);
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(stopper.seen.size(), 1u);
  // The frame ran whole: the next begins where frames begin, with no budget left over.
  EXPECT_EQ(machine.cycleTarget, 0u);
}

TEST_F(MachineInterfaceTest, FrameObserversAndCountsFollowEveryFrame) {
  std::vector<FrameEvent> events;
  // Captures nothing, so it converts to a plain function pointer; the list of events travels as
  // the context.
  auto note = [](void* context, FrameEvent event) {
    static_cast<std::vector<FrameEvent>*>(context)->push_back(event);
  };
  const int id = addFrameObserver(note, &events);
  const int64_t before = frameCounts.frames;
  runForFrames(2);
  EXPECT_EQ(events, (std::vector<FrameEvent>{FrameEvent::starting, FrameEvent::ended,
                                             FrameEvent::starting, FrameEvent::ended}));
  EXPECT_EQ(frameCounts.frames, before + 2);
  // The program never reads a pad.
  EXPECT_TRUE(frameCounts.lastFrameLagged);
  // Holds for the whole count since power-on, not just the two frames run here.
  EXPECT_EQ(frameCounts.lagFrames, frameCounts.frames);
  removeFrameObserver(id);
  runForFrames(1);
  // Still the four events of the two observed frames: the third frame ran after the removal.
  EXPECT_EQ(events.size(), 4u);
  powerOnMachine();
  EXPECT_EQ(frameCounts.frames, 0);
}

TEST_F(MachineInterfaceTest, PeeksLeaveRegistersAsTheyAre) {
  runForFrames(1);
  // Sets up what real reads would disturb: reading $2002 clears the vblank flag and the write
  // toggle, and reading $4016 moves on to the next button.
  ppu.vblankFlag = 0x80;
  ppu.writeToggle = 1;
  machine.padStrobeStep = 1;
  machine.padReadCount[0] = 0;
  // Pad bits are active low: ~1 is $FFFE, so only bit 0, button A, counts as held.
  PadBits[0] = static_cast<uint16_t>(~1);  // A held
  const std::vector<uint8_t> before = machineState();
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0x2002) & 0x80, 0x80);
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0x2002) & 0x80, 0x80);
  // Bit 0 is the held A button and $40 is the high byte of the address left on the bus. The second
  // peek must answer the same, where a real read would have gone on to B.
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0x4016), 0x41);
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0x4016), 0x41);
  // The results do not matter here, only that the state compared below is unchanged.
  peekMemory(MemoryArea::cpu, 0x4015);
  peekMemory(MemoryArea::cpu, 0x2007);
  EXPECT_EQ(ppu.vblankFlag, 0x80);
  EXPECT_EQ(ppu.writeToggle, 1);
  EXPECT_EQ(machine.padReadCount[0], 0);
  EXPECT_EQ(machineState(), before);
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0x5ABC), 0x5A);
}

TEST_F(MachineInterfaceTest, AreasReadAndChangeTheirOwnMemory) {
  // Internal RAM is 2 KB and repeats through $1FFF, so $0801 is byte $0801 - $0800 = 1.
  EXPECT_TRUE(pokeMemory(MemoryArea::cpu, 0x0801, 0x77));
  EXPECT_EQ(memoryAreas.internalRam[1], 0x77);
  EXPECT_EQ(peekMemory(MemoryArea::internalRam, 1), 0x77);
  // ROM seen at $8000 is the PRG ROM's bank there.
  const uint16_t rom = at("romTable");
  EXPECT_EQ(peekMemory(MemoryArea::cpu, rom), 0x10);
  EXPECT_TRUE(pokeMemory(MemoryArea::cpu, rom, 0x99));
  EXPECT_EQ(peekMemory(MemoryArea::cpu, rom), 0x99);
  // Registers and the open bus have no memory to change.
  EXPECT_FALSE(pokeMemory(MemoryArea::cpu, 0x2000, 1));
  EXPECT_FALSE(pokeMemory(MemoryArea::cpu, 0x4016, 1));
  EXPECT_FALSE(pokeMemory(MemoryArea::cpu, 0x5000, 1));
  EXPECT_EQ(peekMemory(MemoryArea::cpu, 0x5000), 0x50);
  EXPECT_TRUE(pokeMemory(MemoryArea::cpu, 0x6001, 0x42));
  EXPECT_EQ(peekMemory(MemoryArea::workRam, 1), 0x42);
  // Offset $800 is one past the last byte. An area does not wrap as the CPU's view of it does: the
  // poke is refused and the peek gives 0.
  EXPECT_FALSE(pokeMemory(MemoryArea::internalRam, 0x800, 1));
  EXPECT_EQ(peekMemory(MemoryArea::internalRam, 0x800), 0);

  EXPECT_EQ(memoryAreaSize(MemoryArea::prgRom), 32768u);
  EXPECT_EQ(memoryAreaSize(MemoryArea::chrRom), 0u);
  // Palette entry $3F10 is a mirror of $3F00, so the poke must show up in entry 0.
  EXPECT_TRUE(pokeMemory(MemoryArea::ppu, 0x3F10, 0x2A));
  EXPECT_EQ(peekMemory(MemoryArea::ppu, 0x3F00), 0x2A);
  EXPECT_EQ(peekMemory(MemoryArea::paletteRam, 0), 0x2A);
}

// What the tool windows ask of the machine beside its areas.
TEST_F(MachineInterfaceTest, WritesAreSeenWhereTheyLandAndFramesHaveTheirLines) {
  const std::pair<uint16_t, uint8_t> writes[] = {{0x0801, 0x5A}, {0x6123, 0xA5}, {0x7FFF, 0x3C}};
  for (const auto& [address, value] : writes) {
    busWrite(value, address);
    EXPECT_EQ(peekWrittenMemory(address), value) << std::hex << address;
  }
  EXPECT_EQ(peekWrittenMemory(0x2000), 0) << "registers have no write window";
  EXPECT_FALSE(ppuWritesDropped(0x0000)) << "CHR RAM";
  EXPECT_FALSE(ppuWritesDropped(0x1FFF));
  EXPECT_EQ(frameLines(), 262);

  // The image loaded by SetUp has CHR RAM; this one brings a CHR ROM bank, so the same addresses
  // now drop writes.
  ASSERT_EQ(
      loadImageFile("chr_rom.nes", ImageBuilder(2, 1).vectors(0x8000, 0x8000, 0x8000).bytes()), 0);
  EXPECT_TRUE(ppuWritesDropped(0x0000)) << "CHR ROM";
  EXPECT_TRUE(ppuWritesDropped(0x1FFF));
  selectMode(tvPal);
  EXPECT_EQ(frameLines(), 312);
}

TEST_F(MachineInterfaceTest, RegistersByName) {
  const std::pair<const char*, uint16_t> values[] = {{"a", 0x12}, {"x", 0x34}, {"y", 0x56},
                                                     {"s", 0xF0}, {"p", 0xC3}, {"pc", 0xC123}};
  for (const auto& [name, value] : values) {
    CpuRegister which;
    ASSERT_TRUE(cpuRegisterNamed(name, which)) << name;
    writeCpuRegister(which, value);
    // P reads back with bit 5 set, as the stack sees it.
    EXPECT_EQ(readCpuRegister(which), which == CpuRegister::p ? (value | 0x20) : value) << name;
  }
  // Looks at the machine itself, since a write and a read could agree with each other without
  // reaching it.
  EXPECT_EQ(machine.cpu.pc, 0xC123);
  CpuRegister unused;
  EXPECT_FALSE(cpuRegisterNamed("q", unused));
  EXPECT_FALSE(cpuRegisterNamed("A", unused));
}

TEST_F(MachineInterfaceTest, StatesRoundTripThroughMemory) {
  runForFrames(5);
  const std::vector<uint8_t> saved = machineState();
  ASSERT_FALSE(saved.empty());
  const uint8_t frames = memoryAreas.internalRam[2];
  runForFrames(5);
  // Makes sure that the byte really changed; otherwise finding the old value after loading would
  // prove nothing.
  EXPECT_NE(memoryAreas.internalRam[2], frames);
  ASSERT_EQ(loadMachineState(saved), 0);
  EXPECT_EQ(memoryAreas.internalRam[2], frames);
  EXPECT_EQ(machineState(), saved);

  // A state cut to 100 bytes must be refused before it changes anything, as the comparison with
  // the saved state checks.
  std::vector<uint8_t> cut(saved.begin(), saved.begin() + 100);
  EXPECT_NE(loadMachineState(cut), 0);
  EXPECT_EQ(machineState(), saved);
  EXPECT_NE(loadMachineState(nullptr, 0), 0);
}

TEST_F(MachineInterfaceTest, StepRunsOneInstruction) {
  runForFrames(1);
  const uint16_t pc = machine.cpu.pc;
  const uint32_t cycles = frameCycles();
  stepMachineInstruction();
  // Needs the instruction reached after one frame not to be a jump to itself, which would leave
  // the PC where it was.
  EXPECT_NE(machine.cpu.pc, pc);
  EXPECT_GT(frameCycles(), cycles);
  EXPECT_FALSE(machine.running);
}

}  // namespace
