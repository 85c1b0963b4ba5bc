// The sortable report list of the selection dialogs.
#include "discovery/qt/sort_list_ctrl.h"

#include <QHeaderView>

#include "discovery/list_sort.h"

namespace lintrova::discovery {

namespace {

// One device's row; it keeps the whole record so that a row can move to
// another list and be matched by address and MAC.
class DeviceItem : public QTreeWidgetItem {
 public:
  // The row keeps its own copy of the record. Its columns are the address, the name, the model and
  // the location, in that order. The same info tip is set on every cell, so hovering anywhere on
  // the row shows it.
  explicit DeviceItem(const DeviceRecord& record) : record_(record) {
    const Field shown[] = {Field::IpAddress, Field::Name, Field::ModelName, Field::Location};
    const QString tip = QString::fromStdString(InfoTip(record));
    for (int column = 0; column < 4; ++column) {
      setText(column, QString::fromStdString(record[shown[column]]));
      setToolTip(column, tip);
    }
  }
  const DeviceRecord& Record() const { return record_; }

  // The tree's sorting calls this to compare rows. It compares the cells of the current sort
  // column with CompareCells, not with plain text order. An item that is not yet in a tree
  // compares by column 0.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return CompareCells(text(column).toStdString(), other.text(column).toStdString()) < 0;
  }

 private:
  DeviceRecord record_;
};

}  // namespace

// The column text is parsed into pairs of name and width, and these give the headers and the
// starting widths. The list starts out sorted by column 0 ascending. RestoreLayout runs last, so
// saved widths and column order override those from the column text.
CSortListCtrl::CSortListCtrl(int controlId, const char* columnSpec, ListLayoutStore store, QWidget* parent)
    : QTreeWidget(parent), controlId_(controlId), store_(std::move(store)) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);  // full-row select
  setSelectionBehavior(QAbstractItemView::SelectRows);
  QStringList names;
  auto columns = ParseColumnSpec(columnSpec);
  for (const auto& column : columns) names << QString::fromStdString(column.first);
  setHeaderLabels(names);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) setColumnWidth(i, columns[static_cast<size_t>(i)].second);
  header()->setSectionsMovable(true);
  // Without stretching, the last column keeps its set width instead of filling the remaining
  // space.
  header()->setStretchLastSection(false);
  setSortingEnabled(true);
  sortByColumn(0, Qt::AscendingOrder);
  RestoreLayout();
}

// The list takes ownership of the new item. Because sorting is enabled, the item is placed by the
// current sort.
void CSortListCtrl::AddRecord(const DeviceRecord& record) { addTopLevelItem(new DeviceItem(record)); }

void CSortListCtrl::SetRecords(const std::vector<DeviceRecord>& records) {
  clear();
  for (const auto& record : records) AddRecord(record);
}

// The rows are walked from the last to the first, so removing a row does not shift the rows not
// yet visited. Inserting at the front restores display order. Example: with rows A, B, C and B and
// C selected, C is taken first, then B, giving [B, C]. Each item is deleted only after its record
// has been copied.
std::vector<DeviceRecord> CSortListCtrl::TakeRecords(bool all) {
  std::vector<DeviceRecord> taken;
  for (int row = topLevelItemCount() - 1; row >= 0; --row) {
    auto* item = static_cast<DeviceItem*>(topLevelItem(row));
    if (!all && !item->isSelected()) continue;
    taken.insert(taken.begin(), item->Record());
    delete takeTopLevelItem(row);
  }
  return taken;
}

std::vector<DeviceKey> CSortListCtrl::Keys() const {
  std::vector<DeviceKey> keys;
  for (int row = 0; row < topLevelItemCount(); ++row) {
    keys.push_back(KeyOf(static_cast<DeviceItem*>(topLevelItem(row))->Record()));
  }
  return keys;
}

// An out-of-range column, such as -1 from the remembered settings, becomes column 0.
void CSortListCtrl::SortBy(int column, bool ascending) {
  if (column < 0 || column >= columnCount()) column = 0;
  sortByColumn(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Nothing is written without a writer. For each logical column the layout stores its width and its
// visual position. Example: dragging column 2 to the front stores the order [1, 2, 0, 3].
void CSortListCtrl::SaveLayout() const {
  if (!store_.write) return;
  ColumnLayout layout;
  for (int column = 0; column < columnCount(); ++column) {
    layout.widths.push_back(columnWidth(column));
    layout.order.push_back(header()->visualIndex(column));
  }
  store_.write(std::to_string(controlId_), EncodeColumnLayout(layout));
}

// The widths from the column text stay in place when there is no reader, when nothing is stored,
// or when DecodeColumnLayout rejects the stored text for this column count.
void CSortListCtrl::RestoreLayout() {
  if (!store_.read) return;
  auto text = store_.read(std::to_string(controlId_));
  if (!text) return;
  auto layout = DecodeColumnLayout(*text, columnCount());
  if (!layout) return;
  for (int column = 0; column < columnCount(); ++column) {
    setColumnWidth(column, layout->widths[static_cast<size_t>(column)]);
  }
  // Move the columns into place from the first visual position on.
  for (int position = 0; position < columnCount(); ++position) {
    for (int column = 0; column < columnCount(); ++column) {
      if (layout->order[static_cast<size_t>(column)] == position) {
        header()->moveSection(header()->visualIndex(column), position);
      }
    }
  }
}

}  // namespace lintrova::discovery
