// The editor window, driven directly and through real datagrams on the
// window-message transport: tabs opened by the emulator's messages, a byte
// shown on request, typing over bytes, live repaints, and blocks that break,
// vanish or come back underneath it.
#include "suite/suite_window.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "platform/posix/message_transport.h"
#include "ppu/colour_table.h"
#include "suite/block_name.h"
#include "suite/block_page.h"
#include "suite/hex_view.h"
#include "suite/suite_link.h"
#include "suite/tile_view.h"
#include "tests/suite/suite_fixture.h"

namespace {

// The window lives in the test process, on the very blocks the machine uses, so a test can write
// memoryAreas and see the window react, or type into the window and read memoryAreas.
class SuiteWindowTest : public SuiteTest {
 protected:
  void TearDown() override {
    // The window looks at the machine's blocks, so it goes before the base class takes the machine
    // down.
    window.reset();
    SuiteTest::TearDown();
  }

  void openWindow(int index) {
    window = std::make_unique<SuiteWindow>(emulator());
    std::string error;
    ASSERT_TRUE(window->openBlock(index, error)) << error;
    window->show();
    // The tests that follow repaints or check visible rows need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // The window's own handle on the transport, apart from the emulator's.
  WindowHandle self() const { return emulator() ^ 0x40000000u; }
  // Meant for a block whose tab is open, as page() gives null for others. Tests that open a tab by
  // message therefore wait for the page first.
  HexView* hexView(int index) const { return window->page(index)->hexView(); }

  std::unique_ptr<SuiteWindow> window;
};

TEST_F(SuiteWindowTest, TitleCarriesTheDescriptorNameAndTileBlocksGetATileTab) {
  openWindow(blockRam);
  EXPECT_EQ(window->windowTitle(), "2k ram - Quillmerehold");
  // A raw data block gets the hex view alone, so there is no tile view to ask for.
  EXPECT_EQ(window->page(blockRam)->views()->count(), 1);
  EXPECT_EQ(window->page(blockRam)->tileView(), nullptr);

  std::string error;
  BlockPage* chrram = window->openBlock(blockChrRam, error);
  ASSERT_TRUE(chrram) << error;
  // The title follows the tab in front, which is now the newly opened one.
  EXPECT_EQ(window->windowTitle(), "chrram - Quillmerehold");
  ASSERT_EQ(chrram->views()->count(), 2);
  EXPECT_EQ(chrram->views()->tabText(1), "Tiles");
}

TEST_F(SuiteWindowTest, EmulatorMessagesOpenTabsAndShowBytes) {
  openWindow(blockRam);
  MessageSocket socket;
  ASSERT_TRUE(socket.open(self()));
  // From here on datagrams are handled when Qt's event loop runs, which the qWaitFor calls below
  // see to.
  window->listen(socket);
  auto send = [&](uintptr_t wParam, intptr_t lParam, uint32_t id = msgCompanion) {
    ASSERT_TRUE(sendWindowDatagram(self(), id, wParam, lParam));
  };

  send(blockChrRam << 8 | 0x26, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->page(blockChrRam) != nullptr; }, 5000));
  EXPECT_EQ(window->currentPage(), window->page(blockChrRam));

  send(blockRam << 8 | 0x26, 0);
  // The tab exists already, so the change of the current page is the sign that the message has
  // been handled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->currentPage() == window->page(blockRam); }));
  EXPECT_EQ(window->pageCount(), 2) << "an open block's tab is brought forward, not doubled";

  // As the memory search asks for a work-RAM byte: block 1, offset from $6000.
  send(0x191, 0x1234);
  // The next wait looks into this page, so the page must be there before it starts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->page(blockWram) != nullptr; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return hexView(blockWram)->selectedByte() == 0x1234u; }));
  EXPECT_EQ(window->currentPage(), window->page(blockWram));
  EXPECT_TRUE(hexView(blockWram)->isByteVisible(0x1234));
  // The rows around it show too, once the new tab has its size.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    // Five rows of 16 bytes either way: offsets 0x11E4 and 0x1284 around 0x1234.
    return hexView(blockWram)->isByteVisible(0x1234 - 5 * 16) &&
           hexView(blockWram)->isByteVisible(0x1234 + 5 * 16);
  }));

  // No bits above the low byte mean block 0, the RAM, and 0x7FF is its last byte, so the view has
  // to scroll to its very end.
  send(0x91, 0x7FF);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hexView(blockRam)->selectedByte() == 0x7FFu; }));
  EXPECT_EQ(window->currentPage(), window->page(blockRam));
  EXPECT_TRUE(hexView(blockRam)->isByteVisible(0x7FF));
  EXPECT_EQ(window->pageCount(), 3);
}

TEST_F(SuiteWindowTest, OtherMessagesAndBadRequestsChangeNoTabs) {
  openWindow(blockRam);
  // Each of these three is wrong in one way: a foreign message id, then the code '2' that suites
  // send themselves, then 0x27, which is no request. The block index is a good one, so a tab would
  // open if the check were missing.
  window->handleMessage(WindowMessage{msgUser1, blockNameTables << 8 | 0x26, 0});
  window->handleMessage(WindowMessage{msgCompanion, blockNameTables << 8 | '2', 0});
  window->handleMessage(WindowMessage{msgCompanion, blockNameTables << 8 | 0x27, 0});
  EXPECT_EQ(window->pageCount(), 1);

  // A proper request for an index without a block must leave the tabs alone and say why in the
  // status bar.
  window->handleMessage(WindowMessage{msgCompanion, 0x7E << 8 | 0x26, 0});
  EXPECT_EQ(window->pageCount(), 1);
  EXPECT_NE(window->statusBar()->currentMessage().indexOf("there is no shared block"), -1)
      << window->statusBar()->currentMessage().toStdString();

  // Byte 3 is a marker: a refused request must leave the selection there.
  hexView(blockRam)->showByte(3);
  // 0x800 is the first offset past the data. -1 checks that a negative offset is refused too.
  for (intptr_t offset : {intptr_t{0x800}, intptr_t{-1}}) {
    window->handleMessage(WindowMessage{msgCompanion, 0x91, offset});
    EXPECT_EQ(hexView(blockRam)->selectedByte(), 3u) << offset;
    EXPECT_FALSE(window->statusBar()->currentMessage().isEmpty());
  }
}

// Digits go straight into the shared block, so the game can read a byte that is only half typed.
TEST_F(SuiteWindowTest, TypingHexDigitsWritesEachDigitAtOnce) {
  openWindow(blockRam);
  memoryAreas.internalRam[5] = 0x12;
  HexView* view = hexView(blockRam);
  view->setFocus();
  view->showByte(5);

  // The high digit alone is replaced: 0x12 becomes 0xA2 and keeps its low 2 until the second key.
  QTest::keyClick(view, Qt::Key_A, Qt::NoModifier);
  EXPECT_EQ(memoryAreas.internalRam[5], 0xA2) << "the high digit goes in at once";
  QTest::keyClicks(view, "5");
  EXPECT_EQ(memoryAreas.internalRam[5], 0xA5);
  EXPECT_EQ(view->selectedByte(), 6u) << "two digits move on to the next byte";

  // The g is dropped without using up a digit, so F is still the high digit of byte 6 and turns
  // 0x00 into 0xF0.
  QTest::keyClicks(view, "gF");
  EXPECT_EQ(memoryAreas.internalRam[6], 0xF0) << "only hex digits count";
  // Left goes from byte 6 to 5 although its second digit was not typed, and Down adds a row of 16,
  // giving 21.
  QTest::keyClick(view, Qt::Key_Left);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(view->selectedByte(), 5u + 16u);
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(view, "77");
  EXPECT_EQ(memoryAreas.internalRam[0x7FF], 0x77);
  EXPECT_EQ(view->selectedByte(), 0x7FFu) << "the last byte stays selected";
  // The data starts 152 bytes into the block, so this is the byte right behind the last one, where
  // a digit typed too far would land.
  EXPECT_EQ(memoryBlocks[blockRam].start[152 + 0x800], 0) << "nothing past the declared data";
}

TEST_F(SuiteWindowTest, TheShownBytesAreRepaintedManyTimesASecond) {
  openWindow(blockRam);
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      // Returning false lets the event go on to the view, so counting does not stop the painting.
      return false;
    }
  } counter;
  // A scroll area's contents are painted on its viewport, so the filter belongs there and not on
  // the view.
  hexView(blockRam)->viewport()->installEventFilter(&counter);
  EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints >= 5; }, 5000));

  // Each repaint reads the block afresh.
  const QImage before = hexView(blockRam)->viewport()->grab().toImage();
  // The byte is changed behind the window's back. grab() paints at once, so a difference can come
  // just from reading the block again.
  memoryAreas.internalRam[0] = 0xEE;
  EXPECT_NE(hexView(blockRam)->viewport()->grab().toImage(), before);
}

TEST_F(SuiteWindowTest, ABrokenDescriptorStopsWritingUntilItHoldsAgain) {
  openWindow(blockRam);
  BlockPage* page = window->page(blockRam);
  // The declared size lies at byte 144, low byte first, so its third byte counts in steps of
  // 65536: 0x00000800 becomes 0x00010800.
  uint8_t* declared = memoryBlocks[blockRam].start + 144;
  declared[2] = 0x01;  // 2048 + 65536 bytes: more than the block holds
  // The tests call refresh() themselves, so the result does not hang on when the window next
  // checks.
  page->refresh();
  EXPECT_NE(page->notice().indexOf("reaches past the end of the block"), -1)
      << page->notice().toStdString();
  EXPECT_FALSE(page->writable());
  page->hexView()->showByte(0);
  QTest::keyClicks(page->hexView(), "ff");
  // The block is still mapped and could take the digits; the page itself has to refuse them.
  EXPECT_EQ(memoryAreas.internalRam[0], 0);

  declared[2] = 0;
  page->refresh();
  EXPECT_TRUE(page->notice().isEmpty());
  // Byte 0 is still selected from before, so the same keys now go through without a new showByte.
  QTest::keyClicks(page->hexView(), "ff");
  EXPECT_EQ(memoryAreas.internalRam[0], 0xFF);
}

TEST_F(SuiteWindowTest, ABlockShrunkUnderneathIsPaintedWithoutFault) {
  openWindow(blockRam);
  int fd = shm_open(("/" + name(blockRam)).c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  // 200 bytes leave the 152 of the descriptor and 48 of data. The descriptor can still be read,
  // but the 2048 bytes it declares no longer fit.
  ASSERT_EQ(ftruncate(fd, 200), 0);
  BlockPage* page = window->page(blockRam);
  page->refresh();
  // The selection is moved to a byte that the shrunken block no longer has, so the paint and the
  // keys below both aim past its end.
  page->hexView()->showByte(0x7FF);
  page->hexView()->viewport()->grab();  // reads past the block's new end
  EXPECT_FALSE(page->writable());
  QTest::keyClicks(page->hexView(), "12");
  // The emulator's own view of the block is whole again for the rest of the test.
  ASSERT_EQ(ftruncate(fd, 2304), 0);
  close(fd);
  EXPECT_EQ(memoryAreas.internalRam[0x7FF], 0);
}

TEST_F(SuiteWindowTest, AReleasedBlockStopsWritingAndItsSuccessorIsShown) {
  openWindow(blockRam);
  BlockPage* page = window->page(blockRam);
  blockDirectory.releaseBlock(blockRam);
  // followBlocks() is called by hand, so the release is noticed at a known point.
  window->followBlocks();
  EXPECT_NE(page->notice().indexOf("released"), -1) << page->notice().toStdString();
  EXPECT_FALSE(page->writable());

  // A new block of the same name, as a new image brings its PRG and CHR blocks.
  ASSERT_EQ(createMachineBlocks(), 0);
  window->followBlocks();
  // `page` is the same object as before the release: the tab stays and takes up the successor by
  // its name.
  EXPECT_TRUE(page->notice().isEmpty());
  ASSERT_TRUE(page->writable());
  page->hexView()->showByte(9);
  QTest::keyClicks(page->hexView(), "3c");
  EXPECT_EQ(memoryAreas.internalRam[9], 0x3C) << "edits reach the new block";
}

TEST_F(SuiteWindowTest, WhenTheEmulatorEndsEveryTabSaysSoAndStopsWriting) {
  MessageSocket emulatorWindow;
  ASSERT_TRUE(emulatorWindow.open(emulator()));
  openWindow(blockRam);
  std::string error;
  ASSERT_TRUE(window->openBlock(blockChrRam, error)) << error;
  // The window sees the emulator alive here, before it goes. Other tests never open the emulator's
  // window and their tabs stay writable, so its absence alone is not taken for an end.
  window->followBlocks();
  EXPECT_TRUE(window->page(blockRam)->writable());

  emulatorWindow.close();
  window->followBlocks();
  // The end concerns both tabs, the one in the background included.
  for (int index : {blockRam, blockChrRam}) {
    EXPECT_NE(window->page(index)->notice().indexOf("The emulator has ended"), -1);
    EXPECT_FALSE(window->page(index)->writable());
  }
  window->page(blockRam)->showByte(1);
  QTest::keyClicks(hexView(blockRam), "ab");
  // The machine's blocks still exist in this process, so the zero shows that the page held the
  // keys back.
  EXPECT_EQ(memoryAreas.internalRam[1], 0);
}

// An emulator killed by a signal leaves its blocks and its socket behind; the
// window tells from the blocks that nobody holds any more that it has gone.
TEST_F(SuiteWindowTest, AnEmulatorKilledByASignalHasEndedToo) {
  const pid_t killed = fork();
  if (killed == 0) _exit(0);
  waitpid(killed, nullptr, 0);
  const WindowHandle gone = static_cast<WindowHandle>(killed);
  const RawBlock left(blockName(gone, 0x7D), rawDataBlock("ram", 64, 64));
  MessageSocket leftSocket;
  ASSERT_TRUE(leftSocket.open(gone));
  window = std::make_unique<SuiteWindow>(gone);
  std::string error;
  ASSERT_TRUE(window->openBlock(0x7D, error)) << error;
  window->followBlocks();
  EXPECT_NE(window->page(0x7D)->notice().indexOf("The emulator has ended"), -1)
      << window->page(0x7D)->notice().toStdString();
  EXPECT_FALSE(window->page(0x7D)->writable());
}

TEST_F(SuiteWindowTest, TilesAreDrawnInGreysOrWithTheBlocksPalette) {
  // Tile 1 of the CHR RAM: its top row is colours 0 1 0 0 0 0 0 3.
  memoryAreas.chrRam[16 + 0] = 0x41;
  // A tile takes 16 bytes, its low bit plane first and the high one 8 bytes later. In the top row
  // 0x41 sets the low bit of pixels 1 and 7, and 0x01 the high bit of pixel 7, which gives colours
  // 1 and 3.
  memoryAreas.chrRam[16 + 8] = 0x01;
  memoryAreas.chrRamTileField[0] = 2;
  openWindow(blockChrRam);
  BlockPage* page = window->page(blockChrRam);
  TileView* tiles = page->tileView();
  ASSERT_NE(tiles, nullptr);
  // One row of tiles at one image pixel per tile pixel, so tile 1 starts at x = 8 and tile 2 at x
  // = 16.
  QImage image = tiles->tileRows(0, 1);
  // The greys are steps of 0x55: colour 1 is 0x55 and colour 3 is 0xFF. The mask drops the alpha
  // byte.
  EXPECT_EQ(image.pixel(8 + 1, 0) & 0xFFFFFF, 0x555555u);
  EXPECT_EQ(image.pixel(8 + 7, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(16, 0) & 0xFFFFFF, 0u) << "past the tile count nothing is drawn";

  // The palette as Tile Launch copies it behind the data area.
  memoryAreas.chrRamTileField[6] = 2;
  memoryAreas.chrRam[16384 + 0] = 0x0F;
  // Each byte is an index into masterPalette, and a tile's colour number picks the byte: colour 1
  // takes the second one, 0x16, and colour 3 the fourth, 0x30.
  memoryAreas.chrRam[16384 + 1] = 0x16;
  memoryAreas.chrRam[16384 + 3] = 0x30;
  page->refresh();
  image = tiles->tileRows(0, 1);
  EXPECT_EQ(image.pixel(8 + 1, 0) & 0xFFFFFF, masterPalette[0x16]);
  EXPECT_EQ(image.pixel(8 + 7, 0) & 0xFFFFFF, masterPalette[0x30]);
  // Colour 0 is drawn from the palette as well, with the first byte, and not left black.
  EXPECT_EQ(image.pixel(8, 0) & 0xFFFFFF, masterPalette[0x0F]);
  EXPECT_TRUE(page->findChild<QComboBox*>("paletteGroup")->isEnabled());

  tiles->setZoom(3);
  EXPECT_EQ(tiles->zoom(), 3);
  // A zoom beyond the limit is cut down to maxZoom and not ignored, or the zoom would still be 3.
  tiles->setZoom(99);
  EXPECT_EQ(tiles->zoom(), TileView::maxZoom);
}

}  // namespace
