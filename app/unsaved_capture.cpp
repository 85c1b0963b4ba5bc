/*
 * MustAsk compares the newest record with the one handed to Kept by pointer, so any record added
 * after a save makes the traffic unkept again; Confirm shows the prompt only when MustAsk says
 * yes.
 */
#include "app/unsaved_capture.h"

namespace lintrova {

bool UnsavedCapture::MustAsk(const RecordPtr& newest, bool logging, const ProfileStore& profile) const {
  // A null newest means there is no traffic, so nothing is asked.
  if (!newest || logging || newest == kept_) return false;
  // A missing key reads as 1, so the question is asked by default.
  return profile.GetProfileInt("Settings", kAskBeforeDiscardingKey, 1) != 0;
}

PromptMessage UnsavedCapture::Question(DiscardReason reason) {
  PromptMessage message;
  message.text = reason == DiscardReason::Exit
                     ? "The panes hold traffic that has been neither logged nor saved.\n\nExit and lose it?"
                     : "The panes hold traffic that has been neither logged nor saved.\n\nClear it anyway?";
  message.icon = PromptIcon::Question;
  message.buttons = PromptButtons::YesNo;
  // Yes stays the default, as the command always acted at once; the
  // question is there to be read.
  message.defaultAnswer = PromptAnswer::Yes;
  message.checkBoxText = "Don't ask again";
  return message;
}

bool UnsavedCapture::Confirm(DiscardReason reason, const RecordPtr& newest, bool logging, ProfileStore& profile,
                             UserPrompt& prompt) const {
  if (!MustAsk(newest, logging, profile)) return true;
  PromptMessage message = Question(reason);
  // The prompt reports the check box through this shared flag, which starts unticked on every
  // call.
  message.checkBoxChecked = std::make_shared<bool>(false);
  const bool yes = prompt.Show(message) == PromptAnswer::Yes;
  if (*message.checkBoxChecked) profile.WriteProfileInt("Settings", kAskBeforeDiscardingKey, 0);
  return yes;
}

}  // namespace lintrova
