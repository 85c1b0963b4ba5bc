// Asking before Clear All or Exit throws away a capture the user has not
// kept. The panes' traffic counts as kept when it was saved (its newest
// record was the newest at the last save) or while logging is on; without
// either, the window asks, unless the user said "Don't ask again" (stored
// as "AskBeforeDiscarding" = 0 in the section "Settings", an extension of
// ours that older profiles simply lack).
#pragma once

#include <string>

#include "platform/profile_store.h"
#include "platform/user_prompt.h"
#include "traffic/traffic_record.h"

namespace lintrova {

enum class DiscardReason { ClearAll, Exit };

class UnsavedCapture {
 public:
  // The traffic up to `newest` was saved (or logged).
  void Kept(RecordPtr newest) { kept_ = std::move(newest); }

  // True when the user must be asked before `reason` throws the traffic away.
  bool MustAsk(const RecordPtr& newest, bool logging, const ProfileStore& profile) const;
  // Asks through `prompt`; true when the traffic may go. A ticked "Don't ask
  // again" is stored whatever the answer.
  bool Confirm(DiscardReason reason, const RecordPtr& newest, bool logging, ProfileStore& profile,
               UserPrompt& prompt) const;

  static PromptMessage Question(DiscardReason reason);

 private:
  RecordPtr kept_;
};

inline constexpr const char* kAskBeforeDiscardingKey = "AskBeforeDiscarding";

}  // namespace lintrova
