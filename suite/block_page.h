// One open block in the editor window: a line describing it, its hex view and,
// for "nes tile" blocks, its tiles. The page follows the block's life: when
// its emulator releases or replaces it, the page says so and stops writing.
#pragma once

#include <QWidget>
#include <memory>

#include "suite/described_block.h"

class HexView;
class TileView;
class QComboBox;
class QLabel;
class QTabWidget;

class BlockPage : public QWidget {
  Q_OBJECT

 public:
  explicit BlockPage(std::unique_ptr<DescribedBlock> block, QWidget* parent = nullptr);
  ~BlockPage() override;

  DescribedBlock& block() { return *block_; }
  int index() const { return block_->address().index; }
  QString descriptorName() const;
  HexView* hexView() const { return hexView_; }
  TileView* tileView() const { return tileView_; }  // nothing for "raw data" blocks
  QTabWidget* views() const { return views_; }
  QString notice() const;
  bool writable() const;

  // Reads the descriptor again and repaints with the bytes as they are now.
  void refresh();
  // Checks that the block still exists under its name while its emulator
  // lives; takes in a block that the emulator created anew under the same name.
  void followBlock(bool emulatorAlive);
  // Brings the hex view forward with the byte at `offset` selected.
  void showByte(uint64_t offset);

 signals:
  void status(const QString& text);
  void descriptionChanged();

 private:
  void describe();
  void setNotice(const QString& text);
  QWidget* tilePage();

  std::unique_ptr<DescribedBlock> block_;
  QLabel* description_;
  QLabel* notice_;
  QTabWidget* views_;
  HexView* hexView_;
  TileView* tileView_ = nullptr;
  QComboBox* paletteGroup_ = nullptr;
  // Whether the block is still the emulator's: it may release the block, or end.
  enum class Life { live, released, emulatorEnded } life_ = Life::live;
};
