/*
 * Builds the command-line strip and wires it up. Edits refresh the preview, Enter and the Send
 * button both call Send, and a change of line end or hex mode is saved to the profile and
 * previewed again. Send and UpdatePreview both go through BuildCommandText, so the preview shows
 * exactly what Send would pass to the `send` collaborator. Up and Down are caught by the event
 * filter and walk the `history` list, with recalled_ and draft_ tracking where the walk stands.
 */
#include "commands/qt/command_line_bar.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/profile_store.h"
#include "settings/settings_table.h"

namespace lintrova {

namespace s = settings;

CommandLineBar::CommandLineBar(ProfileStore& profile, Collaborators collaborators, QWidget* parent)
    : QWidget(parent),
      profile_(profile),
      collaborators_(std::move(collaborators)),
      field_(new QLineEdit(this)),
      lineEnd_(new QComboBox(this)),
      hex_(new QCheckBox(tr("He&x"), this)),
      // No Alt letter of their own beyond Hex: every letter of "Command" and
      // "Send" is a menu title or an accelerator of the window already
      // (Alt+M is Character Mapping); Enter sends.
      send_(new QPushButton(tr("Send"), this)),
      preview_(new QLabel(this)) {
  setObjectName(QStringLiteral("CommandLine"));
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(4, 2, 4, 2);
  rows->setSpacing(1);
  auto* line = new QHBoxLayout;
  auto* label = new QLabel(tr("Command:"), this);
  label->setBuddy(field_);
  field_->installEventFilter(this);
  field_->setToolTip(tr("A whole command, with %NN and \\r \\n escapes; Up and Down recall Last Commands"));
  for (int end = 0; end < kLineEndCount; ++end)
    lineEnd_->addItem(QString::fromLatin1(LineEndName(static_cast<LineEnd>(end)).data()));
  lineEnd_->setToolTip(tr("Line end added to each command"));
  hex_->setToolTip(tr("Type the bytes as hexadecimal pairs: 02 50 57 52 03"));
  line->addWidget(label);
  line->addWidget(field_, 1);
  line->addWidget(lineEnd_);
  line->addWidget(hex_);
  line->addWidget(send_);
  rows->addLayout(line);
  preview_->setTextFormat(Qt::PlainText);
  preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  rows->addWidget(preview_);

  // The stored choices are applied before the signals are connected, so loading them does not
  // write them back through Remember.
  lineEnd_->setCurrentIndex(static_cast<int>(LineEndFromInt(GetSetting(profile_, s::CommandLineEnd))));
  hex_->setChecked(GetSetting(profile_, s::CommandLineHex) != 0);
  connect(field_, &QLineEdit::textChanged, this, &CommandLineBar::UpdatePreview);
  connect(field_, &QLineEdit::returnPressed, this, &CommandLineBar::Send);
  connect(send_, &QPushButton::clicked, this, &CommandLineBar::Send);
  connect(lineEnd_, &QComboBox::currentIndexChanged, this, [this] {
    Remember();
    UpdatePreview();
  });
  connect(hex_, &QCheckBox::toggled, this, [this] {
    Remember();
    UpdatePreview();
  });
  UpdatePreview();
}

LineEnd CommandLineBar::lineEnd() const { return LineEndFromInt(lineEnd_->currentIndex()); }
void CommandLineBar::SetLineEnd(LineEnd end) { lineEnd_->setCurrentIndex(static_cast<int>(end)); }
bool CommandLineBar::hexMode() const { return hex_->isChecked(); }
void CommandLineBar::SetHexMode(bool on) { hex_->setChecked(on); }

void CommandLineBar::Remember() {
  PutSetting(profile_, s::CommandLineEnd, static_cast<int>(lineEnd()));
  PutSetting(profile_, s::CommandLineHex, hexMode() ? 1 : 0);
}

bool CommandLineBar::Send() {
  const CommandLineText text = BuildCommandText(field_->text().toLatin1().toStdString(), lineEnd(), hexMode());
  if (!text.error.empty()) {
    ShowProblem(QString::fromStdString(text.error));
    return false;
  }
  // Empty text means hex mode with no bytes, or text mode with line end None and an empty field. A
  // missing or failing `send` is reported as not connected.
  if (text.text.empty() || !collaborators_.send || !collaborators_.send(text.text)) {
    ShowProblem(text.text.empty() ? tr("Nothing to send.") : tr("Not connected: nothing was sent."));
    return false;
  }
  // Only after a send does the walk restart at the line being typed. Clearing a non-empty field
  // then refreshes the preview through textChanged.
  recalled_ = -1;
  draft_.clear();
  field_->clear();
  return true;
}

// The bytes the line becomes, or why it cannot be sent.
void CommandLineBar::UpdatePreview() {
  const CommandLineText text = BuildCommandText(field_->text().toLatin1().toStdString(), lineEnd(), hexMode());
  if (!text.error.empty()) {
    ShowProblem(QString::fromStdString(text.error));
    return;
  }
  preview_->setStyleSheet(QString());
  // Clears the red style that ShowProblem may have set; an empty command shows no preview at all.
  preview_->setText(text.text.empty() ? QString() : tr("Sends %1").arg(QString::fromStdString(PreviewBytes(text))));
}

void CommandLineBar::ShowProblem(const QString& text) {
  preview_->setStyleSheet(QStringLiteral("color: #B00000"));
  preview_->setText(text);
}

// Up (step 1) goes to an older entry, Down (-1) to a newer one and at last
// back to the line being typed. Entries come back as text that sends the
// same bytes; in hex mode as hexadecimal pairs.
void CommandLineBar::Recall(int step) {
  const std::vector<std::string> entries =
      collaborators_.history ? collaborators_.history() : std::vector<std::string>{};
  // Clamped to the range -1 to the oldest entry's index. With three entries, Up from -1 gives 0
  // and stops at 2; with no entries the range is -1..-1 and nothing changes.
  const int next = std::clamp(recalled_ + step, -1, static_cast<int>(entries.size()) - 1);
  if (next == recalled_) return;
  // The typed line is saved only when leaving it, so walking among entries never overwrites the
  // draft.
  if (recalled_ == -1) draft_ = field_->text();
  recalled_ = next;
  if (recalled_ == -1) {
    field_->setText(draft_);
    return;
  }
  const std::string& entry = entries[static_cast<size_t>(recalled_)];
  // Converted at recall time with the current mode, so the same entry shows as "02 50" in hex mode
  // or as escaped text otherwise.
  const std::string text = hexMode() ? RecallHex(entry) : RecallText(entry);
  field_->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

bool CommandLineBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Recall(key == Qt::Key_Up ? 1 : -1);
      // Consumed, so the field itself never acts on Up or Down.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lintrova
