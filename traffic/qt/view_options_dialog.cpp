/*
 * Builds the View Options controls in two columns of group boxes, fills them from the model with
 * ShowModel and copies them back with ReadFields. Some controls write to the model as soon as they
 * change: the hex radio, the colour swatches, the line-break radios and box, and the font dialog.
 * Each of those is followed by ShowModel or UpdateEnabling, so the enabling the model decides
 * stays current. The other controls reach the model only through ReadFields, which runs before a
 * line-break radio switch and before OK.
 */
#include "traffic/qt/view_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include "traffic/qt/font_dialog.h"
#include "traffic/qt/pane_font.h"
#include "ui/qt/colour_swatch.h"
#include "ui/qt/dialog_buttons.h"

namespace lintrova {

namespace {

// Converts the model's std::string fields for display, reading their bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// What the silence field offers before it was first set.
constexpr int kDefaultSilenceMs = 500;

// The width a field needs for `sample` in the field's own font, with its
// frame and margins: it follows the font, so a larger text size (a scale
// factor, a large desktop font) never cuts the sample.
int FieldWidthFor(QLineEdit* field, const QString& sample) {
  QStyleOptionFrame option;
  // initFrom copies the field's state, direction, palette and font into the option, so the style
  // sizes the frame as it would draw it.
  option.initFrom(field);
  option.rect = field->rect();
  // The style's own frame width, so a style with thicker frames gets a wider field.
  option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
  const QFontMetrics metrics = field->fontMetrics();
  // Text margins and contents margins both lie inside the frame and add to the width the sample
  // needs.
  const QMargins margins = field->textMargins() + field->contentsMargins();
  // The line edit's own inner margin (two pixels a side) and cursor.
  const QSize text(metrics.horizontalAdvance(sample) + margins.left() + margins.right() + 4 + 2, metrics.height());
  // The style grows the text size by its frame and padding; only the width is used, and the layout
  // decides the height.
  return field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, field).width();
}

// Sets minimum and maximum to the same width, so the layout neither stretches nor shrinks the
// field; the font size field, for instance, is held at the width of four digits.
void FitFieldTo(QLineEdit* field, const QString& sample) {
  const int width = FieldWidthFor(field, sample);
  field->setMinimumWidth(width);
  field->setMaximumWidth(width);
}

}  // namespace

CDialogViewOptions::CDialogViewOptions(ViewOptionsModel& model, ProfileStore& store, UserPrompt& prompt,
                                       QWidget* parent)
    : QDialog(parent), model_(model), store_(store), prompt_(prompt) {
  setWindowTitle(QStringLiteral(" View Options"));
  auto* left = new QVBoxLayout;
  left->addWidget(BuildFormatGroup());
  left->addWidget(BuildColourGroup());
  left->addWidget(BuildFontGroup());
  // The stretch keeps the groups at their natural height when the other column is taller.
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(BuildCrGroup());
  right->addWidget(BuildLineBreakGroup());
  right->addWidget(BuildMiscGroup());
  right->addWidget(BuildTimingGroup());
  right->addStretch();

  defaults = new QPushButton(tr("Default Settings"));
  // Default Settings restores the model and shows it again without closing the dialog. It then
  // calls the immediate-change callback, if one was set.
  auto* buttons = MakeOkCancelDefaultButtons(this, defaults, [this] {
    model_.RestoreDefaults();
    ShowModel();
    if (immediateChange_) immediateChange_();
  });

  auto* grid = new QGridLayout(this);
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 1);
  grid->addWidget(buttons, 1, 0, 1, 2);
  // ShowModel runs last because it touches the controls of every group, which exist only after
  // each Build step has run.
  ShowModel();
}

QWidget* CDialogViewOptions::BuildFormatGroup() {
  auto* box = new QGroupBox(tr("Data Format Options"));
  viewAscii = new QRadioButton(tr("View ASCII"));
  viewHex = new QRadioButton(tr("View HEX"));
  auto* layout = new QHBoxLayout(box);
  layout->addWidget(viewAscii);
  layout->addWidget(viewHex);
  layout->addStretch();
  // Only viewHex is connected: the two radios share a box and so are exclusive, and toggled fires
  // on both checking and unchecking. The model therefore hears every switch. UpdateEnabling
  // follows because the hex choice changes what the model enables.
  connect(viewHex, &QRadioButton::toggled, this, [this](bool on) {
    model_.ChooseViewHex(on);
    UpdateEnabling();
  });
  return box;
}

QWidget* CDialogViewOptions::BuildColourGroup() {
  auto* box = new QGroupBox(tr("Data Display Color Options"));
  // Each swatch starts from the model's colour, and its connection below writes every chosen
  // colour straight back into that model field.
  sendSwatch = new ColourSwatch(model_.sendColour);
  recvSwatch = new ColourSwatch(model_.recvColour);
  auto* grid = new QGridLayout(box);
  grid->addWidget(sendSwatch, 0, 0);
  grid->addWidget(new QLabel(tr("Command Text Color")), 0, 1);
  grid->addWidget(recvSwatch, 1, 0);
  grid->addWidget(new QLabel(tr("Response Text Color")), 1, 1);
  grid->setColumnStretch(1, 1);
  connect(sendSwatch, &ColourSwatch::colourChosen, this, [this](int c) { model_.sendColour = c; });
  connect(recvSwatch, &ColourSwatch::colourChosen, this, [this](int c) { model_.recvColour = c; });
  return box;
}

QWidget* CDialogViewOptions::BuildFontGroup() {
  auto* box = new QGroupBox(tr("Font Options"));
  fontSetup = new QPushButton(tr("Font Setup..."));
  fontType = new QLineEdit;
  fontSize = new QLineEdit;
  // Both font fields only show the model's font; it changes only through Font Setup and
  // ChooseFont.
  fontType->setReadOnly(true);
  fontSize->setReadOnly(true);
  FitFieldTo(fontSize, QStringLiteral("0000"));
  auto* grid = new QGridLayout(box);
  grid->addWidget(fontSetup, 0, 0, 1, 2, Qt::AlignLeft);
  grid->addWidget(new QLabel(tr("Font Type")), 1, 0);
  grid->addWidget(fontType, 1, 1);
  grid->addWidget(new QLabel(tr("Font Size")), 2, 0);
  grid->addWidget(fontSize, 2, 1, Qt::AlignLeft);
  connect(fontSetup, &QPushButton::clicked, this, &CDialogViewOptions::ChooseFont);
  return box;
}

QWidget* CDialogViewOptions::BuildCrGroup() {
  auto* box = new QGroupBox(tr("CR->CRLF Option For Command Data Only"));
  crToCrLf = new QCheckBox(tr("Interpret Carriage Return (CR) as Carriage Return-Line Feed (CR-LF) "));
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(crToCrLf);
  return box;
}

QWidget* CDialogViewOptions::BuildLineBreakGroup() {
  auto* box = new QGroupBox(tr("User-Defined Line Break Options For Response Data Only "));
  breakOnPattern = new QRadioButton(tr("Break on"));
  breakOnCount = new QRadioButton(tr("Break on"));
  pattern = new QLineEdit;
  count = new QLineEdit;
  // Room for two CR LF pairs and for the largest count.
  FitFieldTo(pattern, QStringLiteral("%0D%0A%0D%0A"));
  FitFieldTo(count, QStringLiteral("%0D%0A%0D%0A"));
  lineBreak = new QCheckBox(tr("Show line-break on display "));
  auto* patternHint = new QLabel(tr("(pattern) characters (must be in hexadecimal format, \"%NN\")"));
  auto* countHint = new QLabel(tr("(number) characters"));
  auto* grid = new QGridLayout(box);
  grid->addWidget(breakOnPattern, 0, 0);
  grid->addWidget(pattern, 0, 1);
  grid->addWidget(patternHint, 0, 2);
  grid->addWidget(breakOnCount, 1, 0);
  grid->addWidget(count, 1, 1);
  grid->addWidget(countHint, 1, 2);
  grid->addWidget(lineBreak, 2, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  // Kept so UpdateEnabling can enable or disable every control of the line-break group in one
  // loop.
  lineBreakGroup_ = {breakOnPattern, breakOnCount, pattern, count, patternHint, countHint, lineBreak};

  // clicked fires only on a user click, not when ShowModel sets the radio, so redisplaying never
  // calls back here. The typed fields are read into the model first, so that ShowModel, which
  // rewrites every control from the model, keeps unsaved text.
  connect(breakOnCount, &QRadioButton::clicked, this, [this] {
    ReadFields();
    model_.ChooseCountRadio();
    ShowModel();
  });
  connect(breakOnPattern, &QRadioButton::clicked, this, [this] {
    ReadFields();
    model_.ChoosePatternRadio();
    ShowModel();
  });
  connect(lineBreak, &QCheckBox::clicked, this, [this](bool on) {
    // The model reports whether the new state applies at once; only then is the callback run.
    if (model_.SetLineBreakCheck(on) && immediateChange_) immediateChange_();
  });
  return box;
}

QWidget* CDialogViewOptions::BuildMiscGroup() {
  auto* box = new QGroupBox(tr("Miscellaneous"));
  loadLastSession = new QCheckBox(tr("Auto load last saved session on startup."));
  timestampChunks = new QCheckBox(tr("Timestamp unconsolidated response(s)."));
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(loadLastSession);
  layout->addWidget(timestampChunks);
  return box;
}

// Not part of the long-standing dialog: both options are off by default.
QWidget* CDialogViewOptions::BuildTimingGroup() {
  auto* box = new QGroupBox(tr("Timing"));
  chunkTiming = new QCheckBox(tr("Show the time between chunks and the response latency"));
  silenceBreak = new QCheckBox(tr("New line after"));
  silenceMs = new QSpinBox;
  silenceMs->setRange(1, kSilenceBreakMaxMs);
  // The spin box starts at the default, so it offers a value while the model holds zero; ShowModel
  // replaces it only with a positive model value.
  silenceMs->setValue(kDefaultSilenceMs);
  auto* grid = new QGridLayout(box);
  grid->addWidget(chunkTiming, 0, 0, 1, 3);
  grid->addWidget(silenceBreak, 1, 0);
  grid->addWidget(silenceMs, 1, 1);
  grid->addWidget(new QLabel(tr("ms of silence")), 1, 2);
  grid->setColumnStretch(2, 1);
  // The spin box follows its check box directly, without the model, until ReadFields reads both.
  connect(silenceBreak, &QCheckBox::toggled, silenceMs, &QSpinBox::setEnabled);
  return box;
}

void CDialogViewOptions::ShowModel() {
  // The blocker lasts to the end of ShowModel. Neither setting viewHex nor the exclusive uncheck
  // that setting viewAscii causes reaches the toggled handler, so nothing writes back into the
  // model.
  const QSignalBlocker blockHex(viewHex);
  viewHex->setChecked(model_.viewHex);
  viewAscii->setChecked(!model_.viewHex);
  sendSwatch->SetColour(model_.sendColour);
  recvSwatch->SetColour(model_.recvColour);
  ShowFontType();
  fontSize->setText(Q(model_.FontSizeText()));
  crToCrLf->setChecked(model_.crToCrLf);
  breakOnPattern->setChecked(model_.breakOnPattern);
  breakOnCount->setChecked(!model_.breakOnPattern);
  pattern->setText(Q(model_.pattern));
  count->setText(Q(model_.countText));
  lineBreak->setChecked(model_.lineBreakCheck);
  loadLastSession->setChecked(model_.loadLastSession);
  timestampChunks->setChecked(model_.timestampChunks);
  chunkTiming->setChecked(model_.chunkTiming);
  // Zero means the silence break is off: the box shows unchecked and the spin box keeps its last
  // value, disabled. Example: 750 checks the box, shows 750 and enables the spin box.
  silenceBreak->setChecked(model_.silenceBreakMs > 0);
  if (model_.silenceBreakMs > 0) silenceMs->setValue(model_.silenceBreakMs);
  silenceMs->setEnabled(model_.silenceBreakMs > 0);
  // Enabling is applied after every value is shown, from the model's final state.
  UpdateEnabling();
}

void CDialogViewOptions::ShowFontType() {
  // The face the panes are drawn with, which is not the stored one when the
  // system lacks it.
  fontType->setText(DrawnFaceText(model_.font));
  fontType->setToolTip(fontType->text());
  // The minimum width follows the face name so a long name is not cut, and position 0 keeps the
  // start of the name in view.
  fontType->setMinimumWidth(FieldWidthFor(fontType, fontType->text()));
  fontType->setCursorPosition(0);
}

void CDialogViewOptions::ReadFields() {
  model_.crToCrLf = crToCrLf->isChecked();
  model_.pattern = pattern->text().toStdString();
  // The count is trimmed of surrounding spaces, while the pattern is kept exactly as typed.
  model_.countText = count->text().trimmed().toStdString();
  model_.lineBreakCheck = lineBreak->isChecked();
  model_.loadLastSession = loadLastSession->isChecked();
  model_.timestampChunks = timestampChunks->isChecked();
  model_.chunkTiming = chunkTiming->isChecked();
  // An unchecked silence box stores 0, which ShowModel reads back as off.
  model_.silenceBreakMs = silenceBreak->isChecked() ? silenceMs->value() : 0;
}

void CDialogViewOptions::UpdateEnabling() {
  sendSwatch->setEnabled(model_.ColourSwatchesEnabled());
  recvSwatch->setEnabled(model_.ColourSwatchesEnabled());
  viewHex->setEnabled(model_.HexRadioEnabled());
  // The whole group follows LineBreakGroupEnabled first; the pattern and count fields are then set
  // again on their own, so the later two calls decide those fields.
  for (QWidget* w : lineBreakGroup_) w->setEnabled(model_.LineBreakGroupEnabled());
  pattern->setEnabled(model_.PatternFieldEnabled());
  count->setEnabled(model_.CountFieldEnabled());
}

void CDialogViewOptions::ChooseFont() {
  CDialogXFont dialog(model_.font, this);
  // A cancelled font dialog leaves the model and the fields as they were.
  if (dialog.exec() != QDialog::Accepted) return;
  model_.TakeFont(dialog.Chosen());
  ShowFontType();
  fontSize->setText(Q(model_.FontSizeText()));
}

void CDialogViewOptions::accept() {
  // Fields are read first, so the model checks what is on screen, including text typed since the
  // last radio switch.
  ReadFields();
  // On a refusal the dialog stays open and the message is shown. The field the refusal names gets
  // the focus with its text selected: BreakCount picks the count field, and any other field picks
  // the pattern.
  if (auto refusal = model_.Ok(store_)) {
    prompt_.Show(refusal->message);
    QLineEdit* field = refusal->field == ViewOptionsModel::Field::BreakCount ? count : pattern;
    field->setFocus();
    field->selectAll();
    return;
  }
  QDialog::accept();
}

}  // namespace lintrova
