// The emulator's link with the real quillmerehold program: the machine (this
// test process) starts the suite beside its executable through an Edit Memory
// command, the suite announces itself, opens the blocks it is sent and the
// block of a memory search result; a suite that was killed is started again.
// The game (tests/roms/memory_steps.s, which copies RAM $20 to $6100 every
// frame) reads what the suite pokes, and the suite dumps what the game wrote.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/main_window.h"
#include "platform/command_ids.h"
#include "platform/posix/message_transport.h"
#include "tests/suite/suite_fixture.h"
#include "tools/companion_link.h"
#include "tools/memory_search.h"

namespace {

namespace fs = std::filesystem;

class LinkProgramTest : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    fs::create_symlink(QUILLMEREHOLD_PROGRAM, folder + "/quillmerehold");
    host.reachOtherProcesses(true);
    ASSERT_TRUE(emulatorWindow.open(emulator()));
    ASSERT_EQ(loadImageFile("memory_steps.nes", readFileBytes(testRom("memory_steps.nes"))), 0);
  }
  void TearDown() override {
    for (pid_t child : children) stopChild(child);
    emulatorWindow.close();
    host.reachOtherProcesses(false);
    SuiteTest::TearDown();
  }

  // The next message for the emulator's window, handed to the main window as
  // the message loop would; false when none comes within a few seconds.
  bool deliverNextMessage() {
    pollfd waiting{emulatorWindow.fd(), POLLIN, 0};
    WindowMessage message;
    if (poll(&waiting, 1, 10000) != 1 || !emulatorWindow.receive(message)) return false;
    host.sendToMainWindow(message);
    return true;
  }
  // Waits for the suite's announcement; the suite's window is its process id.
  pid_t announcedSuite() {
    if (!deliverNextMessage() || suiteWindow == 0) return -1;
    auto suite = static_cast<pid_t>(suiteWindow);
    children.push_back(suite);
    return suite;
  }
  bool comesToHold(pid_t process, int index) {
    for (int tries = 0; tries < 500; ++tries) {
      auto names = openBlockNames(process);
      if (std::find(names.begin(), names.end(), name(index)) != names.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  MessageSocket emulatorWindow;
  std::vector<pid_t> children;
};

TEST_F(LinkProgramTest, TheStartedSuiteAnnouncesItselfAndShowsWhatItIsSent) {
  runCommand(cmdEditInternalRam);
  ASSERT_EQ(host.startedPrograms.size(), 1u);
  EXPECT_EQ(host.startedPrograms[0].first, folder + "/quillmerehold");
  pid_t suite = announcedSuite();
  ASSERT_GT(suite, 0);
  EXPECT_TRUE(comesToHold(suite, blockRam));

  runCommand(cmdEditNameTables);
  EXPECT_TRUE(comesToHold(suite, blockNameTables)) << "opened through message 0x26";

  HeadlessDialog* search = host.dialogByNumber(127);
  search->setChecked(searchWorkRamCheck, true);
  ASSERT_EQ(runForFrames(1), 1);
  search->typeText(searchValueEdit, "1");
  search->click(searchFindButton);
  ASSERT_EQ(search->listItemText(searchResultList, 3), "7800\t 01");
  search->select(searchResultList, 3);
  DialogEvent doubleClick{DialogEventKind::command};
  doubleClick.control = searchResultList;
  doubleClick.notification = Notification::doubleClick;
  search->deliver(doubleClick);
  EXPECT_TRUE(comesToHold(suite, blockWram)) << "opened through message 0x91";

  EXPECT_EQ(host.startedPrograms.size(), 1u) << "one suite all along";
  EXPECT_EQ(waitForExit(suite, 0), -2) << "still running";
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(LinkProgramTest, ASuiteThatWasKilledIsStartedAgain) {
  runCommand(cmdEditInternalRam);
  pid_t first = announcedSuite();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(comesToHold(first, blockRam));
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  ASSERT_TRUE(windowSocketExists(static_cast<WindowHandle>(first))) << "its socket stays behind";

  runCommand(cmdEditWorkRam);
  EXPECT_EQ(host.startedPrograms.size(), 2u);
  pid_t second = announcedSuite();
  ASSERT_GT(second, 0);
  EXPECT_NE(second, first);
  EXPECT_TRUE(comesToHold(second, blockWram));
}

TEST_F(LinkProgramTest, AMissingSuiteIsReported) {
  fs::remove(folder + "/quillmerehold");
  runCommand(cmdEditWorkRam);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Quillmerehold not found"});
}

TEST_F(LinkProgramTest, TheGameReadsWhatIsPokedAndTheDumpShowsWhatItWrote) {
  ASSERT_EQ(runForFrames(1), 1);
  ProgramResult poke = runSuite({"--poke", name(blockRam), "0x20", "0x5A"});
  ASSERT_EQ(poke.status, 0) << poke.err;
  ASSERT_EQ(runForFrames(1), 1);
  ProgramResult dump = runSuite({"--dump", name(blockWram)});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("\n0000  02 00 00"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("\n0100  5A 00 00"), std::string::npos) << "copied from RAM $20";
  EXPECT_NE(dump.out.find("\n1800  02 00 00"), std::string::npos);
}

}  // namespace
