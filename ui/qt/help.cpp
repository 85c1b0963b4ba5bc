#include "ui/qt/help.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QString>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/qt/light_page.h"

namespace lintrova {

namespace {

QString PathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

CHelpWindow* HelpWindowOf(QWidget* parent) {
  if (parent != nullptr)
    if (auto* existing = parent->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
  auto* window = new CHelpWindow(parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  return window;
}

}  // namespace

BrowserFn DesktopBrowser() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

std::filesystem::path HelpPagePath(const std::filesystem::path& helpFolder, int context) {
  if (context != 0) {
    auto page = helpFolder / (std::to_string(context) + ".html");
    if (Exists(page)) return page;
  }
  return helpFolder / "index.html";
}

QDialog* OpenHelpContext(const std::filesystem::path& helpFolder, int context, QWidget* parent,
                         const BrowserFn& browser) {
  const auto page = HelpPagePath(helpFolder, context);
  const bool pageThere = Exists(page);
  if (pageThere && browser && browser(QUrl::fromLocalFile(PathText(page)))) return nullptr;
  CHelpWindow* window = HelpWindowOf(parent);
  if (pageThere) window->ShowPage(page);
  else window->ShowMissing(helpFolder);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
  setWindowTitle(tr("Lintrova Help"));
  setModal(false);
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(true);
  // The pages are written for a light page whatever the desktop's palette.
  KeepLightPage(*browser_);
  auto* close = new QPushButton(tr("Close"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? tr("Lintrova Help") : tr("Lintrova Help - %1").arg(title));
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_, 1);
  layout->addWidget(close, 0, Qt::AlignRight);
  resize(640, 560);
}

void CHelpWindow::ShowPage(const std::filesystem::path& page) {
  browser_->setSource(QUrl::fromLocalFile(PathText(page)));
}

void CHelpWindow::ShowMissing(const std::filesystem::path& helpFolder) {
  browser_->setHtml(tr("<h1>Help pages not found</h1><p>The help pages were looked for in <code>%1</code>. "
                       "Reinstalling the program puts them back.</p>")
                        .arg(PathText(helpFolder).toHtmlEscaped()));
  setWindowTitle(tr("Lintrova Help"));
}

}  // namespace lintrova
