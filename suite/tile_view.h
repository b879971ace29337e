// The tiles of a "nes tile" block, 16 to a row, drawn with the block's
// palette when it carries one, else in four greys; zoomable.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>

class DescribedBlock;

class TileView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int tilesPerRow = 16;
  static constexpr int minZoom = 1, maxZoom = 8;

  explicit TileView(QWidget* parent = nullptr);

  void setBlock(DescribedBlock* block);
  int zoom() const { return zoom_; }
  void setZoom(int zoom);
  // Palette group 0-7 used when the block carries a palette.
  void setPaletteGroup(int group);
  void refresh();
  // `rows` rows of tiles from tile row `firstRow`, unscaled (8 pixels a tile).
  QImage tileRows(int firstRow, int rows) const;

 signals:
  void zoomChanged(int zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int rowCount() const;
  void updateScrollRanges();

  DescribedBlock* block_ = nullptr;
  int zoom_ = 2;
  int paletteGroup_ = 0;
};
