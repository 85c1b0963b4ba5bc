/*
 * Builds the Send Hex Strings window around a HexStrings model and relays between the model and an
 * editable combo box. Each user edit goes to AcceptEdit; a refusal is shown and the field is reset
 * to the model's initial text. When focus leaves the combo box, its text goes through LeaveField
 * and the cleaned result is written back. Send hands the current text to the model, shows its
 * warnings and error, and refills the list when it differs. Open runs once in the constructor and
 * Close at most once in done, guarded by closed_.
 */
#include "commands/qt/dialog_send_hex_strings.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "commands/command_aid_messages.h"
#include "platform/error_prompt.h"
#include "ui/qt/ascii_chart_dialog.h"
#include "ui/qt/combo_box_cus.h"

namespace lintrova {

namespace {

// Converts by the view's explicit length, so the view need not end in a null character.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

CDialogSendHexStrings::CDialogSendHexStrings(ProfileStore& profile, CommandEntry& entry, const ConnectionState& state,
                                             UserPrompt& prompt, QWidget* parent)
    : QDialog(parent),
      model_(profile, entry, state),
      prompt_(prompt),
      combo_(new CComboBoxCus(this)),
      send_(new QPushButton(QStringLiteral("Send"), this)) {
  setWindowTitle(QStringLiteral("Send Hex Strings"));
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  // Qt stops typing at kHexStringRefusedLength characters, so AcceptEdit never sees a longer edit
  // from the keyboard.
  combo_->lineEdit()->setMaxLength(static_cast<int>(kHexStringRefusedLength));
  combo_->setMinimumWidth(combo_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
  // The combo box itself has the keyboard focus and hands its focus events
  // to its line edit by a direct call, past any event filter: so the filter
  // watches the combo box, where a real focus change arrives.
  combo_->installEventFilter(this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  auto* chart = new QPushButton(QStringLiteral("ASCII Chart..."), this);
  // Send is the default button and the other two are not auto-default, so Enter in the field
  // presses Send.
  send_->setDefault(true);
  for (QPushButton* b : {close, chart}) b->setAutoDefault(false);
  auto* caption = new QLabel(QStringLiteral("String to send:"), this);
  caption->setBuddy(combo_);
  // The shared note's tab characters become four spaces for this label.
  auto* note = new QLabel(Q(messages::kShortcutNote.text).replace(QLatin1Char('\t'), QStringLiteral("    ")), this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(caption, 0, 0);
  grid->addWidget(combo_, 1, 0);
  grid->addWidget(send_, 1, 1);
  grid->addWidget(close, 2, 1);
  grid->addWidget(note, 2, 0, 2, 1);
  grid->addWidget(chart, 3, 1);

  connect(send_, &QPushButton::clicked, this, &CDialogSendHexStrings::Send);
  connect(close, &QPushButton::clicked, this, &CDialogSendHexStrings::reject);
  // Each click opens a new chart, parented to this dialog and deleted when closed, so several
  // charts may be open at once.
  connect(chart, &QPushButton::clicked, this, [this] {
    auto* window = new CDialogAsciiChart(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
  });
  // textEdited comes only from user edits, not from setEditText, so resetting the text below does
  // not run this handler again.
  connect(combo_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    const auto refusal = model_.AcceptEdit(text.toStdString());
    if (!refusal) return;
    prompt_.Show(ToPrompt(*refusal));
    combo_->setEditText(Q(model_.InitialText()));
    combo_->setFocus();
  });

  // Open may report that stored strings were cleaned; the prompt is shown before the list is
  // filled.
  if (const auto cleaned = model_.Open()) prompt_.Show(ToPrompt(*cleaned));
  ShowList();
}

CDialogSendHexStrings::~CDialogSendHexStrings() { combo_->removeEventFilter(this); }

// Selecting index 0 puts the first entry into the edit field; an empty list leaves the field as it
// is.
void CDialogSendHexStrings::ShowList() {
  combo_->SetList(model_.List());
  if (combo_->count() > 0) combo_->setCurrentIndex(0);
}

// The text is replaced only when LeaveField changed it, so an unchanged field keeps its caret. The
// event is always passed on and never swallowed.
bool CDialogSendHexStrings::eventFilter(QObject* watched, QEvent* event) {
  if (watched == combo_ && event->type() == QEvent::FocusOut) {
    const std::string text = combo_->currentText().toStdString();
    const std::string cleaned = model_.LeaveField(text);
    if (cleaned != text) combo_->setEditText(Q(cleaned));
  }
  return QDialog::eventFilter(watched, event);
}

void CDialogSendHexStrings::Send() {
  const auto sent = model_.Send(combo_->currentText().toStdString());
  // Warnings are shown whether or not the send succeeded, and before any error.
  ShowErrors(prompt_, sent.warnings);
  if (!sent) prompt_.Show(ToPrompt(sent.error()));
  // The list changes only when Send got past the script and connection
  // checks; otherwise the typed text stays as it is.
  if (model_.List().Entries() != combo_->List().Entries()) ShowList();
  // Focus goes back to the field so the next string can be typed at once.
  combo_->setFocus();
}

// Close, Escape and the title bar all end here; closed_ keeps model_.Close from running a second
// time if done is called again.
void CDialogSendHexStrings::done(int result) {
  if (!closed_) {
    closed_ = true;
    model_.Close();
  }
  QDialog::done(result);
}

}  // namespace lintrova
