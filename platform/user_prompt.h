// The user-prompt interface: how the core shows a message box or asks a
// question without knowing who answers. The Qt program shows real message
// boxes, the console front end prints the text on standard error and takes
// the default answer, and the tests record what was shown.
//
// Prompts may be raised from any thread; implementations say how they reach
// the user. Callers never hold the document's lock while prompting.
#pragma once

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace lintrova {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

struct PromptMessage {
  std::string text;
  std::string caption = "Lintrova";
  PromptIcon icon = PromptIcon::None;
  PromptButtons buttons = PromptButtons::Ok;
  PromptAnswer defaultAnswer = PromptAnswer::Ok;
  int stringId = 0;  // the message's number in the string table, 0 for fixed texts
  // A check box under the text ("Don't ask again"), when the text is not
  // empty: the front end that shows it writes its state to `checkBoxChecked`
  // (a front end without one leaves it as it was).
  std::string checkBoxText = {};
  std::shared_ptr<bool> checkBoxChecked = {};
};

class UserPrompt {
 public:
  virtual ~UserPrompt() = default;
  virtual PromptAnswer Show(const PromptMessage& message) = 0;
};

// Prints the text exactly, followed by a line break, and answers with the
// message's default answer. With `colour`, errors are printed red and
// warnings yellow (only for a terminal: see console_colour.h). With a
// `prefix` ("lintrova-cli:"), each message is one line that starts with it:
// the text's line breaks and tabs become single blanks, its words unchanged.
class ConsolePrompt final : public UserPrompt {
 public:
  explicit ConsolePrompt(std::ostream& out, bool colour = false, std::string prefix = {});
  PromptAnswer Show(const PromptMessage& message) override;

 private:
  std::mutex mutex_;
  std::ostream& out_;
  bool colour_;
  std::string prefix_;
};

// A message text as one line: runs of line breaks and tabs become one blank,
// blanks at the end go (a leading blank may belong to a quoted script line).
std::string OneLine(const std::string& text);

// Keeps every message; answers from a queue of prepared answers, then with
// each message's default.
class RecordingPrompt final : public UserPrompt {
 public:
  PromptAnswer Show(const PromptMessage& message) override;
  void QueueAnswer(PromptAnswer answer);
  std::vector<PromptMessage> Messages() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<PromptMessage> messages_;
  std::vector<PromptAnswer> answers_;
};

}  // namespace lintrova
