/*
 * A font chooser that lists every system family, with the fixed-pitch ones in bold, next to an
 * editable point-size box and a sample that follows both. The list's current row and the size
 * box's text are the dialog's state. Face and Points read that state, and FaceChanged and
 * UpdateSample keep the sample and the MONOSPACED label in step with it. Chosen builds the result
 * from the starting PaneFont with FromChoice, so the fields the dialog does not edit keep their
 * values.
 */
#include "traffic/qt/font_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "traffic/qt/pane_font.h"

namespace lintrova {

namespace {
// The offered sizes; any other size from 1 to 72 can be typed.
constexpr int kSizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36};
}

CDialogXFont::CDialogXFont(const PaneFont& current, QWidget* parent)
    : QDialog(parent),
      base_(current),
      faces_(new QListWidget),
      sizes_(new QComboBox),
      sample_(new QLabel(QStringLiteral("AaBbYyZz 0123456789"))),
      monospaced_(new QLabel(tr("MONOSPACED"))) {
  setWindowTitle(tr("Font"));
  for (const QString& family : QFontDatabase::families()) {
    auto* item = new QListWidgetItem(family, faces_);
    if (IsFixedPitch(family)) {
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
      item->setToolTip(tr("Fixed pitch"));
    }
  }
  sizes_->setEditable(true);
  // The validator accepts 1 to 72, but the text can be empty while typing, and then Points is 0.
  sizes_->setValidator(new QIntValidator(1, 72, sizes_));
  for (int size : kSizes) sizes_->addItem(QString::number(size));

  auto* faceLabel = new QLabel(tr("&Font:"));
  faceLabel->setBuddy(faces_);
  auto* sizeLabel = new QLabel(tr("&Size:"));
  sizeLabel->setBuddy(sizes_);
  monospaced_->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));

  auto* sampleBox = new QGroupBox(tr("Sample"));
  auto* sampleLayout = new QVBoxLayout(sampleBox);
  sample_->setAlignment(Qt::AlignCenter);
  sample_->setMinimumHeight(48);
  sampleLayout->addWidget(sample_);
  sampleLayout->addWidget(monospaced_, 0, Qt::AlignRight);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(faceLabel, 0, 0);
  grid->addWidget(sizeLabel, 0, 1);
  auto* legend = new QLabel(tr("Fixed-pitch faces are shown in bold."));
  legend->setEnabled(false);
  grid->addWidget(faces_, 1, 0);
  grid->addWidget(sizes_, 1, 1, Qt::AlignTop);
  grid->addWidget(legend, 2, 0, 1, 2);
  grid->addWidget(sampleBox, 3, 0, 1, 2);
  grid->addWidget(buttons, 4, 0, 1, 2);
  grid->setColumnStretch(0, 3);
  faces_->setMinimumSize(260, 220);

  connect(faces_, &QListWidget::currentRowChanged, this, &CDialogXFont::FaceChanged);
  connect(sizes_, &QComboBox::currentTextChanged, this, &CDialogXFont::UpdateSample);
  // ToQFont falls back to the system fixed font when the stored face is missing, so that font's
  // family is selected instead.
  SelectFace(ToQFont(current).family());
  // A height of zero or below, including a negative pixel height, opens at 9 points.
  SelectPoints(current.height > 0 ? current.height : 9);
}

void CDialogXFont::SelectFace(const QString& face) {
  // MatchFixedString compares the whole name without regard to case; when nothing matches, the
  // current row stays, and FaceChanged still refreshes the sample.
  const auto found = faces_->findItems(face, Qt::MatchFixedString);
  if (!found.isEmpty()) faces_->setCurrentItem(found.first());
  FaceChanged();
}

void CDialogXFont::SelectPoints(int points) {
  sizes_->setCurrentText(QString::number(points));
  UpdateSample();
}

// Empty when no row is current.
QString CDialogXFont::Face() const { return faces_->currentItem() ? faces_->currentItem()->text() : QString(); }

// toInt gives 0 for empty or non-numeric text, which the callers treat as no size.
int CDialogXFont::Points() const { return sizes_->currentText().toInt(); }

// isHidden reflects the label's own setting even while the dialog itself is not shown.
bool CDialogXFont::MonospacedShown() const { return !monospaced_->isHidden(); }

void CDialogXFont::FaceChanged() {
  monospaced_->setVisible(IsFixedPitch(Face()));
  UpdateSample();
}

void CDialogXFont::UpdateSample() {
  QFont font(Face());
  // At 0 points the font keeps its default size, not a zero one.
  if (Points() > 0) font.setPointSize(Points());
  sample_->setFont(font);
}

// Bold is always passed as false, so the stored weight becomes 400, and a size of 0 falls back to
// 9 points.
PaneFont CDialogXFont::Chosen() const { return FromChoice(base_, Face(), Points() > 0 ? Points() : 9, false); }

}  // namespace lintrova
