// The desktop backend in a test: one QtPlatform per test process on Qt's
// offscreen platform, a main window whose procedure records its messages.
#pragma once

#include <gtest/gtest.h>

#include <QMainWindow>
#include <functional>
#include <vector>

#include "platform/qt/qt_platform.h"

// The installed desktop backend, created on first use.
QtPlatform& desktop();

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The main window with the program's own menu and keys, shown or not.
  void openMainWindow(bool show = true);
  // Handles whatever waits, a few times over (posted messages may post more).
  static void settle();

  std::vector<int> commands() const;  // msgCommand numbers received, in order
  int count(uint32_t id) const;

  QtPlatform& qt = desktop();
  QMainWindow* window = nullptr;

 public:
  // What the main window procedure received; a test may add its own reaction.
  static std::vector<WindowMessage> received;
  static std::function<void(const WindowMessage&)> reaction;
};
