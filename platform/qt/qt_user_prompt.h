// The user-prompt interface as real message boxes. A prompt raised from
// another thread is shown on the window thread while the caller waits.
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
  PromptAnswer ShowOnWindowThread(const PromptMessage& message);
  QPointer<QWidget> parent_;
};

}  // namespace lintrova
