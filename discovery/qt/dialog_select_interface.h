// "Select Ovalis Interface": the current query result in one sortable list;
// OK hands back the selected row. Also the counted list both selection
// dialogs are made of.
#pragma once

#include <QDialog>

#include <vector>

#include "discovery/qt/sort_list_ctrl.h"

class QLabel;

namespace lintrova::discovery {

// The lists' control identifiers, which name their layouts in "ListCtrls".
inline constexpr int kSelectInterfaceListId = 1001;
inline constexpr int kFilteredResultsListId = 1002;
inline constexpr int kChosenInterfacesListId = 1003;

// A caption, the list and its count label ("Count %d").
class CountedList : public QWidget {
 public:
  CountedList(const char* caption, int controlId, ListLayoutStore store, QWidget* parent);
  CSortListCtrl* List() const { return list_; }
  QLabel* CountLabel() const { return count_; }
  void UpdateCount();

 private:
  CSortListCtrl* list_;
  QLabel* count_;
};

class CDialogSelectInterface : public QDialog {
 public:
  CDialogSelectInterface(const std::vector<DeviceRecord>& shown, int sortColumn, bool ascending, ListLayoutStore store,
                         QWidget* parent = nullptr);

  // The selected row (after OK) and the list's sort order.
  std::vector<DeviceKey> Chosen() const { return chosen_; }
  CSortListCtrl* List() const { return results_->List(); }
  QLabel* CountLabel() const { return results_->CountLabel(); }

  void done(int result) override;

 private:
  CountedList* results_;
  std::vector<DeviceKey> chosen_;
};

}  // namespace lintrova::discovery
