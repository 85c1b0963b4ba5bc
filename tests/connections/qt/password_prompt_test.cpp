// The Qt password question as socket reader 1 meets it: asked from another
// thread, answered in the "Enter Password" window on the window thread, and
// cancelled (window closed) by a teardown while it is open.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <thread>

#include "connections/qt/dialog_enter_password.h"
#include "connections/qt/qt_password_prompt.h"

using namespace lintrova;

namespace {

// Runs `act` on the password window once it is open (inside its own loop).
void WhenWindowOpens(std::function<void(CDialogEnterPassword&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* window = qobject_cast<CDialogEnterPassword*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(*window);
    }
  });
  timer->start();
}

}  // namespace

class PasswordPromptTest : public QObject {
  Q_OBJECT

 private slots:
  void aReaderThreadGetsWhatWasTyped() {
    RecordingPrompt prompt;
    QtPasswordPrompt asker(prompt, nullptr);
    std::optional<std::string> answer;
    std::atomic<bool> done{false};
    WhenWindowOpens([](CDialogEnterPassword& window) {
      QCOMPARE(window.passwordEdit()->echoMode(), QLineEdit::Password);
      window.passwordEdit()->setText("Secret1");
      window.accept();
    });
    std::thread reader([&] {
      answer = asker.AskPassword({});
      done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    reader.join();
    QVERIFY(answer.has_value());
    QCOMPARE(*answer, std::string("Secret1"));
  }

  // After a refused password the window says so above the field; the
  // first question shows no such line.
  void aRefusedPasswordIsNamedInTheWindow() {
    RecordingPrompt prompt;
    QtPasswordPrompt asker(prompt, nullptr);
    for (const std::string& note : {std::string(), std::string("The device did not accept the password.")}) {
      QString shownNote;
      bool noteVisible = false;
      std::atomic<bool> done{false};
      WhenWindowOpens([&](CDialogEnterPassword& window) {
        shownNote = window.Note();
        const QList<QLabel*> labels = window.findChildren<QLabel*>();
        noteVisible = std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
          return !label->text().isEmpty() && label->text() == window.Note() && label->isVisible();
        });
        window.passwordEdit()->setText("Secret1");
        window.accept();
      });
      std::thread reader([&] {
        asker.AskPassword(note);
        done = true;
      });
      QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
      reader.join();
      QCOMPARE(shownNote, QString::fromStdString(note));
      QCOMPARE(noteVisible, !note.empty());
    }
  }

  void aTeardownCancelsAnOpenWindow() {
    RecordingPrompt prompt;
    QtPasswordPrompt asker(prompt, nullptr);
    std::optional<std::string> answer{"unset"};
    std::atomic<bool> done{false};
    WhenWindowOpens([&asker](CDialogEnterPassword&) { asker.CancelPending(); });
    std::thread reader([&] {
      answer = asker.AskPassword({});
      done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    reader.join();
    QVERIFY(!answer.has_value());
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 5000);
  }
};

QTEST_MAIN(PasswordPromptTest)
#include "password_prompt_test.moc"
