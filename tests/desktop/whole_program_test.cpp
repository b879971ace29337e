// The whole program on the desktop backend, in this process: an image named
// on the command line opens stopped, F1 runs it in real time, a held key
// reaches the pad, and closing while it runs ends everything in order.
#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "app/main_window.h"
#include "app/menu_table.h"
#include "app/shell.h"
#include "app/startup.h"
#include "cart/mapper_plugin.h"
#include "core/machine_state.h"
#include "core/memory_blocks.h"
#include "core/startup_sequence.h"
#include "input/pads.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

class WholeProgramTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    resetMachineGlobals();
    folder = fs::temp_directory_path() / ("orvandine-desktop-" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    shutdownSubsystems();
    resetMachineGlobals();
    DesktopTest::TearDown();
    fs::remove_all(folder);
  }

  // Start-up as the program does it, without entering the message loop yet.
  void startWith(const std::string& commandLine) {
    takeCommandLine(commandLine);
    ASSERT_TRUE(qt.createMainWindow("Orvandine", Rect{150, 150, 406, 390}, mainMenu(),
                                    acceleratorTable(), mainWindowProc));
    window = qt.mainWidget();
    ASSERT_EQ(initSubsystems(), 0);
    qt.showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    finishStartup();
  }

  fs::path folder;
};

TEST_F(WholeProgramTest, CommandLineImageOpensStoppedRunsOnF1AndClosesWhileRunning) {
  const fs::path image = folder / "spin (U).nes";
  std::vector<uint8_t> bytes =
      ImageBuilder(2, 1).code(0x8000, {0x4C, 0x00, 0x80}).vectors(0x8000, 0x8000, 0x8000).bytes();
  writeFileBytes(image.string(), bytes);
  startWith("\"" + image.string() + "\"");
  ASSERT_TRUE(machine.imageLoaded);
  EXPECT_FALSE(machine.running);

  bool ranAfterF1 = false;
  uint16_t padWithXHeld = 0xFFFF;
  std::string titleWhileRunning;
  QTest::keyClick(window, Qt::Key_F1);
  QTimer::singleShot(1500, [&] {
    ranAfterF1 = machine.running;
    QTest::keyPress(window, Qt::Key_X);  // pad 1's A in mode one
  });
  QTimer::singleShot(1700, [&] { padWithXHeld = PadBits[0]; });
  QTimer::singleShot(2700, [&] {
    titleWhileRunning = qt.title();
    QTest::keyRelease(window, Qt::Key_X);
    qt.requestClose();
  });
  EXPECT_EQ(qt.runMessageLoop(), 0);

  EXPECT_TRUE(ranAfterF1);
  EXPECT_EQ(padWithXHeld & 0x01, 0) << "A reads as pressed";
  EXPECT_EQ(padWithXHeld & 0xFE, 0xFE) << "nothing else is";
  EXPECT_EQ(titleWhileRunning.rfind("Orvandine ", 0), 0u) << titleWhileRunning;
  EXPECT_NE(titleWhileRunning.find(" fps"), std::string::npos) << titleWhileRunning;
  EXPECT_FALSE(machine.running);
  for (Dialog* tool : toolWindows) EXPECT_EQ(tool, nullptr) << "closing destroys the tool windows";

  shutdownSubsystems();
  EXPECT_EQ(mapperPlugin.library, nullptr);
  EXPECT_TRUE(blockDirectory.exists(blockRam)) << "blocks live until the process ends";
}

}  // namespace
