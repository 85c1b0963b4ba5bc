// The window's own boxes: a journal that a killed run left is offered at
// the next start (when that session ran, how big it is; Save As..., Discard,
// Later), and what Save As... writes is what passed up to the kill; and a
// box raised while a modal dialog is open opens over that dialog, parented
// to it, not under it on the main window.
#include <signal.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <thread>

#include "app/qt/main_frame.h"
#include "capture/qt/capture_commands.h"
#include "capture/qt/capture_file_dialog.h"
#include "capture/qt/leftover_journal_offer.h"
#include "capture/session_journal.h"
#include "platform/qt/qt_user_prompt.h"
#include "tests/qt/window_fixture.h"
#include "tests/sim/sim_process.h"
#include "tests/support/run_program.h"
#include "tests/support/running_cli.h"
#include "tests/support/temp_dir.h"
#include "traffic/lintrova_doc.h"
#include "ui/qt/combo_box_cus.h"

namespace lintrova {
namespace {

// Calls `answer` on each new modal window, on the window thread.
class ModalAnswerer : public QObject {
 public:
  explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == handled_) return;
      handled_ = modal;
      answer_(modal);
    });
    timer_.start();
  }

 private:
  std::function<void(QWidget*)> answer_;
  QTimer timer_;
  QPointer<QWidget> handled_;
};

QPushButton* ButtonOf(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

std::uintmax_t BytesUnder(const std::filesystem::path& folder) {
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
    if (e.is_regular_file(ec)) bytes += e.file_size(ec);
  return bytes;
}

}  // namespace

class WindowBoxesTest : public QObject {
  Q_OBJECT

  // lintrova-cli against a flooding ovalis-sim, killed with SIGKILL once
  // its journal holds `atLeast` bytes; returns what its console showed.
  static std::string KilledRun(const std::filesystem::path& profile, const std::filesystem::path& journals,
                               size_t atLeast) {
    testing::SimProcess sim({"--address", "127.0.0.1", "--telnet-port", "0", "--rarura-base", "0", "--no-rarura",
                             "--flood", "1000000", "--flood-wait", "60000"});
    if (!sim.Ready()) return {};
    // --save keeps the session's journal (the file is never written: the
    // run is killed first).
    testing::RunningCli cli({"/IP=127.0.0.1," + std::to_string(sim.Port("telnet")), "--for", "60", "--send", "?\\r",
                             "--save", (profile.parent_path() / "never.txt").string()},
                            profile);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (cli.Out().size() < atLeast && std::chrono::steady_clock::now() < deadline) {
      cli.ReadOutput();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The journal's writer catches up with what the console showed.
    std::uintmax_t onDisk = 0, before = 1;
    while ((onDisk < atLeast || onDisk != before) && std::chrono::steady_clock::now() < deadline) {
      before = onDisk;
      onDisk = BytesUnder(journals);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    cli.Signal(SIGKILL);
    cli.Wait();
    return cli.Out();
  }

 private slots:
  // SIGKILL during a flood; the next start offers the journal; Later keeps
  // it, Save As... saves it (what the console showed up to the kill) and
  // removes it; Discard deletes another.
  void aKilledRunsJournalIsOfferedAtTheNextStart() {
    testing::TempDir dir;
    const std::filesystem::path journals = dir / "cache" / "Quoril" / "Lintrova";
    const std::string shown = KilledRun(dir / "cli.conf", journals, 300'000);
    QVERIFY2(shown.size() >= 300'000, "the flood reached the console");
    const auto left = SessionJournal::LeftoverJournals(journals.string());
    QCOMPARE(left.size(), size_t{1});

    testing::WindowFixture fixture;
    CLintrovaApp& app = fixture.app();
    CLintrovaDoc doc(app.settings, DocumentFlags{}, fixture.frame().panes());
    CaptureCommands capture(CaptureContext{app.profile(), app.prompt(), doc, fixture.frame(), app.settings, dir.path(),
                                           false, &fixture.frame(), [] {}});
    QString offered;
    QString choice = "&Later";
    const std::string saved = (dir / "recovered.txt").string();
    ModalAnswerer answerer([&](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->objectName() == kLeftoverOfferName) {
        offered = box->text();
        QVERIFY(ButtonOf(box, "Save &As...") && ButtonOf(box, "&Discard") && ButtonOf(box, "&Later"));
        ButtonOf(box, choice)->click();
      } else if (auto* dialog = qobject_cast<CDialogCaptureFile*>(modal)) {
        dialog->commandBox->click();
        dialog->responseBox->click();
        dialog->pathField->setEditText(QString::fromStdString(saved));
        dialog->okButton->click();
      }
    });

    // Later: offered, kept.
    QCOMPARE(OfferLeftoverJournals(capture, app.prompt(), journals.string(), &fixture.frame()), 1);
    QVERIFY2(offered.contains("ended abruptly") && offered.contains(" KB") &&
                 offered.contains(QString::fromStdString(left[0])),
             qPrintable(offered));
    QVERIFY(std::filesystem::exists(left[0]));

    // Save As...: the dialog of Save To File; the text is what passed.
    choice = "Save &As...";
    offered.clear();
    QCOMPARE(OfferLeftoverJournals(capture, app.prompt(), journals.string(), &fixture.frame()), 1);
    QVERIFY(!offered.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!std::filesystem::exists(left[0]), 30000);
    const std::string text = testing::ReadFile(saved);
    QVERIFY2(text.size() >= 300'000, std::to_string(text.size()).c_str());
    QVERIFY2(shown.compare(0, text.size(), text) == 0, "the saved text is what the console showed up to the kill");
    QVERIFY(text.find("\r\nCMD >> ?") != std::string::npos);
    for (const PromptMessage& m : fixture.prompt().Messages()) QFAIL(m.text.c_str());

    // Discard: nothing left to offer afterwards.
    KilledRun(dir / "cli.conf", journals, 50'000);
    choice = "&Discard";
    QCOMPARE(OfferLeftoverJournals(capture, app.prompt(), journals.string(), &fixture.frame()), 1);
    QVERIFY(SessionJournal::LeftoverJournals(journals.string()).empty());
    QCOMPARE(OfferLeftoverJournals(capture, app.prompt(), journals.string(), &fixture.frame()), 0);
  }

  // A box raised (from a reader thread, as a connection error is) while a
  // settings dialog is open shows over that dialog, parented to it.
  void aBoxOpensOverTheDialogOnTop() {
    testing::WindowFixture fixture;
    CMainFrame& frame = fixture.frame();
    QtUserPrompt prompt;
    prompt.SetParent(&frame);
    frame.show();
    QWidget* dialog = nullptr;  // compared only: it is gone once closed
    QString dialogTitle;
    QWidget* boxParent = nullptr;
    bool boxOnTop = false;
    QString boxText;
    ModalAnswerer answerer([&](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxText = box->text();
        boxParent = box->parentWidget();
        boxOnTop = box->isVisible() && box->isModal();
        box->done(QMessageBox::Ok);
      } else if (dialog == nullptr) {
        dialog = modal;
        dialogTitle = modal->windowTitle().trimmed();
        std::thread([&prompt] {
          PromptMessage message;
          message.text = "Connection Timeout from 127.0.0.1 on Port 2323";
          message.icon = PromptIcon::Error;
          prompt.Show(message);
        }).join();
      }
    });
    QTimer::singleShot(0, &frame, [&] {
      QTRY_VERIFY_WITH_TIMEOUT(!boxText.isEmpty(), 10000);
      if (dialog) dialog->close();
    });
    frame.OpenViewOptions(true);
    QCOMPARE(boxText, QStringLiteral("Connection Timeout from 127.0.0.1 on Port 2323"));
    QVERIFY(dialog != nullptr && dialog != &frame);
    QCOMPARE(dialogTitle, QStringLiteral("View Options"));
    QCOMPARE(boxParent, dialog);
    QVERIFY(boxOnTop);
  }
};

}  // namespace lintrova

QTEST_MAIN(lintrova::WindowBoxesTest)
#include "window_boxes_test.moc"
