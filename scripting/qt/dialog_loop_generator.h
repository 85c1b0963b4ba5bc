// The modeless "Loop Generator" window: binds its controls to
// LoopGeneratorForm. Start Loop runs the commands at once through the
// script runner (or, opened from "Create New Script", writes them to
// scrloop.tmp and closes); Export writes a script file and opens it.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "platform/profile_store.h"
#include "platform/user_prompt.h"
#include "scripting/loop_generator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lintrova {

class CComboBoxCus;

struct LoopGeneratorHooks {
  std::function<bool()> scriptRunning;
  // Runs the lines at once; false when a script runs.
  std::function<bool(std::vector<std::string>)> startLines;
  std::function<bool()> hexView;
  std::function<bool()> timeStamps;
  std::function<void(const std::string& path)> openFile;
};

class CDialogLoopGenerator : public QDialog {
  Q_OBJECT

 public:
  CDialogLoopGenerator(ProfileStore& profile, std::string dataFolder, UserPrompt& prompt, LoopGeneratorHooks hooks,
                       QWidget* parent = nullptr);

  // Opened by "Edit..." of Create New Script: Start Loop writes the loop
  // section with this global wait as the wait interval.
  void SetScriptSectionMode(int globalWait);
  bool ScriptSectionMode() const { return sectionMode_; }

  void StartLoop();
  void Export();
  // Close: the fields are checked and stored first.
  void reject() override;

  LoopGeneratorForm Form() const;
  void Show(const LoopGeneratorForm& form);
  QLineEdit* commandEdit() const { return command_; }
  QComboBox* loopTypeCombo() const { return loopType_; }

 private:
  bool CheckAndStore(LoopGeneratorForm& form);
  void Focus(LoopField field);
  void BrowseFile();

  ProfileStore& profile_;
  std::string dataFolder_;
  UserPrompt& prompt_;
  LoopGeneratorHooks hooks_;
  bool sectionMode_ = false;
  QComboBox* loopType_;
  QLineEdit* command_;
  QLineEdit* from1_;
  QLineEdit* to1_;
  QLineEdit* step1_;
  QLineEdit* from2_;
  QLineEdit* to2_;
  QLineEdit* step2_;
  QWidget* row2_;
  QLineEdit* loopCount_;
  QCheckBox* infinite_;
  QLineEdit* wait_;
  QCheckBox* noCr_;
  QCheckBox* clear_;
  CComboBoxCus* fileName_;
};

}  // namespace lintrova
