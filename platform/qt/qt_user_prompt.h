// The user-prompt interface as real message boxes. A prompt raised from
// another thread is queued to the window thread and the caller goes on at
// once with the message's default answer: a worker thread (a socket reader)
// never waits for the window, so the window thread may always stop and join
// it, even from inside a message box's event loop.
#pragma once

#include <QWidget>
#include <QPointer>

#include "platform/user_prompt.h"

namespace lintrova {

class QtUserPrompt final : public UserPrompt {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  PromptAnswer Show(const PromptMessage& message) override;

 private:
  static PromptAnswer ShowOnWindowThread(const PromptMessage& message, QWidget* parent);
  QPointer<QWidget> parent_;
};

}  // namespace lintrova
