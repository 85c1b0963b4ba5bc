// The "Log to File" and "Save To File" dialogs: the two data boxes, the
// options ("Append to existing file" with "Show data only" or, in maker
// mode, "Log both data formats"; "Save as HTML" and "Append to existing
// file"), the path field with its history and "Browse...". The logic is
// CaptureDialogModel's; this class only binds the widgets to it and asks for
// file names with the desktop's save-file dialog.
#pragma once

#include <QDialog>
#include <optional>

#include "capture/capture_dialog_model.h"

class QCheckBox;
class QPushButton;

namespace lintrova {

class CComboBoxCus;

class CDialogCaptureFile : public QDialog {
  Q_OBJECT

 public:
  CDialogCaptureFile(CaptureDialogModel& model, QWidget* parent = nullptr);

  // The choice OK made; empty until the dialog was accepted.
  const std::optional<CaptureChoice>& Choice() const { return choice_; }
  // The controls as shown now.
  CaptureControls Controls() const;
  // Replaces the save-file dialog (tests).
  void SetFileAsker(AskFileName asker) { asker_ = std::move(asker); }

  QCheckBox* commandBox = nullptr;
  QCheckBox* responseBox = nullptr;
  QCheckBox* appendBox = nullptr;
  QCheckBox* dataOnlyBox = nullptr;   // log, standard mode
  QCheckBox* bothFormsBox = nullptr;  // log, maker mode
  QCheckBox* htmlBox = nullptr;       // save
  CComboBoxCus* pathField = nullptr;
  QPushButton* browseButton = nullptr;
  QPushButton* okButton = nullptr;

  void accept() override;

 private:
  void ShowControls(const CaptureControls& controls);
  void UpdateEnabling();
  void OnHtmlToggled(bool html);
  void Browse();
  std::optional<std::string> ChooseFileName(const QString& title);

  CaptureDialogModel& model_;
  AskFileName asker_;
  std::optional<CaptureChoice> choice_;
};

}  // namespace lintrova
