// The Character Mapping dialog: three groups of radios and the line-break
// box, bound to CharacterMappingModel.
#pragma once

#include <QDialog>
#include <array>

#include "traffic/character_mapping_model.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;

namespace lintrova {

class CDialogCharacterMapping : public QDialog {
  Q_OBJECT

 public:
  CDialogCharacterMapping(CharacterMappingModel& model, QWidget* parent = nullptr);

  // Radio ids are the mapping values (0 normal, 1 hex, 2 translated, 3 hidden).
  std::array<QButtonGroup*, 3> groups;
  QCheckBox* lineBreak;
  QPushButton* defaults;

 private:
  QWidget* BuildGroup(CharacterMappingModel::Class group, const QString& title, bool translated);
  void ShowModel();

  CharacterMappingModel& model_;
};

}  // namespace lintrova
