// The quillmerehold program as the emulator meets it: started with a block
// name, it announces its window over the message transport, opens the blocks
// it is sent, takes over the blocks of a second suite started for the same
// emulator, and outlives blocks that shrink and an emulator that ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/posix/message_transport.h"
#include "suite/suite_link.h"
#include "tests/suite/suite_fixture.h"

namespace {

// The test process stands in for the emulator: it owns the window that suites announce themselves
// to and keeps track of the children it started.
class SuiteProgramTest : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    // The window has to be open before a suite starts, or the announcement would have nowhere to
    // arrive. It comes after the base SetUp, which sets the socket folder.
    ASSERT_TRUE(emulatorWindow.open(emulator()));
  }
  void TearDown() override {
    // The children go first, while the socket folder and the machine they use are still there.
    for (pid_t child : children) stopChild(child);
    emulatorWindow.close();
    SuiteTest::TearDown();
  }

  pid_t start(int index) {
    pid_t child = startSuite({name(index)});
    // Recorded at once, so TearDown stops the child even when an assertion ends the test early.
    children.push_back(child);
    return child;
  }
  // The next message the emulator's window receives within a few seconds.
  bool receive(WindowMessage& message) {
    // The ten-second limit turns a missing message into a failed test instead of a hang.
    pollfd waiting{emulatorWindow.fd(), POLLIN, 0};
    return poll(&waiting, 1, 10000) == 1 && emulatorWindow.receive(message);
  }
  bool holdsBlock(pid_t child, int index) {
    // 500 tries with 10 ms between them give the suite about five seconds to open the block.
    for (int tries = 0; tries < 500; ++tries) {
      auto names = openBlockNames(child);
      if (std::find(names.begin(), names.end(), name(index)) != names.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  MessageSocket emulatorWindow;
  std::vector<pid_t> children;
};

TEST_F(SuiteProgramTest, AnnouncesItselfAndOpensTheBlocksItIsSent) {
  pid_t suite = start(blockRam);
  WindowMessage announcement;
  ASSERT_TRUE(receive(announcement));
  EXPECT_EQ(announcement.id, msgCompanion);
  EXPECT_EQ(announcement.wParam, 0x32u);
  EXPECT_EQ(announcement.lParam, suite) << "the suite's window is its process id";
  EXPECT_TRUE(holdsBlock(suite, blockRam));

  ASSERT_TRUE(sendWindowDatagram(static_cast<WindowHandle>(suite), msgCompanion,
                                 blockNameTables << 8 | 0x26, 0));
  EXPECT_TRUE(holdsBlock(suite, blockNameTables));
  // The low byte 0x91 is the request and the bits above it the block's index, here 1, the work
  // RAM. The last argument is the offset of the byte to show.
  ASSERT_TRUE(sendWindowDatagram(static_cast<WindowHandle>(suite), msgCompanion, 0x191, 0x10));
  EXPECT_TRUE(holdsBlock(suite, blockWram));
  EXPECT_EQ(waitForExit(suite, 0), -2) << "still running";
}

TEST_F(SuiteProgramTest, ASecondSuiteForTheSameEmulatorHandsItsBlockOver) {
  pid_t first = start(blockRam);
  WindowMessage announcement;
  ASSERT_TRUE(receive(announcement));
  EXPECT_EQ(registeredSuite(emulator()), static_cast<WindowHandle>(first));

  pid_t second = start(blockChrRam);
  // Status 0 shows that the second suite left on its own after handing its block over.
  EXPECT_EQ(waitForExit(second, 10000), 0);
  EXPECT_TRUE(holdsBlock(first, blockChrRam)) << "the first suite opened the handed-over block";
  // The second suite has ended by now, so an announcement from it would already be waiting here.
  EXPECT_FALSE(emulatorWindow.receive(announcement)) << "only one suite announced itself";
  EXPECT_EQ(waitForExit(first, 0), -2);
}

TEST_F(SuiteProgramTest, ASuiteThatDiedLeavesNoClaimBehind) {
  pid_t first = start(blockRam);
  WindowMessage announcement;
  ASSERT_TRUE(receive(announcement));
  // SIGKILL gives the suite no chance to tidy up, so whatever it registered is left as it was. The
  // next suite must announce itself rather than hand its block to a dead process.
  stopChild(first);

  pid_t next = start(blockWram);
  ASSERT_TRUE(receive(announcement));
  EXPECT_EQ(announcement.lParam, next);
  EXPECT_EQ(registeredSuite(emulator()), static_cast<WindowHandle>(next));
}

TEST_F(SuiteProgramTest, EndingOnATerminationSignalLeavesNoWindowBehind) {
  pid_t suite = start(blockRam);
  WindowMessage announcement;
  ASSERT_TRUE(receive(announcement));
  ASSERT_TRUE(windowSocketExists(static_cast<WindowHandle>(suite)));

  kill(suite, SIGTERM);
  // A suite that simply died of the signal would give -1; 0 means it caught SIGTERM and closed
  // down in order.
  EXPECT_EQ(waitForExit(suite, 10000), 0);
  EXPECT_FALSE(windowSocketExists(static_cast<WindowHandle>(suite)))
      << "the emulator would take it for a live suite";
  EXPECT_EQ(registeredSuite(emulator()), 0u);
}

TEST_F(SuiteProgramTest, OutlivesItsBlockShrinkingAndItsEmulatorEnding) {
  pid_t suite = start(blockRam);
  WindowMessage announcement;
  ASSERT_TRUE(receive(announcement));

  int fd = shm_open(("/" + name(blockRam)).c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  // With length zero no page of the block is backed any more, and touching the mapping raises
  // SIGBUS. The descriptor stays open so that the size can be put back.
  ASSERT_EQ(ftruncate(fd, 0), 0);
  // Several repaints and checks of the blocks' lives happen meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The emulator's window vanishes while the block is still empty, so the suite has to cope with
  // both at once.
  emulatorWindow.close();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  // 2304 is the block's full size, 2048 data bytes and 256 more. This process maps the same block
  // and needs it whole for its own tear-down.
  ASSERT_EQ(ftruncate(fd, 2304), 0);
  close(fd);
  // A crash would show as -1 here.
  EXPECT_EQ(waitForExit(suite, 0), -2) << "the suite ran on without a fault";
}

}  // namespace
