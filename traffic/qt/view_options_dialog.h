// The View Options dialog. Every decision (enabling, defaults, checks, what
// OK stores) is ViewOptionsModel's; this widget binds its controls to the
// model's fields and shows the model's refusals with the focus on the field
// concerned.
#pragma once

#include <QDialog>
#include <functional>

#include "platform/profile_store.h"
#include "platform/user_prompt.h"
#include "traffic/view_options_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QSpinBox;

namespace lintrova {

class ColourSwatch;

class CDialogViewOptions : public QDialog {
  Q_OBJECT

 public:
  CDialogViewOptions(ViewOptionsModel& model, ProfileStore& store, UserPrompt& prompt, QWidget* parent = nullptr);

  // Called when the line-break box took effect at once.
  void SetImmediateChange(std::function<void()> onChange) { immediateChange_ = std::move(onChange); }

  // The controls, for the tests.
  QRadioButton* viewAscii;
  QRadioButton* viewHex;
  ColourSwatch* sendSwatch;
  ColourSwatch* recvSwatch;
  QPushButton* fontSetup;
  QLineEdit* fontType;
  QLineEdit* fontSize;
  QCheckBox* crToCrLf;
  QRadioButton* breakOnPattern;
  QLineEdit* pattern;
  QRadioButton* breakOnCount;
  QLineEdit* count;
  QCheckBox* lineBreak;
  QCheckBox* loadLastSession;
  QCheckBox* timestampChunks;
  QCheckBox* chunkTiming;
  QCheckBox* silenceBreak;
  QSpinBox* silenceMs;
  QPushButton* defaults;

  void accept() override;

 private:
  QWidget* BuildFormatGroup();
  QWidget* BuildColourGroup();
  QWidget* BuildFontGroup();
  QWidget* BuildCrGroup();
  QWidget* BuildLineBreakGroup();
  QWidget* BuildMiscGroup();
  QWidget* BuildTimingGroup();
  void ShowModel();
  void ShowFontType();
  void ReadFields();
  void UpdateEnabling();
  void ChooseFont();

  ViewOptionsModel& model_;
  ProfileStore& store_;
  UserPrompt& prompt_;
  QList<QWidget*> lineBreakGroup_;
  std::function<void()> immediateChange_;
};

}  // namespace lintrova
