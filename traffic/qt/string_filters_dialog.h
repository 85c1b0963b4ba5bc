// The String Filters dialog (maker set): ten rows of a check box and a text
// field of at most 64 characters, bound to StringFiltersModel.
#pragma once

#include <QDialog>
#include <array>

#include "traffic/string_filters_model.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lintrova {

class CDialogStringFilters : public QDialog {
  Q_OBJECT

 public:
  CDialogStringFilters(StringFiltersModel& model, UserPrompt& prompt, QWidget* parent = nullptr);

  std::array<QCheckBox*, kStringFilterCount> checks;
  std::array<QLineEdit*, kStringFilterCount> fields;
  QPushButton* defaults;

 private:
  void ShowModel();

  StringFiltersModel& model_;
  UserPrompt& prompt_;
};

}  // namespace lintrova
