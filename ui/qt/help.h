// The help pages: one HTML page per context number (help/<number>.html in the
// help folder, "index.html" for the contents). A page opens in the desktop's
// browser; when no browser opens (none installed or configured), it is shown
// in a help window of our own, so F1 always shows something.
#pragma once

#include <QDialog>
#include <QUrl>
#include <filesystem>
#include <functional>

class QTextBrowser;

namespace lintrova {

// Opens a URL in the desktop's browser; false when none could be started.
using BrowserFn = std::function<bool(const QUrl&)>;
BrowserFn DesktopBrowser();

// The page of a context number; the contents page for 0 or a number
// without a page of its own.
std::filesystem::path HelpPagePath(const std::filesystem::path& helpFolder, int context);

// Shows the page of `context`: in the browser, else in the help window of
// `parent` (created on first use, a child of `parent` so that it stays
// usable while `parent` is a modal dialog). Returns the help window when it
// was used, nullptr when the browser took the page. Without any page at all
// the window says where the pages were looked for.
QDialog* OpenHelpContext(const std::filesystem::path& helpFolder, int context, QWidget* parent,
                         const BrowserFn& browser = DesktopBrowser());

// The help window: a text browser that follows the links between the pages.
class CHelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit CHelpWindow(QWidget* parent = nullptr);
  void ShowPage(const std::filesystem::path& page);
  void ShowMissing(const std::filesystem::path& helpFolder);
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace lintrova
