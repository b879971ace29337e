/*
 * Gives the desktop tests one shared QtPlatform, built on the first call to desktop() and deleted
 * by a global gtest environment after the last test. Each test starts with an empty message list
 * and may open a main window, whose procedure records a message before handing it to the test's
 * optional reaction. Teardown destroys that window and drains the event queue, so that nothing
 * left over reaches the next test.
 */
#include "tests/desktop/desktop_fixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <cstdlib>

#include "app/menu_table.h"

std::vector<WindowMessage> DesktopTest::received;
std::function<void(const WindowMessage&)> DesktopTest::reaction;

namespace {

void recordingProc(const WindowMessage& message) { DesktopTest::received.push_back(message); }

class DesktopEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    delete instance;
    instance = nullptr;
    installPlatform(nullptr);
  }
  static QtPlatform* instance;
};

QtPlatform* DesktopEnvironment::instance = nullptr;
// Registered during static initialisation, before the tests run; gtest owns the object and deletes
// it.
const auto* environment = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

}  // namespace

QtPlatform& desktop() {
  if (!DesktopEnvironment::instance) {
    // Qt and SDL read these variables when they start, so they must be set before the platform is
    // constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    DesktopEnvironment::instance = new QtPlatform;
    installPlatform(DesktopEnvironment::instance);
  }
  return *DesktopEnvironment::instance;
}

void DesktopTest::SetUp() {
  received.clear();
  reaction = nullptr;
}

void DesktopTest::TearDown() {
  // A reaction may capture locals of the finished test body, so it goes before the window is
  // destroyed.
  reaction = nullptr;
  qt.destroyMainWindow();
  settle();
}

void DesktopTest::openMainWindow(bool show) {
  auto proc = [](const WindowMessage& message) {
    recordingProc(message);
    if (reaction) reaction(message);
  };
  ASSERT_TRUE(qt.createMainWindow("Orvandine", Rect{150, 150, 406, 390}, mainMenu(),
                                  acceleratorTable(), proc));
  window = qt.mainWidget();
  ASSERT_NE(window, nullptr);
  if (show) {
    qt.showMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  settle();
}

void DesktopTest::settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::vector<int> DesktopTest::commands() const {
  std::vector<int> numbers;
  for (const WindowMessage& message : received)
    if (message.id == msgCommand) numbers.push_back(static_cast<int>(message.wParam));
  return numbers;
}

int DesktopTest::count(uint32_t id) const {
  int n = 0;
  for (const WindowMessage& message : received) n += message.id == id;
  return n;
}
