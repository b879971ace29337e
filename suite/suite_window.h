// The editor window: one tab per block of one emulator. It answers the
// emulator's messages (open a block, show a byte), repaints the open blocks
// many times a second and follows whether the emulator still lives.
#pragma once

#include <QMainWindow>
#include <memory>

#include "platform/platform.h"
#include "suite/described_block.h"

class BlockPage;
class MessageSocket;
class QSocketNotifier;
class QTabWidget;
class QTimer;

class SuiteWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int refreshMs = 50;
  static constexpr int followMs = 500;

  explicit SuiteWindow(WindowHandle emulator, QWidget* parent = nullptr);
  ~SuiteWindow() override;

  WindowHandle emulator() const { return emulator_; }

  // Adds an opened block of this window's emulator as a tab, or brings its
  // existing tab forward.
  BlockPage* addBlock(std::unique_ptr<DescribedBlock> block);
  // Opens block `index` of the emulator in a tab, or brings its tab forward;
  // nothing (and `error`) when it cannot be opened.
  BlockPage* openBlock(int index, std::string& error);
  BlockPage* page(int index) const;
  BlockPage* currentPage() const;
  int pageCount() const;

  void handleMessage(const WindowMessage& message);
  // Takes the messages that arrive on `socket` as they come.
  void listen(MessageSocket& socket);
  // One round of following the blocks' lives (the timer does it on its own).
  void followBlocks();

 private:
  void refreshPages();
  void updateTitle();
  void bringForward();
  void showStatus(const QString& text);

  WindowHandle emulator_;
  bool emulatorSeen_;  // its window existed at some point; its end then ends the blocks
  QTabWidget* tabs_;
  QTimer* refreshTimer_;
  QTimer* followTimer_;
  MessageSocket* socket_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
};
