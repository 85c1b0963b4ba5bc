// "Select Ovalis Interface(s)": the current query result on the left, the
// chosen interfaces on the right, and buttons that move the selected or all
// rows between them; OK hands back the rows of the right-hand list.
#pragma once

#include <QDialog>

#include <vector>

#include "discovery/qt/dialog_select_interface.h"

class QPushButton;

namespace lintrova::discovery {

class CDialogSelectInterfaces : public QDialog {
 public:
  CDialogSelectInterfaces(const std::vector<DeviceRecord>& shown, int sortColumn, bool ascending, ListLayoutStore store,
                          QWidget* parent = nullptr);

  std::vector<DeviceKey> Chosen() const { return Right()->Keys(); }
  CSortListCtrl* Left() const { return left_->List(); }
  CSortListCtrl* Right() const { return right_->List(); }
  CountedList* LeftList() const { return left_; }
  CountedList* RightList() const { return right_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* removeButton() const { return remove_; }
  QPushButton* addAllButton() const { return addAll_; }
  QPushButton* removeAllButton() const { return removeAll_; }

  void done(int result) override;

 private:
  void Move(CountedList* from, CountedList* to, bool all);

  CountedList* left_;
  CountedList* right_;
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* addAll_;
  QPushButton* removeAll_;
};

}  // namespace lintrova::discovery
