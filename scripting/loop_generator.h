// The loop generator without its window: the fields and their stored keys
// (section "LoopGenerator"), the validation with its messages, the command
// lines made by counting one or two variables through their ranges, and the
// three things made of them: a run at once (the script line list), the
// loop section of "Create New Script" (scrloop.tmp) and an exported script.
//
// The number of commands is bounded: a range that would give more than
// kMaxCommandsPerPass commands in one pass is refused before anything is
// built, so a mistyped range cannot exhaust the memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile_store.h"
#include "platform/user_prompt.h"

namespace lintrova {

struct LoopGeneratorForm {
  int loopType = 0;  // 0 "1-Variable", 1 "2-Variable"
  std::string command = "var1q";
  std::string from1 = "0", to1 = "1", step1 = "1";
  std::string from2 = "0", to2 = "1", step2 = "1";
  std::string loopCount = "2";
  std::string waitInterval = "1000";
  bool noCarriageReturn = false;
  bool clearScreen = false;
  bool infinite = false;  // not stored
  std::string fileName;
  // The recent file names, newest first ("FileName", then "File #2" to
  // "File #4"); Store puts `fileName` on top of them.
  std::vector<std::string> fileHistory;
};

enum class LoopField { None, Command, Wait, From1, To1, Step1, From2, To2, Step2, Count };

struct LoopCheck {
  std::optional<PromptMessage> error;  // the first fault, nothing when the form is good
  LoopField focus = LoopField::None;
};

class LoopGenerator {
 public:
  static constexpr std::int64_t kMaxCommandsPerPass = 100000;

  // The stored fields; the file name defaults to <data folder>test.txt.
  static LoopGeneratorForm Load(const ProfileStore& profile, const std::string& dataFolder);
  static void Store(ProfileStore& profile, const LoopGeneratorForm& form);
  // Switching the loop type puts the matching template in.
  static void SetLoopType(LoopGeneratorForm& form, int loopType);

  // Start Loop, Export and Close check the form; with "Infinite Loop" on, a
  // loop count outside 1 to 1000 becomes "2".
  static LoopCheck Validate(LoopGeneratorForm& form);
  // The QIRC lines of one pass (the form must have passed Validate).
  static std::vector<std::string> CommandLines(const LoopGeneratorForm& form);
  // The number of commands one pass gives (0 when a field is not a number).
  static std::int64_t CommandsPerPass(const LoopGeneratorForm& form);

  // "LOOP=-1" / "LOOP=n" (n above 1) / nothing for a count of 1.
  static std::optional<std::string> LoopLine(const LoopGeneratorForm& form);
  // scrloop.tmp: the loop section for "Create New Script".
  static std::string LoopSectionText(const LoopGeneratorForm& form);
  // Start Loop: the script line list, run without validation.
  static std::vector<std::string> StartLoopLines(const LoopGeneratorForm& form, bool hexView, bool timeStamps);
  // Export: the whole file.
  static std::string ExportText(const LoopGeneratorForm& form, bool hexView, bool timeStamps);
};

extern const char* const kLoopAlreadyRunning;

}  // namespace lintrova
