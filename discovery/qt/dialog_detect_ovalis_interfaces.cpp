// The detect dialog's widgets and checks.
#include "discovery/qt/dialog_detect_ovalis_interfaces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "discovery/qt/ip_address_edit.h"

namespace lintrova::discovery {

// settings_ holds a copy of the remembered choices; accept() writes into that copy, never into
// `settings`.
CDialogDetectOvalisInterfaces::CDialogDetectOvalisInterfaces(const DialogSettings& settings,
                                                             const std::vector<std::string>& locations,
                                                             const std::vector<std::string>& models, bool append,
                                                             QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      subnetOn_(new QCheckBox("Add Subnet:", this)),
      rangeOn_(new QCheckBox("IP Address Range:", this)),
      locationOn_(new QCheckBox("Location:", this)),
      modelOn_(new QCheckBox("Model:", this)),
      subnet_(new IpAddressEdit(this)),
      from_(new IpAddressEdit(this)),
      to_(new IpAddressEdit(this)),
      sortBy_(new QComboBox(this)),
      ascending_(new QRadioButton("Ascending", this)),
      descending_(new QRadioButton("Descending", this)),
      overwrite_(new QRadioButton("Overwrite the current Interface list", this)),
      append_(new QRadioButton("Append to the current Interface list ", this)) {
  setWindowTitle("Detect Ovalis Interfaces");
  // Each offered name starts ticked when WasChosen matches it against the remembered text for that
  // list.
  locations_ = NameList(locations, settings.locations);
  models_ = NameList(models, settings.models);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Your network will be queried for Ovalis Interfaces.", this));
  layout->addWidget(new QLabel("Use filters to customize the response.", this));

  auto* filters = new QGroupBox("Filters", this);
  auto* grid = new QGridLayout(filters);
  grid->addWidget(subnetOn_, 0, 0);
  grid->addWidget(subnet_, 0, 1);
  grid->addWidget(rangeOn_, 1, 0);
  auto* range = new QHBoxLayout;
  range->addWidget(from_);
  range->addWidget(new QLabel("---", filters));
  range->addWidget(to_);
  grid->addLayout(range, 1, 1);
  grid->addWidget(locationOn_, 2, 0, Qt::AlignTop);
  grid->addWidget(locations_, 2, 1);
  grid->addWidget(modelOn_, 3, 0, Qt::AlignTop);
  grid->addWidget(models_, 3, 1);
  layout->addWidget(filters);

  auto* sort = new QGroupBox("Sort By", this);
  auto* sortRow = new QHBoxLayout(sort);
  for (const char* name : kSortColumns) sortBy_->addItem(name);
  // A remembered sort column outside 0..3 falls back to the first entry.
  sortBy_->setCurrentIndex(settings.sortColumn >= 0 && settings.sortColumn < 4 ? settings.sortColumn : 0);
  sortRow->addWidget(sortBy_);
  sortRow->addWidget(ascending_);
  sortRow->addWidget(descending_);
  sortRow->addStretch();
  (settings.ascending ? ascending_ : descending_)->setChecked(true);
  layout->addWidget(sort);

  // The two groups of radio buttons are separate: each group box, and the
  // overwrite pair in a widget of its own.
  auto* mode = new QWidget(this);
  auto* modeColumn = new QVBoxLayout(mode);
  modeColumn->setContentsMargins(0, 0, 0, 0);
  // Reparenting into `mode` keeps these two buttons exclusive only with each other, not with the
  // sort direction pair.
  overwrite_->setParent(mode);
  append_->setParent(mode);
  modeColumn->addWidget(overwrite_);
  modeColumn->addWidget(append_);
  (append ? append_ : overwrite_)->setChecked(true);
  layout->addWidget(mode);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Because accept() is overridden, OK runs the address checks before the dialog can close.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // The saved states are applied before the toggled connections exist, so these calls do not fire
  // UpdateEnabled; the call at the end brings the enabled states into line once.
  subnetOn_->setChecked(settings.subnetOn);
  subnet_->SetText(settings.subnet);
  rangeOn_->setChecked(settings.rangeOn);
  from_->SetText(settings.rangeFrom);
  to_->SetText(settings.rangeTo);
  locationOn_->setChecked(settings.locationOn);
  modelOn_->setChecked(settings.modelOn);
  for (QCheckBox* box : {subnetOn_, rangeOn_, locationOn_, modelOn_}) {
    connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  }
  UpdateEnabled();
}

QListWidget* CDialogDetectOvalisInterfaces::NameList(const std::vector<std::string>& names,
                                                     const std::string& remembered) {
  auto* list = new QListWidget(this);
  // The height is capped at 90 pixels, so a long name list scrolls instead of stretching the
  // dialog.
  list->setMaximumHeight(90);
  for (const auto& name : names) {
    auto* item = new QListWidgetItem(QString::fromStdString(name), list);
    // Items are enabled and checkable but lack ItemIsSelectable, so a click only ticks or unticks
    // them.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(WasChosen(name, remembered) ? Qt::Checked : Qt::Unchecked);
  }
  return list;
}

void CDialogDetectOvalisInterfaces::UpdateEnabled() {
  // Each address edit follows its checkbox; a disabled edit keeps its text, and accept() still
  // saves it.
  subnet_->setEnabled(subnetOn_->isChecked());
  from_->setEnabled(rangeOn_->isChecked());
  to_->setEnabled(rangeOn_->isChecked());
  // A list without names cannot filter: it and its box are off.
  locationOn_->setEnabled(locations_->count() > 0);
  modelOn_->setEnabled(models_->count() > 0);
  // A name list is usable only when it has names and its filter is ticked; a disabled checkbox
  // keeps its checked state.
  locations_->setEnabled(locations_->count() > 0 && locationOn_->isChecked());
  models_->setEnabled(models_->count() > 0 && modelOn_->isChecked());
}

bool CDialogDetectOvalisInterfaces::AddressesFilled() {
  // Warns with the dialog title as caption, moves focus to the first empty field of that edit and
  // yields false, so checking stops at the first incomplete edit.
  auto refuse = [this](IpAddressEdit* field, const char* text) {
    QMessageBox::warning(this, windowTitle(), text);
    field->FocusFirstEmpty();
    return false;
  };
  // Only ticked filters are checked, in order: subnet, then the range's lower bound, then its
  // upper bound.
  if (subnetOn_->isChecked() && !subnet_->AllFieldsFilled()) {
    return refuse(subnet_, "Please fill in all of the fields of the Subnet IP Address");
  }
  if (rangeOn_->isChecked()) {
    for (IpAddressEdit* bound : {from_, to_}) {
      if (!bound->AllFieldsFilled()) return refuse(bound, "Please fill in all of the fields of the IP Address Range");
    }
  }
  return true;
}

std::string CDialogDetectOvalisInterfaces::TickedNames(const QListWidget* list) {
  std::vector<std::string> names;
  for (int row = 0; row < list->count(); ++row) {
    // Names are collected in list order, counting only ticked rows.
    if (list->item(row)->checkState() == Qt::Checked) names.push_back(list->item(row)->text().toStdString());
  }
  return JoinNames(names);
}

// Reads the radio buttons at the time of the call; the constructor's `append` only sets the
// starting choice.
bool CDialogDetectOvalisInterfaces::Append() const { return append_->isChecked(); }

void CDialogDetectOvalisInterfaces::accept() {
  // With incomplete addresses, the dialog stays open and settings_ is left untouched.
  if (!AddressesFilled()) return;
  settings_.subnetOn = subnetOn_->isChecked();
  settings_.subnet = subnet_->Text();
  settings_.rangeOn = rangeOn_->isChecked();
  settings_.rangeFrom = from_->Text();
  settings_.rangeTo = to_->Text();
  settings_.locationOn = locationOn_->isChecked();
  // Ticked names are saved even when their filter is off, so they come back ticked next time.
  settings_.locations = TickedNames(locations_);
  settings_.modelOn = modelOn_->isChecked();
  settings_.models = TickedNames(models_);
  // The sort column is stored as the combo index, which the constructor reads back with its 0..3
  // check.
  settings_.sortColumn = sortBy_->currentIndex();
  settings_.ascending = ascending_->isChecked();
  // Only here does the dialog close as accepted; Cancel skips every step above and leaves
  // settings_ as copied.
  QDialog::accept();
}

}  // namespace lintrova::discovery
