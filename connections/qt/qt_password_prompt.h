// The "Enter Password" question of the Qt program: socket reader 1 asks, the
// window thread shows the password window, and the reader waits for the
// answer. The reader never blocks the window thread: the window is opened
// by a queued call, and a teardown (CancelPending, on the window thread)
// answers an open question with cancel and closes its window, so the reader
// can end and be joined even while the window is up.
#pragma once

#include <QPointer>
#include <QWidget>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "connections/password_prompt.h"
#include "platform/user_prompt.h"

namespace lintrova {

class CDialogEnterPassword;

class QtPasswordPrompt final : public PasswordPrompt {
 public:
  QtPasswordPrompt(UserPrompt& prompt, QWidget* parent);
  ~QtPasswordPrompt() override;

  std::optional<std::string> AskPassword(std::string_view note) override;
  void CancelPending() override;

 private:
  // One question; shared with the queued call, which may run after the
  // asking reader has gone.
  struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;                      // guarded by mutex
    std::optional<std::string> answer;      // guarded by mutex
    QPointer<CDialogEnterPassword> window;  // window thread only
    void Answer(std::optional<std::string> value);
  };

  UserPrompt& prompt_;
  QPointer<QWidget> parent_;
  std::mutex mutex_;
  std::shared_ptr<Question> open_;  // guarded by mutex_
};

}  // namespace lintrova
