/*
 * Fills a read-only, single-selection table with the chart rows and places each code by its value:
 * dividing by 32 picks the block of columns, and the remainder picks the row. The table is then
 * sized to its contents. The dialog's minimum size comes from the column widths and row heights,
 * so every column fits without a horizontal scroll bar.
 */
#include "ui/qt/ascii_chart_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/ascii_chart.h"

namespace lintrova {

namespace {
constexpr int kRowsPerBlock = 32;
constexpr int kBlocks = 4;
// Block 0 has Dec, Hex, Char, Name; the others Dec, Hex, Char.
int FirstColumn(int block) { return block == 0 ? 0 : 4 + (block - 1) * 3; }
}  // namespace

// There are 13 columns: four for block 0 and three for each of the other three blocks.
CDialogAsciiChart::CDialogAsciiChart(QWidget* parent) : QDialog(parent), table_(new QTableWidget(kRowsPerBlock, 13)) {
  setWindowTitle(tr("ASCII Chart"));
  QStringList headers{tr("Dec"), tr("Hex"), tr("Char"), tr("Name")};
  for (int block = 1; block < kBlocks; ++block) headers << tr("Dec") << tr("Hex") << tr("Char");
  table_->setHorizontalHeaderLabels(headers);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  const auto chart = AsciiChart();
  for (const AsciiChartRow& code : chart) {
    // Example: code 65 gives block 2 and row 1, and FirstColumn(2) is 7, so its cells go in
    // columns 7 to 9.
    const int block = code.code / kRowsPerBlock;
    const int row = code.code % kRowsPerBlock;
    const int col = FirstColumn(block);
    auto cell = [&](int offset, const QString& text) {
      auto* item = new QTableWidgetItem(text);
      item->setTextAlignment(offset == 3 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
      // Every cell of a named code carries the name as a tooltip, so the name also shows in blocks
      // that have no Name column.
      if (!code.name.empty()) item->setToolTip(QString::fromStdString(std::string(code.name)));
      if (offset == 1) item->setForeground(QColor(38, 110, 200));
      table_->setItem(row, col + offset, item);
    };
    cell(0, QString::number(code.code));
    cell(1, QString::fromStdString(code.hex));
    cell(2, QString::fromStdString(code.symbol));
    if (block == 0) cell(3, QString::fromStdString(std::string(code.name)));
  }
  table_->resizeColumnsToContents();
  table_->resizeRowsToContents();
  for (int block = 1; block < kBlocks; ++block) {
    // A little air between the blocks.
    const int first = FirstColumn(block);
    table_->setColumnWidth(first, table_->columnWidth(first) + 12);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(buttons);

  // Wide enough for every column beside the vertical scroll bar; as tall as
  // the 32 rows when the screen allows.
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The width adds both frame edges, the vertical scroll bar and every column; the height adds the
  // frames, the header and every row, and is then capped at 700 pixels.
  int width = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < table_->columnCount(); ++c) width += table_->columnWidth(c);
  int height = 2 * table_->frameWidth() + table_->horizontalHeader()->sizeHint().height();
  for (int r = 0; r < table_->rowCount(); ++r) height += table_->rowHeight(r);
  table_->setMinimumWidth(width);
  table_->setMinimumHeight(std::min(height, 700));
  // Leaves no cell current, so nothing starts highlighted.
  table_->setCurrentCell(-1, -1);
}

}  // namespace lintrova
