/*
 * A small state machine under one mutex: Arm starts it, and OnResponse and CheckSilence decide
 * when it ends. Every ending goes through ReleaseLocked, which clears armed_ and the connecting
 * flag and unpauses the run through ScriptFlags, waking the runner. HoldIfArmed does the reverse
 * for a run that starts while the wait is armed.
 */
#include "scripting/script_login_wait.h"

#include "connections/telnet_protocol.h"
#include "scripting/script_lines.h"

namespace lintrova {

using script::Contains;

void ScriptLoginWait::Arm() {
  std::lock_guard lock(mutex_);
  armed_ = true;
  answered_ = false;
  seen_.clear();
  armedAt_ = ScriptFlags::Clock::now();
}

void ScriptLoginWait::Disarm() {
  std::lock_guard lock(mutex_);
  armed_ = false;
}

bool ScriptLoginWait::Armed() const {
  std::lock_guard lock(mutex_);
  return armed_;
}

void ScriptLoginWait::OnResponse(std::string_view chunk) {
  std::lock_guard lock(mutex_);
  if (!armed_) return;
  // Enough of the stream to find a word split over two chunks.
  seen_.append(chunk);
  if (Contains(seen_, telnet::kLoginWord)) return ReleaseLocked();
  const bool greeting = Contains(seen_, telnet::kBannerCopyright) || Contains(seen_, telnet::kBannerMaker) ||
                        Contains(seen_, telnet::kPasswordPrompt);
  // Only the first chunk can release here: once a greeting has set answered_, later chunks without
  // banner words no longer end the wait.
  if (!answered_ && !greeting) return ReleaseLocked();
  answered_ = true;
  lastChunkAt_ = ScriptFlags::Clock::now();
  // The prompt ends what the device said (blanks and line ends aside).
  std::string_view said = seen_;
  while (!said.empty() && (said.back() == ' ' || said.back() == '\r' || said.back() == '\n')) said.remove_suffix(1);
  promptLast_ = said.ends_with(telnet::kPasswordPrompt);
  // Past 256 bytes only the last 64 are kept, enough for a word split over chunks while keeping
  // the buffer bounded.
  if (seen_.size() > 256) seen_.erase(0, seen_.size() - 64);
}

void ScriptLoginWait::CheckSilence() {
  std::lock_guard lock(mutex_);
  if (!armed_) return;
  const auto now = ScriptFlags::Clock::now();
  if (!answered_ && now - armedAt_ >= kSilentDevice) return ReleaseLocked();
  if (answered_ && !promptLast_ && now - lastChunkAt_ >= kQuietAfterGreeting) ReleaseLocked();
}

void ScriptLoginWait::HoldIfArmed() {
  std::lock_guard lock(mutex_);
  if (!armed_) return;
  flags_.connecting = true;
  flags_.Set(flags_.paused, true);
}

void ScriptLoginWait::ReleaseLocked() {
  armed_ = false;
  // Cleared before the Set that notifies, so a runner woken at its pause gate already sees
  // connecting off.
  flags_.connecting = false;
  flags_.Set(flags_.paused, false);
}

}  // namespace lintrova
