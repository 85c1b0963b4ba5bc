// The "Create New Script" dialog: binds its controls to CreateScriptForm
// and runs CreateScript on "Create Script". The caller opens the written
// file and applies the chosen character mapping.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "platform/user_prompt.h"
#include "scripting/create_script.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace lintrova {

class CDialogCreateScript : public QDialog {
  Q_OBJECT

 public:
  // `editLoop` opens the loop generator in its script-section mode with the
  // global wait; the loop option and "Edit..." exist in the maker set only.
  CDialogCreateScript(CreateScriptForm form, CreateScriptContext context, UserPrompt& prompt, bool maker,
                      std::function<void(int globalWait)> editLoop, QWidget* parent = nullptr);

  void accept() override;
  // The form as the controls hold it.
  CreateScriptForm Form() const;
  // The file written by Create Script.
  const std::optional<std::string>& Written() const { return written_; }

  QLineEdit* manufacturerEdit() const { return manufacturer_; }
  QLineEdit* modelEdit() const { return model_; }
  QLineEdit* fileNameEdit() const { return fileName_; }
  QLineEdit* globalWaitEdit() const { return globalWait_; }
  QCheckBox* lastCommandsCheck() const { return useLastCommands_; }

 private:
  void Show(const CreateScriptForm& form);
  void NamesEdited();
  void UpdateEnabling();
  void BrowseScript();
  void BrowseLog();
  void EditLoop();
  QWidget* MappingGroup();

  CreateScriptContext context_;
  UserPrompt& prompt_;
  std::function<void(int)> editLoop_;
  std::optional<std::string> written_;
  QLineEdit* fileName_;
  QLineEdit* filePath_;
  QLineEdit* manufacturer_;
  QLineEdit* model_;
  QPlainTextEdit* description_;
  QLineEdit* globalWait_;
  QCheckBox* logEnabled_;
  QLineEdit* logPath_;
  QPushButton* logBrowse_;
  QCheckBox* clearFirst_;
  QCheckBox* timeStamp_;
  QButtonGroup* dataFormat_;
  QButtonGroup* low_;
  QButtonGroup* standard_;
  QButtonGroup* high_;
  QLabel* note_;
  QCheckBox* useTemplate_;
  QCheckBox* useLastCommands_;
  QCheckBox* useLoop_;
  QPushButton* editLoopButton_;
  QWidget* mapping_ = nullptr;
};

}  // namespace lintrova
