/*
 * Asks for the password directly on the window thread. From any other thread it posts the window
 * onto the window thread and blocks on a shared Question until that Question is answered. Answer
 * is the only place a question becomes done, so whichever comes first of the window's result and
 * CancelPending decides the answer, and later answers are ignored.
 */
#include "connections/qt/qt_password_prompt.h"

#include <QApplication>
#include <QThread>

#include "connections/qt/dialog_enter_password.h"

namespace lintrova {

void QtPasswordPrompt::Question::Answer(std::optional<std::string> value) {
  std::lock_guard lock(mutex);
  if (done) return;
  answer = std::move(value);
  done = true;
  answered.notify_all();
}

QtPasswordPrompt::QtPasswordPrompt(UserPrompt& prompt, QWidget* parent) : prompt_(prompt), parent_(parent) {}

QtPasswordPrompt::~QtPasswordPrompt() { CancelPending(); }

std::optional<std::string> QtPasswordPrompt::AskPassword(std::string_view note) {
  // On the window thread the window opens at once; waiting there would block the thread that has
  // to show it.
  if (QThread::currentThread() == qApp->thread()) return CDialogEnterPassword::Ask(prompt_, parent_, note);
  auto question = std::make_shared<Question>();
  {
    std::lock_guard lock(mutex_);
    // Registered before the post, so CancelPending can answer this question even if the queued
    // call never runs.
    open_ = question;
  }
  QMetaObject::invokeMethod(
      qApp,
      [question, &prompt = prompt_, parent = parent_, note = std::string(note)] {
        {
          std::lock_guard lock(question->mutex);
          if (question->done) return;  // cancelled before the window could open
        }
        CDialogEnterPassword window(prompt, parent);
        window.SetNote(note);
        // The QPointer clears itself when this local window is destroyed, so CancelPending's
        // reject only reaches a live window.
        question->window = &window;
        const bool accepted = window.exec() == QDialog::Accepted;
        question->Answer(accepted ? std::optional<std::string>(window.Password()) : std::nullopt);
      },
      Qt::QueuedConnection);
  std::unique_lock lock(question->mutex);
  question->answered.wait(lock, [&] { return question->done; });
  auto answer = std::move(question->answer);
  lock.unlock();
  std::lock_guard openLock(mutex_);
  // Compared first, because a newer question may already have replaced this one in open_.
  if (open_ == question) open_.reset();
  return answer;
}

void QtPasswordPrompt::CancelPending() {
  std::shared_ptr<Question> question;
  {
    std::lock_guard lock(mutex_);
    question = std::move(open_);
  }
  if (!question) return;
  question->Answer(std::nullopt);
  if (question->window) question->window->reject();
}

}  // namespace lintrova
