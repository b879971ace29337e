/*
 * Paints a block's bytes as rows of text and turns clicks and keys into a selection and into
 * writes. Positions are computed in character columns, and painting and mouse handling share the
 * same column functions, so the two must change together. Each paint reads the visible bytes from
 * the block anew; no copy is kept between paints. Clicks, movement keys and typed digits all end
 * in select, which scrolls as little as it can, whereas showByte centres its row and keeps it
 * centred through resizes.
 */
#include "suite/hex_view.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "suite/described_block.h"
#include "suite/hex_format.h"

namespace {

constexpr int margin = 4;  // pixels left of the address column

int hexDigitOf(const QString& text) {
  if (text.size() != 1) return -1;
  // A character outside Latin-1 becomes 0 here, which matches none of the ranges.
  const char c = text.at(0).toLatin1();
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(font);
  // Painting happens on the viewport, a widget of its own, so it needs the font that the cell
  // sizes below are measured with.
  viewport()->setFont(font);
  QFontMetrics metrics(font);
  // Both cell sizes are used as divisors, so neither may be 0.
  charWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
  lineHeight_ = std::max(1, metrics.height());
  setFocusPolicy(Qt::StrongFocus);
  verticalScrollBar()->setSingleStep(1);
  // This signal comes from the user's scrolling and not from setValue, so centreSelection can move
  // the bar without ending the centring it serves.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this] { keepCentred_ = false; });
}

// The view keeps a plain pointer and does not own the block, which must stay alive while it is set
// here. Null empties the view. A selection that still fits the new block is kept.
void HexView::setBlock(DescribedBlock* block) {
  block_ = block;
  if (selected_ && *selected_ >= dataSize()) selected_.reset();
  refresh();
}

uint64_t HexView::dataSize() const { return block_ ? block_->descriptor().declaredSize : 0; }
// Rounds up: 33 bytes take 3 rows.
uint64_t HexView::rowCount() const { return (dataSize() + bytesPerRow - 1) / bytesPerRow; }
// Counts whole rows only, and at least one, so that page steps move even in a tiny window.
int HexView::visibleRows() const { return std::max(1, viewport()->height() / lineHeight_); }
int HexView::firstRow() const { return verticalScrollBar()->value(); }

// With 4 address digits, byte 0 starts at column 6 and byte 15 at 51; the character cells then run
// from 55 to 70. Passing bytesPerRow gives the column just past the last cell.
int HexView::hexColumn(int byteInRow) const { return addressDigits_ + 2 + byteInRow * 3; }
int HexView::charColumn(int byteInRow) const { return hexColumn(bytesPerRow) + 1 + byteInRow; }

void HexView::refresh() {
  // The digit count comes first because the scroll ranges are worked out from column positions
  // that depend on it.
  addressDigits_ = addressDigits(dataSize());
  if (selected_ && *selected_ >= dataSize()) selected_.reset();
  updateScrollRanges();
  viewport()->update();
}

void HexView::updateScrollRanges() {
  const int rows = static_cast<int>(std::min<uint64_t>(rowCount(), INT32_MAX));
  // The last position shows a full page: 100 rows with 20 visible scroll from 0 to 80.
  verticalScrollBar()->setRange(0, std::max(0, rows - visibleRows()));
  verticalScrollBar()->setPageStep(visibleRows());
  const int width = margin + charColumn(bytesPerRow) * charWidth_ + margin;
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void HexView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRanges();
  // A tab opened to show a byte may get its real size only after the request.
  if (keepCentred_) centreSelection();
}

// A row cut off by the lower edge does not count as visible, so scrollTo still brings it in fully.
bool HexView::isByteVisible(uint64_t offset) const {
  const uint64_t row = offset / bytesPerRow;
  return offset < dataSize() && row >= uint64_t(firstRow()) &&
         row < uint64_t(firstRow()) + uint64_t(visibleRows());
}

void HexView::select(uint64_t offset, bool lowDigit) {
  // Clicks beyond the last byte arrive here too and leave the selection as it was.
  if (offset >= dataSize()) return;
  selected_ = offset;
  lowDigit_ = lowDigit;
  keepCentred_ = false;
  scrollTo(offset);
  viewport()->update();
}

void HexView::scrollTo(uint64_t offset) {
  if (isByteVisible(offset)) return;
  const int row = static_cast<int>(offset / bytesPerRow);
  const bool above = row < firstRow();
  // Going down, the row becomes the bottom one: with 20 visible rows, row 30 sets the bar to 11.
  verticalScrollBar()->setValue(above ? row : row - visibleRows() + 1);
}

void HexView::showByte(uint64_t offset) {
  if (offset >= dataSize()) {
    emit status(tr("Offset %1 lies outside the block's %2 data bytes").arg(offset).arg(dataSize()));
    return;
  }
  selected_ = offset;
  lowDigit_ = false;
  // Stays set until select runs or the user scrolls, so that resizeEvent can centre again.
  keepCentred_ = true;
  centreSelection();
  viewport()->update();
}

// Centres the selected byte's row, so the rows around it show too.
void HexView::centreSelection() {
  if (!selected_) return;
  const int row = static_cast<int>(*selected_ / bytesPerRow);
  // The scroll bar clamps the value to its range: with 20 visible rows, row 50 gives 40, while row
  // 3 gives -7 and so 0.
  verticalScrollBar()->setValue(row - visibleRows() / 2);
}

void HexView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette colours = palette();
  painter.fillRect(viewport()->rect(), colours.base());
  if (!block_) return;

  // One row more than fits whole, to fill the strip at the lower edge.
  const int rows = visibleRows() + 1;
  const uint64_t first = uint64_t(firstRow()) * bytesPerRow;
  std::vector<uint8_t> bytes(size_t(rows) * bytesPerRow);
  const size_t got = block_->readData(first, bytes);
  const int ascent = painter.fontMetrics().ascent();
  const int left = margin - horizontalScrollBar()->value();
  auto cell = [&](int column, int line, int characters) {
    return QRect(left + column * charWidth_, line * lineHeight_, characters * charWidth_,
                 lineHeight_);
  };

  for (int line = 0; line < rows; ++line) {
    const uint64_t rowStart = first + uint64_t(line) * bytesPerRow;
    if (rowStart >= dataSize()) break;
    const int baseline = line * lineHeight_ + ascent;
    painter.setPen(colours.color(QPalette::PlaceholderText));
    painter.drawText(left, baseline, QString::fromStdString(hexAddress(rowStart, addressDigits_)));
    for (int i = 0; i < bytesPerRow; ++i) {
      const uint64_t offset = rowStart + i;
      const size_t index = size_t(line) * bytesPerRow + i;
      if (offset >= dataSize()) break;
      // An empty selection equals no offset, so nothing is marked then.
      const bool chosen = selected_ == offset;
      if (chosen) {
        painter.fillRect(cell(hexColumn(i), line, 2), colours.highlight());
        painter.fillRect(cell(charColumn(i), line, 1), colours.highlight());
      }
      painter.setPen(chosen ? colours.color(QPalette::HighlightedText)
                            : colours.color(QPalette::Text));
      // Bytes past the end of a shrunk block show as blanks.
      const QString hex =
          index < got ? QString::fromStdString(hexAddress(bytes[index], 2)) : QStringLiteral("  ");
      const QChar text = index < got ? QLatin1Char(printableChar(bytes[index])) : QLatin1Char(' ');
      painter.drawText(left + hexColumn(i) * charWidth_, baseline, hex);
      painter.drawText(left + charColumn(i) * charWidth_, baseline, QString(text));
    }
  }
}

void HexView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int column = (at.x() - margin + horizontalScrollBar()->value()) / charWidth_;
  const uint64_t row = uint64_t(firstRow()) + uint64_t(std::max(0, at.y()) / lineHeight_);
  int byteInRow = -1;
  // A hex cell is 3 columns wide, so the blank after a pair belongs to that byte: with 4 address
  // digits, column 12 gives (12 - 6) / 3 = 2. Clicks on the address or the gap before the
  // characters select nothing.
  if (column >= hexColumn(0) && column < hexColumn(bytesPerRow))
    byteInRow = (column - hexColumn(0)) / 3;
  else if (column >= charColumn(0) && column < charColumn(bytesPerRow))
    byteInRow = column - charColumn(0);
  if (byteInRow >= 0) select(row * bytesPerRow + uint64_t(byteInRow));
}

void HexView::keyPressEvent(QKeyEvent* event) {
  const int digit = hexDigitOf(event->text());
  // Digits held with Control or Alt are left to other key handling; Shift is let through, as
  // capital A to F need it.
  if (digit >= 0 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    typeDigit(digit);
    return;
  }
  if (!moveBy(event)) QAbstractScrollArea::keyPressEvent(event);
}

bool HexView::moveBy(QKeyEvent* event) {
  if (dataSize() == 0) return false;
  // Offsets are signed here so that a step before the start goes negative and is clamped below.
  // Without a selection, movement counts from byte 0, so Right selects byte 1.
  const int64_t current = selected_ ? int64_t(*selected_) : 0;
  const int64_t page = int64_t(visibleRows()) * bytesPerRow;
  const bool control = event->modifiers() & Qt::ControlModifier;
  int64_t target;
  switch (event->key()) {
    case Qt::Key_Left:
      target = current - 1;
      break;
    case Qt::Key_Right:
      target = current + 1;
      break;
    case Qt::Key_Up:
      target = current - bytesPerRow;
      break;
    case Qt::Key_Down:
      target = current + bytesPerRow;
      break;
    case Qt::Key_PageUp:
      target = current - page;
      break;
    case Qt::Key_PageDown:
      target = current + page;
      break;
    case Qt::Key_Home:
      // From offset 37, Home goes to 32 and End to 47.
      target = control ? 0 : current - current % bytesPerRow;
      break;
    case Qt::Key_End:
      target =
          control ? int64_t(dataSize()) - 1 : current - current % bytesPerRow + bytesPerRow - 1;
      break;
    default:
      return false;
  }
  // A target outside the data lands on its first or last byte: in 100 bytes, Down from 90 gives
  // 106 and so 99. Moving also makes the next typed digit a high one.
  select(uint64_t(std::clamp<int64_t>(target, 0, int64_t(dataSize()) - 1)));
  return true;
}

void HexView::typeDigit(int digit) {
  if (!block_ || !selected_) {
    emit status(tr("Click a byte first, then type its new value"));
    return;
  }
  if (!writable_) {
    emit status(tr("This block can no longer be changed"));
    return;
  }
  uint8_t byte = 0;
  // The byte is read again because another process may have changed it since the last paint, and
  // the half not being typed must keep its present value.
  if (block_->readData(*selected_, std::span(&byte, 1)) != 1) {
    emit status(tr("The byte cannot be read; nothing is written"));
    return;
  }
  // Over 3C, typing A writes AC at once; typing 5 next writes A5.
  byte = lowDigit_ ? uint8_t((byte & 0xF0) | digit) : uint8_t((byte & 0x0F) | digit << 4);
  std::string error;
  if (!block_->writeData(*selected_, byte, error)) {
    emit status(QString::fromStdString(error));
    return;
  }
  // After a high digit the same byte stays selected and waits for its low one. After the low digit
  // of the last byte there is no next byte, so typing starts over at its high digit.
  if (lowDigit_ && *selected_ + 1 < dataSize())
    select(*selected_ + 1);
  else
    select(*selected_, !lowDigit_);
}
