/*
 * Shows the blocks of one emulator as tabs and keeps them current. Companion messages arrive
 * through the socket notifier, go to handleMessage and from there to openBlock, which reuses a tab
 * or opens the block and passes it to addBlock. Two timers run beside this: one repaints the
 * pages, the other tells them whether the emulator is alive. The pages are found through the tab
 * widget itself, so there is no second list to keep in step.
 */
#include "suite/suite_window.h"

#include <QSocketNotifier>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "platform/posix/message_transport.h"
#include "suite/block_holder.h"
#include "suite/block_page.h"
#include "suite/suite_link.h"

SuiteWindow::SuiteWindow(WindowHandle emulator, QWidget* parent)
    : QMainWindow(parent), emulator_(emulator), emulatorSeen_(windowSocketExists(emulator)) {
  tabs_ = new QTabWidget(this);
  tabs_->setTabsClosable(true);
  tabs_->setDocumentMode(true);
  setCentralWidget(tabs_);
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { updateTitle(); });
  connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int tab) {
    QWidget* closing = tabs_->widget(tab);
    // removeTab takes the page out without deleting it, so the pointer is fetched before and
    // deleted after.
    tabs_->removeTab(tab);
    delete closing;
  });
  refreshTimer_ = new QTimer(this);
  connect(refreshTimer_, &QTimer::timeout, this, [this] { refreshPages(); });
  refreshTimer_->start(refreshMs);
  followTimer_ = new QTimer(this);
  connect(followTimer_, &QTimer::timeout, this, [this] { followBlocks(); });
  followTimer_->start(followMs);
  resize(720, 560);
  updateTitle();
}

SuiteWindow::~SuiteWindow() = default;

// Searches by block index, which is not the tab's position. The cast holds because addBlock, the
// one place that adds tabs, adds BlockPages.
BlockPage* SuiteWindow::page(int index) const {
  for (int tab = 0; tab < tabs_->count(); ++tab) {
    auto* candidate = static_cast<BlockPage*>(tabs_->widget(tab));
    if (candidate->index() == index) return candidate;
  }
  return nullptr;
}

BlockPage* SuiteWindow::currentPage() const {
  return static_cast<BlockPage*>(tabs_->currentWidget());
}
int SuiteWindow::pageCount() const { return tabs_->count(); }

BlockPage* SuiteWindow::addBlock(std::unique_ptr<DescribedBlock> block) {
  // When the block already has a tab, the one passed in is destroyed on return and the page keeps
  // its own.
  BlockPage* existing = page(block->address().index);
  if (existing) {
    tabs_->setCurrentWidget(existing);
    return existing;
  }
  auto* added = new BlockPage(std::move(block), tabs_);
  connect(added, &BlockPage::status, this, &SuiteWindow::showStatus);
  connect(added, &BlockPage::descriptionChanged, this, [this, added] {
    // The tab is looked up when the signal comes, since closing other tabs shifts the positions.
    tabs_->setTabText(tabs_->indexOf(added), added->descriptorName());
    updateTitle();
  });
  tabs_->setCurrentIndex(tabs_->addTab(added, added->descriptorName()));
  return added;
}

BlockPage* SuiteWindow::openBlock(int index, std::string& error) {
  // Looked up before opening, so that a block already shown is not opened a second time.
  if (BlockPage* existing = page(index)) {
    tabs_->setCurrentWidget(existing);
    return existing;
  }
  std::unique_ptr<DescribedBlock> block = DescribedBlock::open(blockName(emulator_, index), error);
  return block ? addBlock(std::move(block)) : nullptr;
}

void SuiteWindow::handleMessage(const WindowMessage& message) {
  if (message.id != msgCompanion) return;
  const uint8_t command = message.wParam & 0xFF;
  if (command != commandOpenBlock && command != commandShowByte) return;
  // A wParam of 0x0391 asks for a byte of block 3: command 0x91 in the low byte, index 3 above it.
  const int index = static_cast<int>((message.wParam >> 8) & 0xFF);
  std::string error;
  BlockPage* shown = openBlock(index, error);
  if (!shown) {
    showStatus(QString::fromStdString(error));
    return;
  }
  if (command == commandShowByte) {
    // lParam is signed, and a negative one would turn into a huge offset in the cast. The block
    // still comes forward in that case.
    if (message.lParam < 0)
      showStatus(tr("The emulator asked for a byte before the start of the block"));
    else
      shown->showByte(static_cast<uint64_t>(message.lParam));
  }
  bringForward();
}

void SuiteWindow::listen(MessageSocket& socket) {
  // Only the address is kept, so the socket must outlive the window's use of it. Calling listen
  // again replaces the notifier.
  socket_ = &socket;
  delete notifier_;
  notifier_ = new QSocketNotifier(socket.fd(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    // Reads until nothing is waiting, as several messages may stand behind one activation.
    WindowMessage message;
    while (socket_->receive(message)) handleMessage(message);
  });
}

void SuiteWindow::refreshPages() {
  for (int tab = 0; tab < tabs_->count(); ++tab)
    static_cast<BlockPage*>(tabs_->widget(tab))->refresh();
}

void SuiteWindow::followBlocks() {
  // An emulator whose window never showed (its socket missing from the start)
  // is judged by its blocks alone; a killed one leaves its socket behind, but
  // holds its blocks no more.
  const bool windowExists = windowSocketExists(emulator_);
  // Stays true once set. From then on a missing socket means the emulator has ended, even if
  // emulatorRuns still says otherwise.
  emulatorSeen_ = emulatorSeen_ || windowExists;
  const bool alive = (windowExists || !emulatorSeen_) && emulatorRuns(emulator_);
  for (int tab = 0; tab < tabs_->count(); ++tab)
    static_cast<BlockPage*>(tabs_->widget(tab))->followBlock(alive);
  // Stopped after the pages have been told, so the end is reported to them once and taken as
  // final.
  if (!alive) followTimer_->stop();
}

void SuiteWindow::updateTitle() {
  const QString application = QStringLiteral("Quillmerehold");
  // Null when the last tab has closed; the title is then the application's name alone.
  BlockPage* shown = currentPage();
  setWindowTitle(shown ? shown->descriptorName() + QStringLiteral(" - ") + application
                       : application);
}

void SuiteWindow::bringForward() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void SuiteWindow::showStatus(const QString& text) { statusBar()->showMessage(text, 10000); }
