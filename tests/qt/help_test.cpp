// The help: the pages exist for every context number a dialog opens and for
// the topics of the contents page, every link between them leads to a page;
// F1 in the window and in a dialog shows the page in the browser, or in our
// own help window when no browser opens.
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>
#include <QShortcut>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include "app/window_commands.h"
#include "tests/qt/window_fixture.h"
#include "ui/qt/help.h"

namespace lintrova {

using testing::WindowFixture;

namespace {

const std::filesystem::path kHelp = LINTROVA_HELP_SOURCE;

QString PageText(const std::filesystem::path& page) {
  QFile file(QString::fromStdString(page.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// A page's text as the reader sees it (entities decoded).
QString PlainText(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

QStringList LocalLinks(const QString& html) {
  QStringList links;
  static const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)[^\"]*\""));
  for (auto it = href.globalMatch(html); it.hasNext();) links << it.next().captured(1);
  return links;
}

// A window fixture whose help folder is the pages of the source tree and
// whose browser never opens.
struct NoBrowser {
  WindowFixture fixture;
  QList<QUrl> asked;
  NoBrowser() {
    fixture.app().folders.help = kHelp;
    fixture.frame().SetHelpBrowser([this](const QUrl& url, const std::function<void()>&) {
      asked << url;
      return false;
    });
  }
};

QString ShownFile(QDialog* window) {
  auto* help = qobject_cast<CHelpWindow*>(window);
  return help != nullptr ? QFileInfo(help->browser()->source().toLocalFile()).fileName() : QString();
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  void everyContextAndTopicHasAPage_data() {
    QTest::addColumn<QString>("page");
    // The context numbers the dialogs open, the contents and its topics.
    for (const char* page :
         {"index.html",       "7.html",         "15.html",        "16.html",       "17.html",
          "67.html",          "82.html",        "escapes.html",   "layouts.html",  "rarura.html",
          "connections.html", "simulator.html", "menus.html",     "scripts.html",  "shortcut-keys.html",
          "hex-strings.html", "logging.html",   "saving.html",    "sessions.html", "import-export.html",
          "editing.html",     "view.html",      "discovery.html", "usb.html",      "interfaces.html"})
      QTest::newRow(page) << QString::fromLatin1(page);
  }
  void everyContextAndTopicHasAPage() {
    QFETCH(QString, page);
    const QString html = PageText(kHelp / page.toStdString());
    QVERIFY2(html.size() > 400, qPrintable(page + " is missing or nearly empty"));
    QVERIFY2(html.contains(QStringLiteral("<h1>")), qPrintable(page));
    if (page != QStringLiteral("index.html"))
      QVERIFY2(LocalLinks(html).contains(QStringLiteral("index.html")), qPrintable(page + " has no way back"));
  }

  // Every command of the menus (the maker set holds them all) has a row in
  // the menu page, and the page that row leads to explains the command by
  // its menu text.
  void everyMenuCommandHasItsPage() {
    static const QRegularExpression row(QStringLiteral("<tr><td>[^<]*</td><td>([^<]*)</td><td><a href=\"([^\"#]+)\""));
    QHash<QString, QString> pageOf;
    for (auto it = row.globalMatch(PageText(kHelp / "menus.html")); it.hasNext();) {
      const auto match = it.next();
      pageOf.insert(PlainText(match.captured(1)).trimmed(), match.captured(2));
    }
    QVERIFY2(!pageOf.isEmpty(), "menus.html has no command rows");
    int commands = 0;
    for (const CommandGroup& menu : MenuBar(true)) {
      for (int id : menu.commands) {
        if (id == 0) continue;
        const CommandInfo* info = FindCommand(id);
        QVERIFY(info != nullptr);
        QString text = QString::fromUtf8(info->text.data(), static_cast<qsizetype>(info->text.size()));
        text.remove(QLatin1Char('&'));
        QVERIFY2(pageOf.contains(text), qPrintable("menus.html has no row for the command \"" + text + "\""));
        const QString page = pageOf.value(text);
        const QString html = PageText(kHelp / page.toStdString());
        QVERIFY2(!html.isEmpty(), qPrintable("the command \"" + text + "\" leads to the missing page " + page));
        QString name = text;
        if (name.endsWith(QStringLiteral("..."))) name.chop(3);
        QVERIFY2(PlainText(html).contains(name), qPrintable(page + " does not explain the command \"" + name + "\""));
        ++commands;
      }
    }
    QVERIFY(commands > 40);
  }

  void contentsReachEveryPageAndNoLinkIsBroken() {
    QSet<QString> reached{QStringLiteral("index.html")};
    QStringList toRead{QStringLiteral("index.html")};
    while (!toRead.isEmpty()) {
      const QString page = toRead.takeFirst();
      for (const QString& link : LocalLinks(PageText(kHelp / page.toStdString()))) {
        QVERIFY2(std::filesystem::exists(kHelp / link.toStdString()), qPrintable(page + " links to " + link));
        if (!reached.contains(link)) {
          reached.insert(link);
          toRead << link;
        }
      }
    }
    for (const auto& entry : std::filesystem::directory_iterator(kHelp))
      QVERIFY2(reached.contains(QString::fromStdString(entry.path().filename().string())),
               qPrintable(QString::fromStdString(entry.path().string()) + " cannot be reached from the contents"));
  }

  void withoutBrowserTheWindowShowsThePageItself() {
    NoBrowser f;
    f.fixture.frame().Dispatch(cmd::kHelp);
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(QFileInfo(f.asked[0].toLocalFile()).fileName(), QStringLiteral("index.html"));
    auto* window = f.fixture.frame().findChild<CHelpWindow*>();
    QVERIFY2(window != nullptr, "no help window after F1 without a browser");
    QVERIFY(window->isVisible());
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("First steps")));
    QVERIFY(window->windowTitle().contains(QStringLiteral("Lintrova help")));

    // Links are followed inside the window.
    window->browser()->setSource(QUrl(QStringLiteral("rarura.html")));
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("Two serial ports")));

    // A second F1 uses the same window.
    f.fixture.frame().Dispatch(cmd::kHelp);
    QCOMPARE(f.fixture.frame().findChildren<CHelpWindow*>().size(), 1);
  }

  void f1InADialogShowsItsContextPage() {
    NoBrowser f;
    QDialog* options = f.fixture.frame().OpenViewOptions(false);
    QVERIFY(QTest::qWaitForWindowExposed(options));
    options->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(options));
    QTest::keyClick(options, Qt::Key_F1);
    auto* window = options->findChild<CHelpWindow*>();
    QVERIFY2(window != nullptr, "F1 in View Options showed nothing");
    QCOMPARE(ShownFile(window), QStringLiteral("82.html"));
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("View Options")));
    options->close();
  }

  void aWorkingBrowserGetsThePageAndNoWindowOpens() {
    WindowFixture fixture;
    fixture.app().folders.help = kHelp;
    QUrl opened;
    fixture.frame().SetHelpBrowser([&](const QUrl& url, const std::function<void()>&) {
      opened = url;
      return true;
    });
    QCOMPARE(fixture.frame().OpenHelpPage(17), nullptr);
    QCOMPARE(QFileInfo(opened.toLocalFile()).fileName(), QStringLiteral("17.html"));
    // An unknown context number falls back to the contents.
    fixture.frame().OpenHelpPage(9999);
    QCOMPARE(QFileInfo(opened.toLocalFile()).fileName(), QStringLiteral("index.html"));
    QVERIFY(fixture.frame().findChild<CHelpWindow*>() == nullptr);
  }

  // The real opener, as a user meets it: xdg-open exits 3 ("no method
  // available"), or there is no xdg-open at all. The help window appears.
  void aFailingOpenerFallsBackToTheHelpWindow() {
    testing::TempDir failing, none;
    testing::WriteFile(failing.path() / "xdg-open",
                       "#!/bin/sh\necho 'xdg-open: no method available for opening' \"$1\" >&2\nexit 3\n");
    std::filesystem::permissions(failing.path() / "xdg-open", std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    for (const auto* folder : {&failing, &none}) {
      qputenv("PATH", QByteArray::fromStdString(folder->path().string()));
      WindowFixture fixture;
      fixture.app().folders.help = kHelp;
      fixture.frame().SetHelpBrowser(DesktopBrowser());
      fixture.frame().Dispatch(cmd::kHelp);
      QTRY_VERIFY_WITH_TIMEOUT(fixture.frame().findChild<CHelpWindow*>() != nullptr, 15000);
      auto* window = fixture.frame().findChild<CHelpWindow*>();
      QTRY_VERIFY(window->isVisible());
      QCOMPARE(ShownFile(window), QStringLiteral("index.html"));
      if (const QString shots = qEnvironmentVariable("LINTROVA_SCREENSHOT_DIR"); !shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/help-fallback.png"));
      // A saved page of the user's opens the same way.
      const auto saved = folder->path() / "capture.html";
      testing::WriteFile(saved, "<html><body><h1>Saved capture</h1></body></html>");
      bool fellBack = false;
      OpenWithDesktop(
          saved, [&] { fellBack = true; }, DesktopBrowser());
      QVERIFY2(!fellBack, "the verdict comes from the event loop, after the call");
      QTRY_VERIFY_WITH_TIMEOUT(fellBack, 15000);
    }
    qputenv("PATH", path);
  }

  void missingPagesAreExplained() {
    testing::TempDir empty;
    QWidget parent;
    QDialog* window = OpenHelpContext(empty.path() / "help", 82, &parent,
                                      [](const QUrl&, const std::function<void()>&) { return true; });
    QVERIFY(window != nullptr);
    QVERIFY(static_cast<CHelpWindow*>(window)->browser()->toPlainText().contains(QStringLiteral("not found")));
  }
};

}  // namespace lintrova

QTEST_MAIN(lintrova::HelpTest)
#include "help_test.moc"
