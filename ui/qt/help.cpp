/*
 * Opens help pages and other local files through a BrowserFn and falls back to a CHelpWindow.
 * DesktopBrowser starts xdg-open from the event loop and reports failure later through the
 * callback. OpenHelpContext picks the page with HelpPagePath and, when the browser reports
 * failure, shows the page in the asking widget's help window. Help windows are reused per parent
 * through HelpWindowOf and delete themselves when closed.
 */
#include "ui/qt/help.h"

#include <QElapsedTimer>
#include <memory>
#include <QPointer>
#include <QProcess>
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
  // The error_code overload makes an unreadable or missing path count as absent instead of
  // throwing.
  return std::filesystem::is_regular_file(path, ec);
}

CHelpWindow* HelpWindowOf(QWidget* parent) {
  // Only a direct child is reused; with no parent, a new window is made on every call.
  if (parent != nullptr)
    if (auto* existing = parent->findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
  auto* window = new CHelpWindow(parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  return window;
}

}  // namespace

BrowserFn DesktopBrowser() {
  return [](const QUrl& url, const std::function<void()>& failed) {
    // The process has no parent and deletes itself with deleteLater once it finishes or fails to
    // start.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url.toString()});
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(
        opener, &QProcess::finished, opener, [opener, failed, clock](int code, QProcess::ExitStatus status) {
          // A nonzero or abnormal exit counts as failure only within kOpenerVerdictTime (20000
          // ms); a later exit is not reported.
          if ((status != QProcess::NormalExit || code != 0) && clock->elapsed() < kOpenerVerdictTime && failed)
            failed();
          opener->deleteLater();
        });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
      // Only a failed start is handled here; a process that ran ends through finished.
      if (error != QProcess::FailedToStart) return;
      if (failed) failed();
      opener->deleteLater();
    });
    // Any failure, even one raised while starting, is told from the event
    // loop, after the caller has returned.
    QMetaObject::invokeMethod(
        opener, [opener] { opener->start(); }, Qt::QueuedConnection);
    // This opener never refuses at once; every failure arrives through `failed`.
    return true;
  };
}

void OpenWithDesktop(const std::filesystem::path& file, std::function<void()> failed, const BrowserFn& opener) {
  // With no opener, or one that refuses at once, `failed` is called straight away.
  if (!opener || !opener(QUrl::fromLocalFile(PathText(file)), failed)) {
    if (failed) failed();
  }
}

std::filesystem::path HelpPagePath(const std::filesystem::path& helpFolder, int context) {
  if (context != 0) {
    // Example: context 7 gives 7.html in the help folder when that file exists, else index.html.
    auto page = helpFolder / (std::to_string(context) + ".html");
    if (Exists(page)) return page;
  }
  return helpFolder / "index.html";
}

namespace {

CHelpWindow* ShowInHelpWindow(const std::filesystem::path& helpFolder, const std::filesystem::path& page,
                              QWidget* parent) {
  CHelpWindow* window = HelpWindowOf(parent);
  if (Exists(page)) window->ShowPage(page);
  else window->ShowMissing(helpFolder);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace

QDialog* OpenHelpContext(const std::filesystem::path& helpFolder, int context, QWidget* parent,
                         const BrowserFn& browser) {
  const auto page = HelpPagePath(helpFolder, context);
  if (Exists(page) && browser) {
    // When the browser turns out not to open it, our own window shows it
    // (unless the window that asked has gone meanwhile).
    QPointer<QWidget> asker(parent);
    // Tells a parent that has since been deleted (asker now null) from a call that never had a
    // parent, so a parentless call still falls back to a window.
    const bool hadParent = parent != nullptr;
    auto failed = [helpFolder, page, asker, hadParent] {
      if (hadParent && !asker) return;
      ShowInHelpWindow(helpFolder, page, asker);
    };
    // A true result leaves the page to the browser, and nullptr tells the caller that no window
    // was used.
    if (browser(QUrl::fromLocalFile(PathText(page)), failed)) return nullptr;
  }
  return ShowInHelpWindow(helpFolder, page, parent);
}

CHelpWindow* CHelpWindow::ShowFile(const std::filesystem::path& page, QWidget* parent) {
  CHelpWindow* window = HelpWindowOf(parent);
  window->ShowPage(page);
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
  // Each new page puts its document title into the window title.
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
