/*
 * Paints only the tile rows in view: the scroll bar gives the first row, tileRows decodes the rows
 * into an unscaled image and paintEvent stretches it by the zoom. Scroll positions are in zoomed
 * pixels, so a change of zoom, block or size must go through updateScrollRanges. Tiles and palette
 * are read anew on each paint, which is why refresh only recomputes the ranges and schedules one.
 */
#include "suite/tile_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "suite/described_block.h"
#include "suite/tile_decoder.h"

TileView::TileView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void TileView::setBlock(DescribedBlock* block) {
  block_ = block;
  refresh();
}

void TileView::setZoom(int zoom) {
  zoom = std::clamp(zoom, minZoom, maxZoom);
  if (zoom == zoom_) return;
  // Keep the tile row at the top in place.
  const int topRow = verticalScrollBar()->value() / (8 * zoom_);
  zoom_ = zoom;
  // The range must be updated first, or setValue would clamp to the old one. Scrolled to 40 at
  // zoom 2, the top row is 40 / 16 = 2, which at zoom 3 sits at 48.
  updateScrollRanges();
  verticalScrollBar()->setValue(topRow * 8 * zoom_);
  viewport()->update();
  emit zoomChanged(zoom_);
}

void TileView::setPaletteGroup(int group) {
  paletteGroup_ = group & 7;
  viewport()->update();
}

int TileView::rowCount() const {
  // Rounds up, so 17 tiles take two rows.
  return block_ ? (block_->descriptor().tileCount + tilesPerRow - 1) / tilesPerRow : 0;
}

void TileView::refresh() {
  updateScrollRanges();
  viewport()->update();
}

void TileView::updateScrollRanges() {
  const int rowHeight = 8 * zoom_;
  verticalScrollBar()->setRange(0, std::max(0, rowCount() * rowHeight - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(rowHeight);
  const int width = tilesPerRow * 8 * zoom_;
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void TileView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRanges();
}

QImage TileView::tileRows(int firstRow, int rows) const {
  rows = std::clamp(rowCount() - firstRow, 0, rows);
  // At least one pixel high, because a QImage of zero height is a null image.
  QImage image(tilesPerRow * 8, std::max(1, rows * 8), QImage::Format_RGB32);
  image.fill(Qt::black);
  if (!block_ || rows == 0) return image;
  // The last row may be partial: with 20 tiles, two rows from row 0 read 20 tiles, not 32, and the
  // other 12 cells stay black.
  const int tiles =
      std::min(rows * tilesPerRow, block_->descriptor().tileCount - firstRow * tilesPerRow);
  std::vector<uint8_t> bytes(size_t(tiles) * tileBytes);
  block_->readTiles(firstRow * tilesPerRow, tiles, bytes);
  auto palette = block_->readPalette();
  const TileColours colours = palette ? paletteColours(*palette, paletteGroup_) : greyColours();
  drawTiles(bytes, tilesPerRow, colours, reinterpret_cast<uint32_t*>(image.bits()),
            int(image.bytesPerLine() / 4));
  return image;
}

void TileView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().window());
  const int rowHeight = 8 * zoom_;
  const int scrolled = verticalScrollBar()->value();
  const int firstRow = scrolled / rowHeight;
  if (rowCount() <= firstRow) return;
  // Two extra rows cover the ones cut off at the top and bottom. At zoom 2 and scroll 40, drawing
  // starts with row 2, placed at 32 - 40 = -8.
  const QImage image = tileRows(firstRow, viewport()->height() / rowHeight + 2);
  const QRect target(-horizontalScrollBar()->value(), firstRow * rowHeight - scrolled,
                     image.width() * zoom_, image.height() * zoom_);
  painter.drawImage(target, image);
}

void TileView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    setZoom(zoom_ + (event->angleDelta().y() > 0 ? 1 : -1));
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void TileView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
    setZoom(zoom_ + 1);
  } else if (event->key() == Qt::Key_Minus) {
    setZoom(zoom_ - 1);
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}
