/*
 * Shows one shared block as bytes and, for tile blocks, also as tiles, and keeps the page true to
 * what the emulator does with the block. refresh rereads the descriptor and the views, while
 * followBlock tracks whether the block still exists and swaps in its successor. Both report
 * through setNotice, which also decides whether the hex view may write. The page owns the block
 * and the views only point to it, so each replacement must be handed to them.
 */
#include "suite/block_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "suite/hex_view.h"
#include "suite/tile_view.h"

BlockPage::BlockPage(std::unique_ptr<DescribedBlock> block, QWidget* parent)
    : QWidget(parent), block_(std::move(block)) {
  auto* layout = new QVBoxLayout(this);
  description_ = new QLabel(this);
  description_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  notice_ = new QLabel(this);
  notice_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
  notice_->setWordWrap(true);
  notice_->hide();
  views_ = new QTabWidget(this);
  hexView_ = new HexView(views_);
  hexView_->setBlock(block_.get());
  connect(hexView_, &HexView::status, this, &BlockPage::status);
  views_->addTab(hexView_, tr("Bytes"));
  // Raw blocks get no tile tab, which is why later code tests tileView_ and paletteGroup_ before
  // using them.
  if (block_->descriptor().kind == BlockKind::nesTile) views_->addTab(tilePage(), tr("Tiles"));
  layout->addWidget(description_);
  layout->addWidget(notice_);
  layout->addWidget(views_, 1);
  describe();
}

BlockPage::~BlockPage() = default;

QWidget* BlockPage::tilePage() {
  auto* page = new QWidget(views_);
  auto* layout = new QVBoxLayout(page);
  auto* controls = new QHBoxLayout;
  tileView_ = new TileView(page);
  tileView_->setBlock(block_.get());

  auto* zoom = new QSpinBox(page);
  zoom->setRange(TileView::minZoom, TileView::maxZoom);
  zoom->setValue(tileView_->zoom());
  zoom->setSuffix(QStringLiteral("x"));
  connect(zoom, &QSpinBox::valueChanged, tileView_, &TileView::setZoom);
  // The two connections do not chase each other: setValue signals only when the value really
  // changes.
  connect(tileView_, &TileView::zoomChanged, zoom, &QSpinBox::setValue);

  paletteGroup_ = new QComboBox(page);
  // The item's position is the group number the view receives: 0-3 for the background, 4-7 for
  // sprites, so "Sprites 1" is 5.
  for (int i = 0; i < 4; ++i) paletteGroup_->addItem(tr("Background %1").arg(i));
  for (int i = 0; i < 4; ++i) paletteGroup_->addItem(tr("Sprites %1").arg(i));
  paletteGroup_->setObjectName(QStringLiteral("paletteGroup"));
  // Connected after the items are in, so the index change from adding the first one does not reach
  // the view.
  connect(paletteGroup_, &QComboBox::currentIndexChanged, tileView_, &TileView::setPaletteGroup);

  controls->addWidget(new QLabel(tr("Zoom"), page));
  controls->addWidget(zoom);
  controls->addSpacing(12);
  controls->addWidget(new QLabel(tr("Palette"), page));
  controls->addWidget(paletteGroup_);
  controls->addStretch(1);
  layout->addLayout(controls);
  layout->addWidget(tileView_, 1);
  return page;
}

QString BlockPage::descriptorName() const {
  const std::string& name = block_->descriptor().name;
  return QString::fromLatin1(name.empty() ? block_->name() : name);
}

QString BlockPage::notice() const { return notice_->text(); }
bool BlockPage::writable() const { return life_ == Life::live && block_->valid(); }

void BlockPage::describe() {
  const BlockDescriptor& d = block_->descriptor();
  QString text = tr("%1, %2 bytes").arg(QLatin1String(kindText(d.kind))).arg(d.declaredSize);
  if (d.kind == BlockKind::nesTile) {
    text += tr(", %1 tiles from byte %2").arg(d.tileCount).arg(d.tileDataStart());
    text += d.hasPalette() ? tr(", with palette") : tr(", no palette");
  }
  description_->setText(text + QStringLiteral("    ") + QString::fromStdString(block_->name()));
  if (paletteGroup_) paletteGroup_->setEnabled(d.hasPalette());
}

// Writability is worked out anew here, so life_ must be set before the call; an empty text hides
// the notice.
void BlockPage::setNotice(const QString& text) {
  notice_->setText(text);
  notice_->setVisible(!text.isEmpty());
  hexView_->setWritable(writable());
}

void BlockPage::refresh() {
  // A copy, not a reference: the refresh below may change the descriptor it is compared with.
  const BlockDescriptor before = block_->descriptor();
  std::string error;
  const bool wasValid = block_->valid();
  if (!block_->refresh(error)) {
    // A released or ended block keeps its own notice, which a descriptor error must not overwrite.
    if (life_ == Life::live)
      setNotice(tr("The block's descriptor no longer holds (%1); nothing is written.")
                    .arg(QString::fromStdString(error)));
  } else if (!wasValid && life_ == Life::live) {
    // Clears the notice only on the step from invalid to valid, which also lets the hex view write
    // again.
    setNotice(QString());
  }
  if (!(block_->descriptor() == before)) {
    describe();
    emit descriptionChanged();
  }
  hexView_->refresh();
  if (tileView_) tileView_->refresh();
}

void BlockPage::followBlock(bool emulatorAlive) {
  // This state is final; a released block, by contrast, can come back to life below.
  if (life_ == Life::emulatorEnded) return;
  if (!emulatorAlive) {
    life_ = Life::emulatorEnded;
    setNotice(
        tr("The emulator has ended. The bytes shown are its last ones; nothing is "
           "written any more."));
    return;
  }
  if (block_->file().stillNamed()) return;
  // The emulator released the block, or made a new one under its name (a new
  // image): show the new one once its descriptor is written.
  std::string error;
  std::unique_ptr<DescribedBlock> fresh = DescribedBlock::open(block_->name(), error);
  // The tabs were built for one kind of block, so a successor of another kind is not taken over.
  if (fresh && fresh->descriptor().kind == block_->descriptor().kind) {
    // This destroys the old block while the views still point to it; they must get the new one
    // before anything makes them read.
    block_ = std::move(fresh);
    hexView_->setBlock(block_.get());
    if (tileView_) tileView_->setBlock(block_.get());
    life_ = Life::live;
    setNotice(QString());
    describe();
    emit descriptionChanged();
    emit status(tr("The emulator made this block anew; the new one is shown"));
  } else if (life_ == Life::live) {
    // Set once, so the notice is not repeated; later calls still look for a successor under the
    // same name.
    life_ = Life::released;
    setNotice(
        tr("The emulator has released this block. The bytes shown are its last ones; "
           "nothing is written any more."));
  }
}

void BlockPage::showByte(uint64_t offset) {
  // The tab comes to the front first, since a hidden widget cannot take the focus.
  views_->setCurrentWidget(hexView_);
  hexView_->showByte(offset);
  hexView_->setFocus();
}
