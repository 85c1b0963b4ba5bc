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
    fixture.frame().SetHelpBrowser([this](const QUrl& url) {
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
    for (const char* page : {"index.html", "7.html", "15.html", "16.html", "17.html", "67.html", "82.html",
                             "escapes.html", "layouts.html", "rarura.html", "connections.html", "simulator.html",
                             "scripts.html"})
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
    fixture.frame().SetHelpBrowser([&](const QUrl& url) {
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

  void missingPagesAreExplained() {
    testing::TempDir empty;
    QWidget parent;
    QDialog* window = OpenHelpContext(empty.path() / "help", 82, &parent, [](const QUrl&) { return true; });
    QVERIFY(window != nullptr);
    QVERIFY(static_cast<CHelpWindow*>(window)->browser()->toPlainText().contains(QStringLiteral("not found")));
  }
};

}  // namespace lintrova

QTEST_MAIN(lintrova::HelpTest)
#include "help_test.moc"
