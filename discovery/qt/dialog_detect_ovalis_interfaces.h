// "Detect Ovalis Interfaces": the filters of the next query (an added
// subnet, an address range, locations and models found so far), the sort
// order of the selection lists, and whether the result replaces or extends
// the current one. It edits the control's remembered DialogSettings on OK.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "discovery/dialog_choices.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;

namespace lintrova::discovery {

class IpAddressEdit;

class CDialogDetectOvalisInterfaces : public QDialog {
 public:
  CDialogDetectOvalisInterfaces(const DialogSettings& settings, const std::vector<std::string>& locations,
                                const std::vector<std::string>& models, bool append, QWidget* parent = nullptr);

  // Valid after OK.
  const DialogSettings& Settings() const { return settings_; }
  bool Append() const;

  void accept() override;

  QCheckBox* subnetCheck() const { return subnetOn_; }
  QCheckBox* rangeCheck() const { return rangeOn_; }
  QCheckBox* locationCheck() const { return locationOn_; }
  QCheckBox* modelCheck() const { return modelOn_; }
  IpAddressEdit* subnetEdit() const { return subnet_; }
  IpAddressEdit* rangeFromEdit() const { return from_; }
  IpAddressEdit* rangeToEdit() const { return to_; }
  QListWidget* locationList() const { return locations_; }
  QListWidget* modelList() const { return models_; }
  QComboBox* sortCombo() const { return sortBy_; }

 private:
  QListWidget* NameList(const std::vector<std::string>& names, const std::string& remembered);
  void UpdateEnabled();
  // False (with the message shown and the focus on the field) when a
  // ticked address is not filled in.
  bool AddressesFilled();
  static std::string TickedNames(const QListWidget* list);

  DialogSettings settings_;
  QCheckBox* subnetOn_;
  QCheckBox* rangeOn_;
  QCheckBox* locationOn_;
  QCheckBox* modelOn_;
  IpAddressEdit* subnet_;
  IpAddressEdit* from_;
  IpAddressEdit* to_;
  QListWidget* locations_ = nullptr;
  QListWidget* models_ = nullptr;
  QComboBox* sortBy_;
  QRadioButton* ascending_;
  QRadioButton* descending_;
  QRadioButton* overwrite_;
  QRadioButton* append_;
};

}  // namespace lintrova::discovery
