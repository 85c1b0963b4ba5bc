/*
 * Builds a dialog of one checkbox and one text field per string filter, writing each change
 * straight into the shared model as the user makes it. ShowModel redraws every row from the model
 * at construction and after Default, and both it and the checkbox handler take a field's enabled
 * state from FieldEnabled.
 */
#include "traffic/qt/string_filters_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "settings/window_texts.h"
#include "ui/qt/dialog_buttons.h"

namespace lintrova {

CDialogStringFilters::CDialogStringFilters(StringFiltersModel& model, UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), model_(model), prompt_(prompt) {
  setWindowTitle(tr("String Filters Dialog"));
  auto* grid = new QGridLayout(this);
  for (int row = 0; row < kStringFilterCount; ++row) {
    const QString label = row < 9 ? tr("Filter %1-").arg(row + 1) : tr("Filter %1 -").arg(row + 1);
    checks[row] = new QCheckBox(label);
    fields[row] = new QLineEdit;
    fields[row]->setMaxLength(static_cast<int>(kStringFilterMaxText));
    fields[row]->setMinimumWidth(420);
    grid->addWidget(checks[row], row, 0);
    grid->addWidget(fields[row], row, 1);
    // The model is written first, so FieldEnabled sees the new checked value.
    connect(checks[row], &QCheckBox::toggled, this, [this, row](bool on) {
      model_.rows[row].checked = on;
      fields[row]->setEnabled(StringFiltersModel::FieldEnabled(model_.rows[row]));
    });
    // textEdited fires only on user edits, not on setText, so ShowModel's refill never writes back
    // into the model.
    connect(fields[row], &QLineEdit::textEdited, this,
            [this, row](const QString& text) { model_.Edit(row, text.toStdString()); });
    // A key or a paste that would pass the limit.
    connect(fields[row], &QLineEdit::inputRejected, this,
            [this] { prompt_.Show(StringFiltersModel::TooLongMessage()); });
  }
  auto* hint = new QLabel(QString::fromUtf8(messages::kStringFiltersHint.text.data(),
                                            static_cast<int>(messages::kStringFiltersHint.text.size()))
                              .replace(QLatin1Char('\t'), QStringLiteral("    ")));
  hint->setWordWrap(true);
  grid->addWidget(hint, kStringFilterCount, 0, 1, 2);

  defaults = new QPushButton(tr("Default"));
  // The rows show the model only when ShowModel runs, so Default must redraw after resetting.
  auto* buttons = MakeOkCancelDefaultButtons(this, defaults, [this] {
    model_.RestoreDefaults();
    ShowModel();
  });
  grid->addWidget(buttons, kStringFilterCount + 1, 0, 1, 2);
  ShowModel();
}

void CDialogStringFilters::ShowModel() {
  for (int row = 0; row < kStringFilterCount; ++row) {
    // The blocker stops setChecked from running the toggled handler while the model is copied in;
    // the enabled state is set explicitly below instead.
    const QSignalBlocker block(checks[row]);
    checks[row]->setChecked(model_.rows[row].checked);
    fields[row]->setText(QString::fromStdString(model_.rows[row].text));
    fields[row]->setEnabled(StringFiltersModel::FieldEnabled(model_.rows[row]));
  }
}

}  // namespace lintrova
