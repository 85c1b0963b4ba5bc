// The multiple-selection dialog.
#include "discovery/qt/dialog_select_interfaces.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lintrova::discovery {

// Each list gets its own copy of the store, which is why store is copied and not moved. Because
// the two lists have different control identifiers, each one keeps its own widths and column
// order.
CDialogSelectInterfaces::CDialogSelectInterfaces(const std::vector<DeviceRecord>& shown, int sortColumn, bool ascending,
                                                 ListLayoutStore store, QWidget* parent)
    : QDialog(parent),
      left_(new CountedList("Filtered Result(s):", kFilteredResultsListId, store, this)),
      right_(new CountedList("Select Ovalis Interface(s):", kChosenInterfacesListId, store, this)),
      add_(new QPushButton("Add ->", this)),
      remove_(new QPushButton("<- Remove", this)),
      addAll_(new QPushButton("Add All ->", this)),
      removeAll_(new QPushButton("<- Remove All", this)) {
  setWindowTitle("Select Ovalis Interface(s)");
  // Both lists start from the remembered sort, so rows moved into either list land in that same
  // order. The caller reads back only the left list's sort.
  for (CSortListCtrl* list : {Left(), Right()}) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->SortBy(sortColumn, ascending);
  }
  // Only the left list is filled. The right list starts empty, so with no moves OK hands back no
  // keys.
  Left()->SetRecords(shown);
  left_->UpdateCount();

  auto* lists = new QHBoxLayout;
  lists->addWidget(left_);
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  for (QPushButton* button : {add_, remove_, addAll_, removeAll_}) moves->addWidget(button);
  moves->addStretch();
  lists->addLayout(moves);
  lists->addWidget(right_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // The four buttons differ only in the direction of the move and in whether every row moves or
  // only the selected ones.
  connect(add_, &QPushButton::clicked, this, [this] { Move(left_, right_, false); });
  connect(remove_, &QPushButton::clicked, this, [this] { Move(right_, left_, false); });
  connect(addAll_, &QPushButton::clicked, this, [this] { Move(left_, right_, true); });
  connect(removeAll_, &QPushButton::clicked, this, [this] { Move(right_, left_, true); });
}

// TakeRecords first removes the rows from the source and returns their records in display order.
// The target then adds each record, and because sorting is enabled it places the record by its own
// sort. Example: with 5 rows on the left and 2 of them selected, Add leaves 3 on the left and adds
// 2 to the right. With nothing selected, nothing moves. Both counts are refreshed afterwards.
void CDialogSelectInterfaces::Move(CountedList* from, CountedList* to, bool all) {
  for (const auto& record : from->List()->TakeRecords(all)) to->List()->AddRecord(record);
  from->UpdateCount();
  to->UpdateCount();
}

// The layouts are saved whether the dialog ends with OK or Cancel. Chosen reads the right list
// directly later, so nothing has to be copied out here.
void CDialogSelectInterfaces::done(int result) {
  Left()->SaveLayout();
  Right()->SaveLayout();
  QDialog::done(result);
}

}  // namespace lintrova::discovery
