// The single-selection dialog and the counted list.
#include "discovery/qt/dialog_select_interface.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "discovery/list_sort.h"

namespace lintrova::discovery {

// The label is set at once, while the new list is still empty, so it reads "Count 0". A caller
// that fills the list later must call UpdateCount itself.
CountedList::CountedList(const char* caption, int controlId, ListLayoutStore store, QWidget* parent)
    : QWidget(parent),
      list_(new CSortListCtrl(controlId, kSelectColumns, std::move(store), this)),
      count_(new QLabel(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel(caption, this));
  column->addWidget(list_);
  column->addWidget(count_);
  list_->setMinimumSize(480, 220);
  UpdateCount();
}

void CountedList::UpdateCount() { count_->setText(QString("Count %1").arg(list_->Count())); }

CDialogSelectInterface::CDialogSelectInterface(const std::vector<DeviceRecord>& shown, int sortColumn, bool ascending,
                                               ListLayoutStore store, QWidget* parent)
    : QDialog(parent),
      results_(new CountedList("Filtered Result(s):", kSelectInterfaceListId, std::move(store), this)) {
  setWindowTitle("Select Ovalis Interface");
  // Only one row can be selected at a time, so Chosen after OK holds no key or exactly one key.
  List()->setSelectionMode(QAbstractItemView::SingleSelection);
  List()->SetRecords(shown);
  // SortBy runs after the rows are in, and it orders them by the remembered column. A column that
  // does not exist falls back to the first one.
  List()->SortBy(sortColumn, ascending);
  // The constructor of CountedList counted an empty list, so the label has to be refreshed now
  // that the rows are set.
  results_->UpdateCount();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(results_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // A double-click on a row ends the dialog the same way OK does.
  connect(List(), &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Every ending of the dialog passes through here: OK, Cancel, a double-click or closing the
// window. The selection is collected only on Accepted, so after a cancel chosen_ stays empty. The
// column layout is saved on every ending.
void CDialogSelectInterface::done(int result) {
  if (result == QDialog::Accepted) {
    chosen_.clear();
    // Keys are in the rows' current display order, so keys[row] is the key of topLevelItem(row).
    auto keys = List()->Keys();
    for (int row = 0; row < List()->topLevelItemCount(); ++row) {
      if (List()->topLevelItem(row)->isSelected()) chosen_.push_back(keys[static_cast<size_t>(row)]);
    }
  }
  List()->SaveLayout();
  QDialog::done(result);
}

}  // namespace lintrova::discovery
