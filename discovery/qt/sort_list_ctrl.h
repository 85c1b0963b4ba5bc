// The report list of the control's selection dialogs: one row per device
// record, columns named by a column text, sorted by clicking a header
// (a second click reverses, the header shows the direction) with the cell
// comparison of discovery/list_sort.h, an info tip on every row, and the
// column widths and order kept in the profile section "ListCtrls" under the
// list's control identifier.
#pragma once

#include <QHeaderView>
#include <QTreeWidget>

#include <vector>

#include "discovery/dialog_choices.h"
#include "discovery/qt/list_layout_store.h"

namespace lintrova::discovery {

class CSortListCtrl : public QTreeWidget {
 public:
  CSortListCtrl(int controlId, const char* columnSpec, ListLayoutStore store, QWidget* parent = nullptr);

  void AddRecord(const DeviceRecord& record);
  void SetRecords(const std::vector<DeviceRecord>& records);
  // The records of the selected rows (all rows: `all`), removed from the list.
  std::vector<DeviceRecord> TakeRecords(bool all);
  std::vector<DeviceKey> Keys() const;
  int Count() const { return topLevelItemCount(); }

  void SortBy(int column, bool ascending);
  int SortColumn() const { return sortColumn(); }
  bool Ascending() const { return header()->sortIndicatorOrder() == Qt::AscendingOrder; }

  // Writes the column widths and order under the control identifier.
  void SaveLayout() const;

 private:
  void RestoreLayout();

  int controlId_;
  ListLayoutStore store_;
};

}  // namespace lintrova::discovery
