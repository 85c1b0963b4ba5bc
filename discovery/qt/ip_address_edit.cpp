// The four-field address entry.
#include "discovery/qt/ip_address_edit.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace lintrova::discovery {

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  // The points are separate labels between the fields, so they are never part of a field's text.
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) row->addWidget(new QLabel(".", this));
    auto* field = new QLineEdit(this);
    // Each field accepts at most three digits in the range 0 to 255. The validator is parented to
    // its field, so it is deleted along with the field.
    field->setValidator(new QIntValidator(0, 255, field));
    field->setMaxLength(3);
    field->setAlignment(Qt::AlignCenter);
    // The width is four zeros plus a margin, which keeps three digits fully visible.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance("0000") + 12);
    row->addWidget(field);
    fields_[i] = field;
  }
  row->addStretch();
  // A third digit moves on to the next field.
  for (size_t i = 0; i + 1 < fields_.size(); ++i) {
    QLineEdit* next = fields_[i + 1];
    connect(fields_[i], &QLineEdit::textEdited, this, [next](const QString& text) {
      if (text.size() == 3) next->setFocus();
    });
  }
}

std::string IpAddressEdit::Text() const {
  bool any = false;
  std::string text;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) text += '.';
    QString part = fields_[i]->text();
    any = any || !part.isEmpty();
    text += part.isEmpty() ? std::string("0") : std::to_string(part.toInt());
  }
  return any ? text : std::string();
}

// Any text that does not split into exactly four parts at its points clears every field, for
// example "10.0.0" or "". The parts are not checked here.
void IpAddressEdit::SetText(const std::string& dotted) {
  QStringList parts = QString::fromStdString(dotted).split('.');
  for (size_t i = 0; i < fields_.size(); ++i) {
    fields_[i]->setText(parts.size() == 4 ? parts[static_cast<int>(i)] : QString());
  }
}

bool IpAddressEdit::AllFieldsFilled() const {
  for (auto* field : fields_) {
    if (field->text().isEmpty()) return false;
  }
  return true;
}

// When every field is filled, the focus falls back to the first field.
void IpAddressEdit::FocusFirstEmpty() {
  for (auto* field : fields_) {
    if (field->text().isEmpty()) {
      field->setFocus();
      return;
    }
  }
  fields_[0]->setFocus();
}

}  // namespace lintrova::discovery
