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

// Opens a URL in the desktop's browser: false when it could not even be
// started; otherwise `failed` is called on the window thread when the opener
// turns out not to have opened it (xdg-open: "no method available"), which
// is after the call has returned.
using BrowserFn = std::function<bool(const QUrl&, const std::function<void()>& failed)>;
// Hands the URL to xdg-open and watches its exit status without waiting for
// it: a status other than 0 within kOpenerVerdictTime, or no xdg-open at
// all, counts as a failure. (A browser that xdg-open runs in the foreground
// keeps it running; that is success.)
BrowserFn DesktopBrowser();
inline constexpr int kOpenerVerdictTime = 20000;  // milliseconds

// Opens a local file with the desktop's application for its type; `failed`
// runs on the window thread when that did not work (see DesktopBrowser).
void OpenWithDesktop(const std::filesystem::path& file, std::function<void()> failed,
                     const BrowserFn& opener = DesktopBrowser());

// The page of a context number; the contents page for 0 or a number
// without a page of its own.
std::filesystem::path HelpPagePath(const std::filesystem::path& helpFolder, int context);

// Shows the page of `context`: in the browser, else in the help window of
// `parent` (created on first use, a child of `parent` so that it stays
// usable while `parent` is a modal dialog). Returns the help window when it
// was used, nullptr when the browser took the page. Without any page at all
// the window says where the pages were looked for. When the browser fails
// after the call, the help window shows the page then.
QDialog* OpenHelpContext(const std::filesystem::path& helpFolder, int context, QWidget* parent,
                         const BrowserFn& browser = DesktopBrowser());

// The help window: a text browser that follows the links between the pages.
class CHelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit CHelpWindow(QWidget* parent = nullptr);
  void ShowPage(const std::filesystem::path& page);
  // A saved HTML page of the user's (not a help page).
  static CHelpWindow* ShowFile(const std::filesystem::path& page, QWidget* parent);
  void ShowMissing(const std::filesystem::path& helpFolder);
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace lintrova
