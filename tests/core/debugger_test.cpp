// The debugger on whole frames: every kind of breakpoint stops before the
// right instruction, steps land where they should, and a frame stopped in the
// middle goes on exactly as if it had never stopped.
#include "core/debugger.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "app/main_window.h"
#include "core/beam_position.h"
#include "core/breakpoints.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/cpu_log.h"
#include "core/cpu_trace.h"
#include "core/frame_scheduler.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/startup_sequence.h"
#include "platform/command_ids.h"
#include "ppu/ppu_state.h"
#include "state/save_state.h"
#include "tests/support/machine_fixture.h"

namespace {

// Loads a ROM made for these tests and finds its code and variables by label, so the tests hold no
// fixed addresses for them. Tests set a breakpoint or ask for a step, run frames, and then compare
// pc with a label.
class DebuggerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    ASSERT_EQ(loadImageFile("debug_targets.nes", readFileBytes(testRom("debug_targets.nes"))), 0);
    labels = testRomLabels("debug_targets");
    // Without labels the lookups in the tests would throw, so setup ends here with a clearer
    // message.
    ASSERT_TRUE(labels.count("main")) << "no labels for debug_targets";
  }

  uint16_t at(const std::string& label) { return labels.at(label); }
  // Reads the array directly instead of going through the bus, so the address must be below $0800.
  uint8_t ram(uint16_t address) { return memoryAreas.internalRam[address]; }
  // Runs the machine until the debugger stops it or `frames` frames end;
  // true when it stopped in the debugger.
  bool runUntilStop(int frames = 10) {
    // A stop ends the run early, with fewer frames than asked for. It counts when the machine is
    // no longer running, a reason was recorded, and the recorded pc is still the CPU's.
    runForFrames(frames);
    return !machine.running && lastStop().reason != StopReason::none &&
           lastStop().pc == machine.cpu.pc;
  }

  std::map<std::string, uint16_t> labels;
};

// A breakpoint and the place where the run must end. The test compares callsBefore by its lowest
// bit, so 0 and 2 are equal there, and a bankAt8000 of -1 skips the bank check.
struct BreakCase {
  const char* name;
  const char* breakpoint;  // as the breakpoint file writes it; labels in {braces}
  const char* stopsAt;     // label or {label+N}, or "" when it must not stop
  uint8_t callsBefore;     // banked routines run before the stop
  int bankAt8000 = -1;     // the PRG bank seen at $8000 at the stop, when it matters
};

// The ones that name addresses take them from the labels: {label} or {label+N}.
std::string withAddresses(std::string text, const std::map<std::string, uint16_t>& labels) {
  // Replaces one pair of braces per pass and ends when none is left, since the hex digits put in
  // contain no brace. If readValue were $C040, {readValue+2} would become C042. Text without
  // braces comes back unchanged, which the breakpoint test relies on.
  for (size_t open; (open = text.find('{')) != std::string::npos;) {
    const size_t close = text.find('}', open);
    std::string name = text.substr(open + 1, close - open - 1);
    int offset = 0;
    if (size_t plus = name.find('+'); plus != std::string::npos) {
      offset = std::stoi(name.substr(plus + 1));
      name.erase(plus);
    }
    // Room for four hex digits and the terminator.
    char address[8];
    std::snprintf(address, sizeof address, "%04X", labels.at(name) + offset);
    text.replace(open, close - open + 1, address);
  }
  return text;
}

// Reads and writes stop after their instruction.
const BreakCase breakCases[] = {
    {"execute", "exec {afterBank0}", "afterBank0", 1},
    {"write", "write {target}", "readValue", 2},
    {"read", "read {value}", "{readValue+2}", 2},
    // LDA romTable,X with X = 2 reads romTable + 2.
    {"read range", "read {romTable+1}-{romTable+3}", "undefined", 2},
    {"read range missed by the index", "read {romTable+3}", "", 0},
    // INC calls both reads and writes; the first write to $02-$03 is the
    // banked routine's, in bank 0.
    {"write range, read-modify-write", "write {frames}-{calls}", "{bankRoutine0+2}", 1},
    {"execute in bank 0", "exec 8000 bank 0", "bankRoutine0", 0, 0},
    {"execute in bank 1 only", "exec 8000 bank 1", "bankRoutine0", 1, 1},
    {"NMI entry", "nmi", "nmi", 2},
    {"IRQ entry", "irq", "irq", 2},
    {"undefined opcode", "badop", "undefined", 2},
    {"disabled", "exec {afterBank0} off", "", 0},
    {"condition that holds", "write {target} if value == $5A && A == $5A", "readValue", 2},
    {"condition that never holds", "write {target} if value != $5A", "", 0},
    {"execute on a register's value", "exec {afterBank0} if A == $B0", "afterBank0", 1},
    {"execute on a value it never has", "exec {afterBank0} if A == $B1", "", 0},
    {"condition on memory", "exec {writeTarget} if [{calls}] >= 4", "writeTarget", 4},
};

class BreakpointKinds : public DebuggerTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakpointKinds, StopWhereTheirKindSays) {
  const BreakCase& c = GetParam();
  std::string error;
  const std::optional<Breakpoint> breakpoint =
      parseBreakpoint(withAddresses(c.breakpoint, labels), error);
  ASSERT_TRUE(breakpoint) << error;
  addBreakpoint(*breakpoint);

  const bool stopped = runUntilStop();
  if (*c.stopsAt == '\0') {
    EXPECT_FALSE(stopped);
    // The reason is checked too, because a run that simply reaches its last frame must not leave a
    // breakpoint stop behind.
    EXPECT_NE(lastStop().reason, StopReason::breakpoint);
    return;
  }
  ASSERT_TRUE(stopped);
  EXPECT_EQ(lastStop().reason, StopReason::breakpoint);
  // Index 0, as the test adds a single breakpoint.
  EXPECT_EQ(lastStop().breakpoint, 0);
  // bankRoutine0 is where either bank's routine is seen, at $8000.
  const std::string stopsAt = withAddresses(c.stopsAt, labels);
  // If the text came back unchanged it is a plain label and is looked up; otherwise it is now a
  // hex address and is read in base 16.
  EXPECT_EQ(machine.cpu.pc,
            stopsAt == c.stopsAt ? at(c.stopsAt) : std::stoul(stopsAt, nullptr, 16));
  EXPECT_EQ(ram(at("calls")) % 2, c.callsBefore % 2) << "banked routines run before the stop";
  if (c.bankAt8000 >= 0) {
    ASSERT_TRUE(prgPositionOf(0x8000));
    // The position counts bytes from the start of the PRG ROM, so dividing by 16 KB gives the
    // bank: 16384 is bank 1.
    EXPECT_EQ(*prgPositionOf(0x8000) / 16384, static_cast<uint32_t>(c.bankAt8000));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BreakpointKinds, ::testing::ValuesIn(breakCases),
                         [](const auto& info) {
                           // Test names may hold just letters, digits and underscores, so other
                           // characters are replaced: "read range" becomes read_range. Names in
                           // the table must still differ after that. The cast matters because
                           // isalnum is undefined for negative values.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The check is a function because what proves the right moment differs by event: a register,
// palette memory, a PPU flag or the beam position.
struct EventCase {
  const char* name;
  const char* image;
  const char* breakpoint;
  std::function<void()> check;  // at the stop
};

// ppu_frame writes the palette and a name table through $2007 and reads them
// back, then renders with sprite 0 over a tile; mapper_mmc3 counts scanlines.
const EventCase eventCases[] = {
    {"PPU write with a condition", "ppu_frame.nes", "ppuwrite 3F00-3F1F if value == $16",
     [] {
       EXPECT_EQ(machine.cpu.a, 0x16);
       EXPECT_EQ(ppu.paletteRam[3], 0x16);
     }},
    {"PPU write of a name table", "ppu_frame.nes", "ppuwrite 2150 if value != 0",
     [] { EXPECT_EQ(machine.cpu.a, 1); }},
    {"PPU read", "ppu_frame.nes", "ppuread 3F03", [] { EXPECT_EQ(machine.cpu.a, 0x16); }},
    {"sprite 0 hit", "ppu_frame.nes", "sprite0", [] { EXPECT_EQ(ppu.spriteZeroHit, 0x40); }},
    {"VBlank start", "ppu_frame.nes", "vblank",
     [] {
       EXPECT_EQ(ppu.vblankFlag, 0x80);
       // The classic frame's line budget puts the start a few dots early.
       const FramePosition at = beamPosition();
       EXPECT_NEAR(at.scanline * 341 + at.dot, 241 * 341 + 1, 20) << at.scanline << "," << at.dot;
     }},
    {"mapper IRQ", "mapper_mmc3.nes", "mapperirq", [] {}},
};

class EventBreakpoints : public MachineTest, public ::testing::WithParamInterface<EventCase> {};

// Each case brings its own image, so startup and loading happen here and not in a fixture. The
// breakpoint is added after the load, and 30 frames leave the image time to reach its event.
TEST_P(EventBreakpoints, StopBeforeTheNextInstruction) {
  const EventCase& c = GetParam();
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(loadImageFile(c.image, readFileBytes(testRom(c.image))), 0);
  std::string error;
  const std::optional<Breakpoint> breakpoint = parseBreakpoint(c.breakpoint, error);
  ASSERT_TRUE(breakpoint) << error;
  addBreakpoint(*breakpoint);
  runForFrames(30);
  ASSERT_FALSE(machine.running);
  EXPECT_EQ(lastStop().reason, StopReason::breakpoint);
  EXPECT_EQ(lastStop().breakpoint, 0);
  EXPECT_EQ(lastStop().pc, machine.cpu.pc);
  c.check();
}

INSTANTIATE_TEST_SUITE_P(Events, EventBreakpoints, ::testing::ValuesIn(eventCases),
                         [](const auto& info) {
                           // The same replacement as for the breakpoint kinds: "sprite 0 hit"
                           // becomes sprite_0_hit.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// pc still stands on the breakpoint when the run continues. If it were checked again at once, the
// machine would stay there for good; the frame counter, one higher at the second stop, shows that
// a whole loop went by.
TEST_F(DebuggerTest, ContinuingFromABreakpointRunsItsInstructionAndStopsThereNextTime) {
  addBreakpoint(Breakpoint{BreakKind::execute, at("afterOuter"), at("afterOuter")});
  ASSERT_TRUE(runUntilStop());
  const uint8_t framesAtFirstStop = ram(at("frames"));
  continueToBreakpoint();
  ASSERT_TRUE(runUntilStop());
  EXPECT_EQ(machine.cpu.pc, at("afterOuter"));
  EXPECT_EQ(ram(at("frames")), framesAtFirstStop + 1) << "one loop of main, one frame later";
}

TEST_F(DebuggerTest, StepIntoAJsrLandsOnTheRoutine) {
  addBreakpoint(Breakpoint{BreakKind::execute, at("main"), at("main")});
  ASSERT_TRUE(runUntilStop());
  stepInto();
  ASSERT_TRUE(runUntilStop());
  // The breakpoint on main is still set, so the reason tells the finished step from another
  // breakpoint stop.
  EXPECT_EQ(lastStop().reason, StopReason::step);
  EXPECT_EQ(machine.cpu.pc, at("outer"));
}

TEST_F(DebuggerTest, StepOverAJsrRunsTheRoutineAndLandsAfterIt) {
  addBreakpoint(Breakpoint{BreakKind::execute, at("main"), at("main")});
  ASSERT_TRUE(runUntilStop());
  // Kept to show that the stack is level again after the routine returned, and that the stop is
  // not inside a nested call.
  const uint8_t stack = machine.cpu.s;
  stepOver();
  ASSERT_TRUE(runUntilStop());
  EXPECT_EQ(lastStop().reason, StopReason::step);
  EXPECT_EQ(machine.cpu.pc, at("afterOuter"));
  EXPECT_EQ(machine.cpu.s, stack);
  EXPECT_EQ(ram(at("depth")), 0) << "outer and inner ran";
}

// The instruction at afterBank1 loads A, and the stop comes directly after it, with $5A loaded and
// the write at writeTarget still to come.
TEST_F(DebuggerTest, StepOverAnyOtherInstructionIsOneStep) {
  addBreakpoint(Breakpoint{BreakKind::execute, at("afterBank1"), at("afterBank1")});
  ASSERT_TRUE(runUntilStop());
  stepOver();
  ASSERT_TRUE(runUntilStop());
  EXPECT_EQ(machine.cpu.pc, at("writeTarget"));
  EXPECT_EQ(machine.cpu.a, 0x5A);
}

// Starts two calls deep, so the first step out must end in outer and not run on to main. The
// second starts from where the first one stopped.
TEST_F(DebuggerTest, StepOutLandsAfterTheCallersJsr) {
  addBreakpoint(Breakpoint{BreakKind::execute, at("inner"), at("inner")});
  ASSERT_TRUE(runUntilStop());
  stepOut();
  ASSERT_TRUE(runUntilStop());
  EXPECT_EQ(machine.cpu.pc, at("afterInner"));
  EXPECT_EQ(ram(at("depth")), 2);
  // Once more, out of outer to main.
  stepOut();
  ASSERT_TRUE(runUntilStop());
  EXPECT_EQ(machine.cpu.pc, at("afterOuter"));
}

TEST_F(DebuggerTest, StepOutOfTheNmiHandlerLandsWhereItCameIn) {
  addBreakpoint(Breakpoint{BreakKind::nmi});
  ASSERT_TRUE(runUntilStop());
  ASSERT_EQ(machine.cpu.pc, at("nmi"));
  const uint8_t* stack = memoryAreas.internalRam + 0x100;
  // The interrupt pushed pc high, pc low and then the status, and s points at the next free byte.
  // With s = $FA the status is at $01FB, the low byte at $01FC and the high byte at $01FD.
  const uint16_t interrupted =
      static_cast<uint16_t>(stack[machine.cpu.s + 2] | stack[machine.cpu.s + 3] << 8);
  // Removed so that a later NMI cannot end the run in place of the step.
  removeBreakpoint(0);
  stepOut();
  ASSERT_TRUE(runUntilStop());
  EXPECT_EQ(machine.cpu.pc, interrupted);
}

TEST_F(DebuggerTest, RunToTheNextFrameStopsAtItsFirstInstruction) {
  addBreakpoint(Breakpoint{BreakKind::execute, at("afterOuter"), at("afterOuter")});
  ASSERT_TRUE(runUntilStop());
  // The breakpoint lies in main's loop and could otherwise be hit before the frame ends.
  removeBreakpoint(0);
  int frames = 0;
  runToNextFrame();
  frames = runForFrames(5);
  ASSERT_EQ(lastStop().reason, StopReason::frame);
  EXPECT_EQ(frames, 1) << "the stopped frame ended, and the stop came before any other end";
  EXPECT_LT(machine.cycleCount, 8u) << "only the last frame's overshoot";
  EXPECT_EQ(framePosition(machine.cycleCount).scanline, 261);
}

TEST_F(DebuggerTest, RunToAScanlineStopsOnThatLine) {
  runToScanline(100);
  ASSERT_TRUE(runUntilStop());
  EXPECT_EQ(lastStop().reason, StopReason::scanline);
  EXPECT_EQ(framePosition(machine.cycleCount).scanline, 100);
  // Asked again on that line, it waits for the next frame's.
  const uint32_t cycle = machine.cycleCount;
  runToScanline(100);
  EXPECT_EQ(runForFrames(5), 1);
  EXPECT_EQ(framePosition(machine.cycleCount).scanline, 100);
  // Stops fall between instructions, so the two may differ by a few cycles.
  EXPECT_NEAR(static_cast<double>(machine.cycleCount), cycle, 8);
}

TEST_F(DebuggerTest, AResetOrALoadedStateDropsTheStoppedFrame) {
  const std::function<void()> clearings[] = {hardReset, softReset, [] {
                                               saveState();
                                               loadState();
                                             }};
  for (const auto& clear : clearings) {
    runToScanline(100);
    ASSERT_TRUE(runUntilStop());
    clear();
    // A new frame begins: line 50 comes before its end.
    runToScanline(50);
    EXPECT_EQ(runForFrames(3), 0);
    EXPECT_EQ(framePosition(machine.cycleCount).scanline, 50);
  }
}

TEST_F(DebuggerTest, ABreakRequestedWhileRunningStopsAtTheNextFrame) {
  // The callback asks for the break during the run, and the machine stops at the start of a frame,
  // before the cycle count has moved past the previous frame's overshoot.
  runForFrames(3, [](int frame) {
    if (frame == 2) requestBreak();
  });
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(lastStop().reason, StopReason::request);
  EXPECT_LT(machine.cycleCount, 8u);
}

// Two separate flags cost speed in different degrees: cpuObserved suffices for NMI and write
// breakpoints, while debugWatching looks at every instruction and is needed for a step. Both must
// fall back to false once nothing needs them.
TEST_F(DebuggerTest, WithNothingToWatchFramesRunPlain) {
  auto watched = [] { return debugWatching || cpuObserved; };
  EXPECT_FALSE(watched());
  addBreakpoint(Breakpoint{BreakKind::nmi, 0, 0, anyBank, false});
  addBreakpoint(Breakpoint{BreakKind::write, 3, 3, anyBank, false});
  EXPECT_FALSE(watched()) << "a disabled breakpoint watches nothing";
  enableBreakpoint(0, true);
  EXPECT_TRUE(cpuObserved);
  EXPECT_FALSE(debugWatching) << "no look at every instruction for an interrupt";
  // Switched off before the other is switched on, so that the write breakpoint alone has to
  // account for cpuObserved.
  enableBreakpoint(0, false);
  enableBreakpoint(1, true);
  EXPECT_TRUE(cpuObserved);
  EXPECT_FALSE(debugWatching);
  // The higher index goes first, so index 0 still names the remaining breakpoint.
  removeBreakpoint(1);
  removeBreakpoint(0);
  EXPECT_FALSE(watched());
  stepInto();
  EXPECT_TRUE(debugWatching);
  // Continuing also drops the step that was asked for but not yet run.
  continueToBreakpoint();
  EXPECT_FALSE(watched());
}

// What a run leaves behind, to compare two runs.
struct Snapshot {
  std::vector<uint8_t> ram, pixels;
  CpuRegisters cpu;
  uint32_t cycleCount;
  // The registers are compared as raw bytes, so a field added to them is covered without a change
  // here.
  bool operator==(const Snapshot& other) const {
    return ram == other.ram && pixels == other.pixels &&
           std::memcmp(&cpu, &other.cpu, sizeof cpu) == 0 && cycleCount == other.cycleCount;
  }
};

class ResumedFrames : public MachineTest {
 protected:
  // Copies the RAM and registers, because the machine is shut down and cleared before the second
  // run.
  Snapshot snapshot() {
    return Snapshot{std::vector<uint8_t>(memoryAreas.internalRam, memoryAreas.internalRam + 2048),
                    host.framePixels(), machine.cpu, machine.cycleCount};
  }
};

// The demo, plain, against the demo stopped hundreds of times inside its
// frames (on every write to its frame counter and at every RTS of one
// routine) and continued each time.
TEST_F(ResumedFrames, AFrameStoppedAndContinuedEndsAsIfItHadNotStopped) {
  const std::vector<uint8_t> demo = readFileBytes(std::string(ORVANDINE_BIN_DIR) + "/demo.nes");
  ASSERT_FALSE(demo.empty());
  constexpr int frames = 40;
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(loadImageFile("demo.nes", demo), 0);
  ASSERT_EQ(runForFrames(frames), frames);
  const Snapshot plain = snapshot();
  // The second run needs the same starting point; leftover RAM, registers or cycle count would
  // make the two differ for reasons that have nothing to do with stopping.
  shutdownSubsystems();
  resetMachineGlobals();

  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(loadImageFile("demo.nes", demo), 0);
  // The machine alone: no window to fill at every stop.
  setDebugStopListener(nullptr);
  addBreakpoint(Breakpoint{BreakKind::write, 0x0000, 0x0000});
  addBreakpoint(Breakpoint{BreakKind::nmi});
  // Index 2 covers the whole address space and so stops before each instruction while it is
  // enabled.
  addBreakpoint(Breakpoint{BreakKind::execute, 0x0000, 0xFFFF});
  int done = 0, stops = 0;
  // Frames 30 and 31 stop before every instruction, the others at two places.
  while (done < frames) {
    // Set anew before each run, because done can change with each one. The first pass, with done
    // at 0, switches the breakpoint off.
    enableBreakpoint(2, done == 30 || done == 31);
    // The return value counts frames that ended. A frame stopped many times is thus counted once,
    // when it finishes, and the total comes to exactly 40, as in the plain run.
    done += runForFrames(frames - done);
    if (done < frames) {
      ASSERT_FALSE(machine.running);
      ASSERT_EQ(lastStop().reason, StopReason::breakpoint);
      ++stops;
    }
  }
  // At least 10060 stops, so that the comparison cannot pass merely because the breakpoints were
  // not hit.
  EXPECT_GT(stops, 2 * 5000 + 2 * 30);
  EXPECT_TRUE(snapshot() == plain);
}

TEST_F(DebuggerTest, ATraceFileThatCannotBeWrittenIsReportedAndNothingStarts) {
  EXPECT_FALSE(startTrace(folder + "/missing/trace.txt", 1));
  EXPECT_FALSE(traceActive());
  EXPECT_FALSE(debugWatching);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Could not write the trace file " + folder +
                                                 "/missing/trace.txt: there is no such file"});
}

// The trace is set for two frames. It is still active after one, with no file under the chosen
// name, and ends by itself during the next three, so the last two frames add nothing.
TEST_F(DebuggerTest, ATraceCoversTheChosenFramesAndIsPutInPlaceAtTheEnd) {
  const std::string path = folder + "/frames.txt";
  ASSERT_TRUE(startTrace(path, 2));
  runForFrames(1);
  EXPECT_TRUE(traceActive());
  EXPECT_FALSE(std::ifstream(path)) << "nothing in place before the trace ends";
  runForFrames(3);
  EXPECT_FALSE(traceActive());
  EXPECT_FALSE(debugWatching);
  std::ifstream in(path);
  std::string line;
  int lines = 0, mainLines = 0;
  char mainStart[8];
  // Matches the start of a trace line, four hex digits and two spaces: 6 characters and the
  // terminator fit the 8 bytes.
  std::snprintf(mainStart, sizeof mainStart, "%04X  ", at("main"));
  while (std::getline(in, line)) {
    ++lines;
    // Searching backwards from position 0 can match at the start of the line alone, so an address
    // of main inside an operand does not count.
    if (line.rfind(mainStart, 0) == 0) ++mainLines;
  }
  EXPECT_EQ(static_cast<uint64_t>(lines), lastTraceLines());
  EXPECT_EQ(lastTracePath(), path);
  EXPECT_EQ(mainLines, 2) << "main runs once a frame";
}

}  // namespace
