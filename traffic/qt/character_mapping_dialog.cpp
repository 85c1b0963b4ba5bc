/*
 * Builds the Character Mapping dialog from three radio groups, one per character class, and the
 * line-break box, all writing into the referenced model as the user clicks. Each radio's id in its
 * button group is the mapping value itself, so a click passes the id to Choose, and ShowModel
 * checks the button whose id is the stored value. ShowModel runs at construction and again after
 * Default restores the model. It needs groups and lineBreak to be built first.
 */
#include "traffic/qt/character_mapping_dialog.h"
#include "ui/qt/dialog_buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lintrova {

CDialogCharacterMapping::CDialogCharacterMapping(CharacterMappingModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle(tr("Character Mapping"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildGroup(CharacterMappingModel::kLow, tr("Low Characters - Characters below 0x20"), true));
  layout->addWidget(BuildGroup(CharacterMappingModel::kStandard,
                               tr("Standard Characters - Characters between  0x20 and 0x7F"), false));
  layout->addWidget(BuildGroup(CharacterMappingModel::kHigh, tr("High Characters - Characters above 0x7F"), false));
  // The group click handlers built above use lineBreak only when a click comes, so creating it
  // after them is enough.
  lineBreak = new QCheckBox(tr("Always interpret user-defined line break"));
  layout->addWidget(lineBreak);
  // Also fires when ShowModel sets the box, which writes back the value just read.
  connect(lineBreak, &QCheckBox::toggled, this, [this](bool on) { model_.lineBreakCheck = on; });

  defaults = new QPushButton(tr("Default"));
  auto* buttons = MakeOkCancelDefaultButtons(this, defaults, [this] {
    model_.RestoreDefaults();
    ShowModel();
  });
  layout->addWidget(buttons);
  ShowModel();
}

QWidget* CDialogCharacterMapping::BuildGroup(CharacterMappingModel::Class group, const QString& title,
                                             bool translated) {
  auto* box = new QGroupBox(title);
  auto* layout = new QHBoxLayout(box);
  auto* buttons = new QButtonGroup(box);
  // The entries are in display order, so the ids do not go in sequence; the translated entry (2)
  // is kept only for the group built with `translated` true.
  const std::pair<int, QString> radios[] = {{3, tr("Do not display")},
                                            {0, tr("Display as normal")},
                                            {1, tr("Display as hexadecimal")},
                                            {2, tr("Display as translated")}};
  for (const auto& [value, text] : radios) {
    if (value == 2 && !translated) continue;
    auto* radio = new QRadioButton(text);
    buttons->addButton(radio, value);
    layout->addWidget(radio);
  }
  layout->addStretch();
  connect(buttons, &QButtonGroup::idClicked, this, [this, group](int value) {
    model_.Choose(group, value);
    // Whether the line-break box can be used depends on the model after each choice, so it is
    // asked again on every click.
    lineBreak->setEnabled(model_.LineBreakCheckEnabled());
  });
  // The group is stored under its class, the same number ShowModel uses to index both groups and
  // model_.mapping.
  groups[group] = buttons;
  return box;
}

void CDialogCharacterMapping::ShowModel() {
  for (int g = 0; g < 3; ++g) groups[g]->button(model_.mapping[g])->setChecked(true);
  lineBreak->setChecked(model_.lineBreakCheck);
  lineBreak->setEnabled(model_.LineBreakCheckEnabled());
}

}  // namespace lintrova
