// The hex view of a block's declared data: address column, 16 bytes a row,
// character column. Typing hex digits over the selected byte writes it into
// the block at once, high digit first, then moves on to the next byte.
#pragma once

#include <QAbstractScrollArea>
#include <cstdint>
#include <optional>

class DescribedBlock;

class HexView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit HexView(QWidget* parent = nullptr);

  void setBlock(DescribedBlock* block);
  void setWritable(bool writable) { writable_ = writable; }
  bool writable() const { return writable_; }
  // Selects the byte at `offset` of the data, scrolls it into view and marks it.
  void showByte(uint64_t offset);
  std::optional<uint64_t> selectedByte() const { return selected_; }
  bool isByteVisible(uint64_t offset) const;
  // Takes in a changed declared size and repaints with the bytes as they are now.
  void refresh();

 signals:
  void status(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  uint64_t dataSize() const;
  uint64_t rowCount() const;
  int visibleRows() const;
  int firstRow() const;
  // Character columns of the address, the first hex cell and the first character cell.
  int hexColumn(int byteInRow) const;
  int charColumn(int byteInRow) const;
  void updateScrollRanges();
  void select(uint64_t offset, bool lowDigit = false);
  void centreSelection();
  void scrollTo(uint64_t offset);
  void typeDigit(int digit);
  bool moveBy(QKeyEvent* event);

  DescribedBlock* block_ = nullptr;
  bool writable_ = true;
  std::optional<uint64_t> selected_;
  bool lowDigit_ = false;     // the next digit typed is the low one
  bool keepCentred_ = false;  // a byte shown on request stays centred until the user moves
  int addressDigits_ = 4;
  int charWidth_ = 8;
  int lineHeight_ = 16;
};
