// Fast-forward, rewind and frame advance as the user drives them: keys held
// while the frame loop runs, and the frame advance command while stopped.
#include "app/time_tools.h"

#include <vector>

#include "app/main_window.h"
#include "core/machine_interface.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "platform/command_ids.h"
#include "state/rewind_ring.h"
#include "tests/support/machine_fixture.h"

namespace {

// Pad 1's Left and Right in mode One: the demo's ship (x in RAM $03) moves.
constexpr int leftArrow = 203;
constexpr int rightArrow = 205;

class TimeToolsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    ASSERT_EQ(loadImageFile("demo.nes", readFileBytes(ORVANDINE_BIN_DIR "/demo.nes")), 0);
  }
};

// A key set in frame n's pump is read by the poll at the end of frame n + 1,
// so it acts from the pump after that on. Holding Backspace then steps back
// one frame per frame: M + 1 pumps after pressing it at frame N, the machine
// stands at frame N - M.
TEST_F(TimeToolsTest, RewindBringsBackTheStateOfEarlierFrames) {
  struct Case {
    int played, rewound, expectedFrame;
  };
  // The last: more than the ring holds, so it stops at its oldest state,
  // rewindStates states before the newest (frame 1000).
  const Case cases[] = {
      {200, 120, 80},
      {200, 1, 196},  // between two states: back to the newest before it
      {1000, 800, 1000 - static_cast<int>(rewindStates - 1) * rewindInterval},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played);
    forgetRewindStates();
    host.clearKeys();
    std::vector<uint8_t> expected, atPress, rewound;
    runForFrames(c.played + c.rewound + 1, [&](int n) {
      // Keep the ship moving so that every frame's state differs.
      host.setKey(rightArrow, (n / 30) % 2 == 0);
      host.setKey(leftArrow, (n / 30) % 2 == 1);
      if (n == c.expectedFrame) expected = machineState();
      if (n == c.played) {
        atPress = machineState();
        host.setKey(rewindKey, true);
      }
      if (n == c.played + c.rewound + 1) rewound = machineState();
    });
    host.setKey(rewindKey, false);
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(atPress, expected);
    EXPECT_EQ(rewound, expected);
  }
}

TEST_F(TimeToolsTest, AfterRewindingPlayGoesOnFromThere) {
  int ramAtRelease = -1, ramAfter = -1;
  runForFrames(200, [&](int n) {
    if (n == 50) host.setKey(rightArrow, true);
    if (n == 100) host.setKey(rewindKey, true);
    if (n == 140) {
      host.setKey(rewindKey, false);
      ramAtRelease = memoryAreas.internalRam[3];
    }
    if (n == 150) ramAfter = memoryAreas.internalRam[3];
  });
  // Rewound to frame 60, then the ship moves right again from there.
  EXPECT_LT(ramAtRelease, 200);
  EXPECT_GT(ramAfter, ramAtRelease);
}

TEST_F(TimeToolsTest, FastForwardRunsFramesWithoutWaitingAndMutesTheSound) {
  uint32_t clockAtPress = 0, clockInFast = 0, clockAtRelease = 0, clockLater = 0;
  size_t samplesAtPress = 0, samplesInFast = 0, samplesAtRelease = 0, samplesLater = 0;
  runForFrames(400, [&](int n) {
    if (n == 100) host.setKey(fastForwardKey, true);
    if (n == 110) {
      clockAtPress = host.virtualTime();
      samplesAtPress = host.writtenSamples().size();
    }
    if (n == 300) {
      clockInFast = host.virtualTime();
      samplesInFast = host.writtenSamples().size();
      host.setKey(fastForwardKey, false);
    }
    if (n == 302) {
      clockAtRelease = host.virtualTime();
      samplesAtRelease = host.writtenSamples().size();
    }
    if (n == 362) {
      clockLater = host.virtualTime();
      samplesLater = host.writtenSamples().size();
    }
  });
  EXPECT_EQ(clockInFast, clockAtPress);
  EXPECT_EQ(samplesInFast, samplesAtPress);
  // Back at play speed: sixty frames take a second again, not the seconds the
  // fast frames would otherwise be owed, and the sound plays.
  EXPECT_GE(clockLater - clockAtRelease, 950u);
  EXPECT_LE(clockLater - clockAtRelease, 1050u);
  EXPECT_GT(samplesLater, samplesAtRelease + 50 * 735);
}

TEST_F(TimeToolsTest, FrameAdvanceRunsExactlyOneFrameWhileStopped) {
  runForFrames(10);
  ASSERT_FALSE(machine.running);
  for (int press = 0; press < 3; ++press) {
    int pumps = 0;
    host.setPumpHandler([&] { ++pumps; });
    const int presents = host.presentCount();
    const uint32_t clock = host.virtualTime();
    const size_t samples = host.writtenSamples().size();
    runCommand(cmdFrameAdvance);
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(host.presentCount(), presents + 1);  // the frame is shown
    EXPECT_EQ(host.virtualTime(), clock);          // without waiting for its time
    EXPECT_EQ(host.writtenSamples().size(), samples);
    EXPECT_FALSE(machine.running);
  }
  host.setPumpHandler(nullptr);
}

TEST_F(TimeToolsTest, FrameAdvanceWhileRunningStops) {
  EXPECT_EQ(runForFrames(100,
                         [&](int n) {
                           if (n == 5) host.command(cmdFrameAdvance);
                         }),
            5);
  EXPECT_FALSE(machine.running);
}

TEST_F(TimeToolsTest, RingHoldsStatesOfTheSaveStateFormat) {
  runForFrames(40);
  RewindRing ring(3);
  for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(ring.push(frame));
  EXPECT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring.newestFrame(), 4);
  EXPECT_EQ(ring.newestBytes(), machineState());
  ring.dropNewest();
  ring.dropNewest();
  ring.dropNewest();
  EXPECT_EQ(ring.size(), 0u);
  EXPECT_FALSE(ring.restoreNewest());
}

}  // namespace
