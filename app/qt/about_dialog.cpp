/*
 * Builds the About box: the program icon beside a bold version line, the control's version line
 * when given, and a short description above an OK button.
 */
#include "app/qt/about_dialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/qt/command_icons.h"
#include "app/window_commands.h"

namespace lintrova {

CAboutDialog::CAboutDialog(const std::string& versionText, const std::string& controlText, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("About Lintrova"));
  auto* icon = new QLabel;
  const QIcon programIcon = QGuiApplication::windowIcon();
  // Without an application-wide window icon, the drawn Connect command icon stands in at 48 by 48.
  icon->setPixmap((programIcon.isNull() ? DrawnCommandIcon(cmd::kConnect) : programIcon).pixmap(48, 48));
  auto* texts = new QVBoxLayout;
  auto* version = new QLabel(QString::fromStdString(versionText));
  QFont bold = version->font();
  bold.setBold(true);
  version->setFont(bold);
  texts->addWidget(version);
  // An empty controlText adds no line at all, not a blank one.
  if (!controlText.empty()) texts->addWidget(new QLabel(QString::fromStdString(controlText)));
  texts->addWidget(new QLabel(tr("A terminal for audio-visual control equipment.")));
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addSpacing(12);
  row->addLayout(texts, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

}  // namespace lintrova
