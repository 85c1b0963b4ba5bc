/*
 * Lays four panes out as a 2×2 grid of nested splitters: one vertical splitter holding a top row
 * and a bottom row. The split type decides whether one, two or four of them show. The two rows
 * keep equal column widths. sizes_ keeps the last good widths (entries 0 and 1) and heights (2 and
 * 3), so panes hidden by a split come back at their old size.
 */
#include "app/qt/splitter_wnd_ext.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace lintrova {

CSplitterWndExt::CSplitterWndExt(const std::array<QWidget*, 4>& cells, QWidget* parent)
    : QWidget(parent),
      cells_(cells),
      rows_(new QSplitter(Qt::Vertical)),
      top_(new QSplitter(Qt::Horizontal)),
      bottom_(new QSplitter(Qt::Horizontal)) {
  for (QSplitter* s : {rows_, top_, bottom_}) {
    // Panes cannot be dragged down to nothing.
    s->setChildrenCollapsible(false);
    s->setHandleWidth(5);
  }
  top_->addWidget(cells[0]);
  top_->addWidget(cells[1]);
  bottom_->addWidget(cells[2]);
  bottom_->addWidget(cells[3]);
  rows_->addWidget(top_);
  rows_->addWidget(bottom_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rows_);

  // The two rows share their columns.
  connect(top_, &QSplitter::splitterMoved, this, [this] {
    // Column widths are copied to the bottom row only when it shows its right pane.
    if (bottom_->isVisible() && cells_[3]->isVisible()) bottom_->setSizes(top_->sizes());
    RememberSizes();
  });
  connect(bottom_, &QSplitter::splitterMoved, this, [this] {
    if (cells_[1]->isVisible()) top_->setSizes(bottom_->sizes());
    RememberSizes();
  });
  connect(rows_, &QSplitter::splitterMoved, this, &CSplitterWndExt::RememberSizes);
}

bool CSplitterWndExt::CellVisible(int cell) const {
  switch (splitType_) {
    case kVertical: return cell == 0 || cell == 1;
    case kHorizontal: return cell == 0 || cell == 2;
    case kNoSplit: return cell == 0;
    default: return true;
  }
}

void CSplitterWndExt::RememberSizes() {
  // Columns come from the top row when cell 1 shows, else from the bottom row. A hidden pane
  // reports size 0, so only pairs with both sizes positive are kept.
  const QList<int> columns = cells_[1]->isVisibleTo(this) ? top_->sizes() : bottom_->sizes();
  if (columns.size() == 2 && columns[0] > 0 && columns[1] > 0) {
    sizes_[0] = columns[0];
    sizes_[1] = columns[1];
  }
  const QList<int> rows = rows_->sizes();
  if (rows.size() == 2 && rows[0] > 0 && rows[1] > 0) {
    sizes_[2] = rows[0];
    sizes_[3] = rows[1];
  }
}

void CSplitterWndExt::ApplySizes() {
  top_->setSizes({sizes_[0], sizes_[1]});
  bottom_->setSizes({sizes_[0], sizes_[1]});
  rows_->setSizes({sizes_[2], sizes_[3]});
}

void CSplitterWndExt::ApplySplit(int splitType) {
  if (isVisible()) RememberSizes();
  // If any remembered size is below kMinimumPaneSize, all four fall back to 200.
  if (std::any_of(sizes_.begin(), sizes_.end(), [](int s) { return s < kMinimumPaneSize; })) sizes_.fill(200);
  // Out-of-range types are clamped, so 7 becomes 3 and -1 becomes 0.
  splitType_ = std::clamp(splitType, 0, 3);
  for (int cell = 0; cell < 4; ++cell) cells_[cell]->setVisible(CellVisible(cell));
  // The bottom row is hidden as a whole whenever cell 2 is.
  bottom_->setVisible(CellVisible(2));
  ApplySizes();
}

std::array<int, 4> CSplitterWndExt::PaneSizes() {
  if (isVisible()) RememberSizes();
  std::array<int, 4> sizes = sizes_;
  // The caller gets each size raised to at least kMinimumPaneSize; sizes_ itself is left
  // unchanged.
  for (int& s : sizes) s = std::max(s, kMinimumPaneSize);
  return sizes;
}

void CSplitterWndExt::SetPaneSizes(const std::array<int, 4>& sizes) {
  // The sizes are taken as given, with no minimum applied.
  sizes_ = sizes;
  ApplySizes();
}

}  // namespace lintrova
