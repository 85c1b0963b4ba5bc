/*
 * Builds the loop generator's output from a form of text fields. Number turns each field into a
 * checked 32-bit integer, RangeOf and CheckRange build and test a from, to and step range, and
 * Count and Values expand it. Validate runs its checks in a fixed order and stops at the first
 * fault, naming the field to focus. CommandLines puts each value of var1, and for the two-variable
 * type each value of var2, into the command, and three writers wrap those lines with LOOP, NEXT
 * and the script's mandatory lines.
 */
#include "scripting/loop_generator.h"

#include <charconv>

#include "settings/messages.h"
#include "settings/settings_table.h"
#include "ui/recent_list.h"

namespace lintrova {

namespace s = settings;

const char* const kLoopAlreadyRunning =
    "Loop cannot be started until the last one is completed.\n\nPlease try again in a few minutes or stop the "
    "current loop execution.";

namespace {

const std::string kRule = "// " + std::string(62, '=') + "\n";

// Accepts only a base-10 integer with optional spaces around it, in the signed 32-bit range, so
// every parsed field fits an int when stored: " 12 " gives 12, while "12a", "", "+5" (which
// std::from_chars rejects) and "3000000000" give nothing.
std::optional<std::int64_t> Number(const std::string& text) {
  std::int64_t value = 0;
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  while (last > first && last[-1] == ' ') --last;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last || value < INT32_MIN || value > INT32_MAX)
    return std::nullopt;
  return value;
}

PromptMessage Error(const std::string& text, PromptIcon icon = PromptIcon::Error) {
  return MakePrompt(MessageText{0, text}, text, icon);
}

struct Range {
  std::int64_t from, to, step;
};

// The four range checks of one variable.
std::optional<std::string> CheckRange(const Range& r, const char* name) {
  const std::string var = std::string("'") + name + "'";
  // The first failing check is returned, in this order: from 5 to 1 with step 1 passes the first
  // two checks and fails the third, which asks for a negative step.
  if (r.step == 0) return "The Step value for " + var + " cannot be zero.  Please try again.";
  if (r.from == r.to)
    return "For " + var + ", the FROM value and TO value cannot be the same value.  Please try again.";
  if (r.from > r.to && r.step > 0)
    return "For " + var +
           ", the FROM value is greater than TO value.  The Step value must be a negative number.  Please try again.";
  if (r.from < r.to && r.step < 0)
    return "For " + var +
           ", the FROM value is less than TO value.  The Step value must be a positive number.  Please try again.";
  return std::nullopt;
}

// Counts the values from `from` to `to` inclusive, with truncating division: 0 to 10 step 3 gives
// 10/3 + 1 = 4 (0, 3, 6, 9). A step pointing away from `to` makes the quotient negative, so the
// count is 0.
std::int64_t Count(const Range& r) {
  if (r.step == 0 || (r.to - r.from) / r.step < 0) return 0;
  return (r.to - r.from) / r.step + 1;
}

std::vector<std::int64_t> Values(const Range& r) {
  std::vector<std::int64_t> values;
  // Needs a non-zero step whose sign points toward `to`, as CheckRange demands. 0 to 10 step 3
  // yields 0, 3, 6, 9. Since the values and the step fit in 32 bits, adding them cannot overflow
  // the 64-bit counter.
  for (std::int64_t v = r.from; r.step > 0 ? v <= r.to : v >= r.to; v += r.step) values.push_back(v);
  return values;
}

std::optional<Range> RangeOf(const std::string& from, const std::string& to, const std::string& step) {
  const auto f = Number(from), t = Number(to), st = Number(step);
  if (!f || !t || !st) return std::nullopt;
  return Range{*f, *t, *st};
}

void ReplaceAll(std::string& text, const std::string& word, const std::string& value) {
  // The search resumes after the inserted value, so a value that contains the word is not replaced
  // again: "var1q" with var1 as 5 becomes "5q".
  for (size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += value.size())
    text.replace(at, word.size(), value);
}

}  // namespace

namespace {

constexpr int kLoopFileNames = 4;  // "FileName" and "File #2" to "File #4"

// Reads "FileName" and then "File #2" to "File #4", skipping empty entries, so a gap moves the
// later names up and at most four come back.
std::vector<std::string> StoredFileNames(const ProfileStore& p) {
  std::vector<std::string> names;
  if (std::string name = GetSetting(p, s::LoopFileName, 0, std::string()); !name.empty()) names.push_back(name);
  for (int n = 2; n <= kLoopFileNames; ++n) {
    std::string name = GetSetting(p, s::LoopFile, n);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

LoopGeneratorForm LoopGenerator::Load(const ProfileStore& p, const std::string& dataFolder) {
  LoopGeneratorForm f;
  f.loopType = GetSetting(p, s::LoopType) == 1 ? 1 : 0;
  f.command = GetSetting(p, s::LoopCommand1);
  f.from1 = std::to_string(GetSetting(p, s::MinX));
  f.to1 = std::to_string(GetSetting(p, s::MaxX));
  f.step1 = std::to_string(GetSetting(p, s::StepX));
  f.from2 = std::to_string(GetSetting(p, s::MinY));
  f.to2 = std::to_string(GetSetting(p, s::MaxY));
  f.step2 = std::to_string(GetSetting(p, s::StepY));
  f.loopCount = std::to_string(GetSetting(p, s::LoopCountX));
  f.waitInterval = std::to_string(GetSetting(p, s::WaitInterval));
  f.noCarriageReturn = GetSetting(p, s::NoCarriageReturn) != 0;
  f.clearScreen = GetSetting(p, s::ClearScreen) != 0;
  f.fileName = GetSetting(p, s::LoopFileName, 0, dataFolder + "test.txt");
  f.fileHistory = StoredFileNames(p);
  if (f.fileHistory.empty()) f.fileHistory.push_back(f.fileName);
  return f;
}

void LoopGenerator::Store(ProfileStore& p, const LoopGeneratorForm& f) {
  // A numeric field is written only when its text parses, so a field that is not a number keeps
  // the value stored before.
  const auto put = [&p](const IntSetting& setting, const std::string& text) {
    if (const auto n = Number(text)) PutSetting(p, setting, static_cast<int>(*n));
  };
  PutSetting(p, s::LoopType, f.loopType);
  PutSetting(p, s::LoopCommand1, f.command);
  put(s::MinX, f.from1);
  put(s::MaxX, f.to1);
  put(s::StepX, f.step1);
  put(s::MinY, f.from2);
  put(s::MaxY, f.to2);
  put(s::StepY, f.step2);
  put(s::LoopCountX, f.loopCount);
  put(s::WaitInterval, f.waitInterval);
  PutSetting(p, s::NoCarriageReturn, f.noCarriageReturn ? 1 : 0);
  PutSetting(p, s::ClearScreen, f.clearScreen ? 1 : 0);
  if (f.fileName.empty()) return;
  // The file names used last: "FileName" the newest, "File #2" to "File #4"
  // the ones before it.
  RecentList names(kLoopFileNames);
  const auto stored = StoredFileNames(p);
  // The stored names go in from the oldest and the form's name goes in last, so the form's name
  // ends up first, matching the header's newest-first order.
  for (auto it = stored.rbegin(); it != stored.rend(); ++it) names.AddToList(*it);
  names.AddToList(f.fileName);
  const auto& entries = names.Entries();
  PutSetting(p, s::LoopFileName, entries[0]);
  // Entry i is stored under index i + 1, so the second name lands in "File #2" and the fourth in
  // "File #4".
  for (std::size_t i = 1; i < entries.size(); ++i) PutSetting(p, s::LoopFile, entries[i], static_cast<int>(i + 1));
}

void LoopGenerator::SetLoopType(LoopGeneratorForm& form, int loopType) {
  form.loopType = loopType == 1 ? 1 : 0;
  form.command = form.loopType == 1 ? "var1*var2=" : "var1q";
}

LoopCheck LoopGenerator::Validate(LoopGeneratorForm& f) {
  const auto fail = [](std::string text, LoopField focus, PromptIcon icon = PromptIcon::Error) {
    return LoopCheck{Error(text, icon), focus};
  };
  if (f.command.empty()) return fail("Please enter a command", LoopField::Command, PromptIcon::Information);
  const auto wait = Number(f.waitInterval);
  if (!wait || *wait < 1 || *wait > 30000)
    return fail("The value for Wait Interval must be between 1ms and 30000ms.  Please try again.", LoopField::Wait);
  const std::string fields[6] = {f.from1, f.to1, f.step1, f.from2, f.to2, f.step2};
  const LoopField focus[6] = {LoopField::From1, LoopField::To1, LoopField::Step1,
                              LoopField::From2, LoopField::To2, LoopField::Step2};
  // All six range fields must be integers, even for the one-variable type; this is what lets the
  // dereferences of RangeOf below hold.
  for (int i = 0; i < 6; ++i)
    if (!Number(fields[i])) return fail("Please enter an integer.", focus[i]);
  if (const auto e = CheckRange(*RangeOf(f.from1, f.to1, f.step1), "var1")) return fail(*e, LoopField::Step1);
  if (const auto e = CheckRange(*RangeOf(f.from2, f.to2, f.step2), "var2")) return fail(*e, LoopField::Step2);
  const auto count = Number(f.loopCount);
  // With Infinite Loop on, a bad count is not refused but set to "2" in the caller's form;
  // LoopLine then writes LOOP=-1 whatever the count is.
  if (!count || *count < 1 || *count > 1000) {
    if (!f.infinite)
      return fail("The value for Loop Count must be between 1 and 1000.  Please try again", LoopField::Count);
    f.loopCount = "2";
  }
  if (const std::int64_t n = CommandsPerPass(f); n > kMaxCommandsPerPass)
    return fail("These ranges give " + std::to_string(n) + " commands in one pass; at most " +
                    std::to_string(kMaxCommandsPerPass) +
                    " are allowed.  Please narrow the ranges or take larger steps and try again.",
                LoopField::Step1);
  return {};
}

std::int64_t LoopGenerator::CommandsPerPass(const LoopGeneratorForm& f) {
  const auto r1 = RangeOf(f.from1, f.to1, f.step1);
  if (!r1) return 0;
  std::int64_t n = Count(*r1);
  if (f.loopType == 1) {
    const auto r2 = RangeOf(f.from2, f.to2, f.step2);
    if (!r2) return 0;
    n *= Count(*r2);  // at most 2^33 * 2^33: no overflow in 64 bits
  }
  return n;
}

std::vector<std::string> LoopGenerator::CommandLines(const LoopGeneratorForm& f) {
  std::vector<std::string> lines;
  const auto r1 = RangeOf(f.from1, f.to1, f.step1);
  const auto r2 = RangeOf(f.from2, f.to2, f.step2);
  // Both ranges must parse, even for the one-variable type, and a pass over kMaxCommandsPerPass
  // gives no lines, so the bound holds even for a form that skipped Validate.
  if (!r1 || !r2 || CommandsPerPass(f) > kMaxCommandsPerPass) return lines;
  const std::string end = f.noCarriageReturn ? "" : "%0D";
  for (const std::int64_t v1 : Values(*r1)) {
    std::string one = f.command;
    ReplaceAll(one, "var1", std::to_string(v1));
    if (f.loopType == 0) {
      lines.push_back("QIRC=" + one + end);
      continue;
    }
    // var1 is replaced first and var2 runs fastest: with "var1*var2=" and both ranges 0 to 1 step
    // 1, the lines are QIRC=0*0=%0D, QIRC=0*1=%0D, QIRC=1*0=%0D and QIRC=1*1=%0D.
    for (const std::int64_t v2 : Values(*r2)) {
      std::string two = one;
      ReplaceAll(two, "var2", std::to_string(v2));
      lines.push_back("QIRC=" + two + end);
    }
  }
  return lines;
}

std::optional<std::string> LoopGenerator::LoopLine(const LoopGeneratorForm& f) {
  // Infinite takes precedence over the count; a count of 1, or one that does not parse, gives no
  // line.
  if (f.infinite) return "LOOP=-1";
  const auto count = Number(f.loopCount);
  if (count && *count > 1) return "LOOP=" + std::to_string(*count);
  return std::nullopt;
}

std::string LoopGenerator::LoopSectionText(const LoopGeneratorForm& f) {
  std::string text;
  const auto loop = LoopLine(f);
  if (loop) text += *loop + "\n\n";
  for (const std::string& line : CommandLines(f)) text += line + "\n";
  if (loop) text += "NEXT\n";
  return text;
}

std::vector<std::string> LoopGenerator::StartLoopLines(const LoopGeneratorForm& f, bool hexView, bool timeStamps) {
  std::vector<std::string> lines;
  if (f.clearScreen) lines.push_back("CLEAR");
  if (hexView) lines.push_back("HEX");
  if (timeStamps) lines.push_back("TIMESTAMP");
  // A wait that does not parse falls back to 1000, since these lines may be built without
  // Validate.
  lines.push_back("GLOBALWAIT=" + std::to_string(Number(f.waitInterval).value_or(1000)));
  lines.push_back("BEGIN");
  const auto loop = LoopLine(f);
  if (loop) lines.push_back(*loop);
  for (std::string& line : CommandLines(f)) lines.push_back(std::move(line));
  if (loop) lines.push_back("NEXT");
  lines.push_back("END");
  return lines;
}

// A loop count of 1 writes no LOOP and NEXT lines, as Start Loop does: a
// "LOOP=1" would make the exported script refuse to run.
std::string LoopGenerator::ExportText(const LoopGeneratorForm& f, bool hexView, bool timeStamps) {
  // HEX and TIMESTAMP lines are always written in the mandatory section, commented out with "//"
  // when off.
  std::string t = kRule + "// LINTROVA SCRIPTING\n" + kRule;
  t += "// FILE NAME:\t" + f.fileName + "\n\n// DESCRIPTION:\t" + "Built from Loop Generator." + "\n//\n";
  t += kRule + "// MANDATORY COMMANDS - DO NOT CHANGE\n" + kRule;
  t += hexView ? "HEX\n" : "//HEX\n";
  t += timeStamps ? "TIMESTAMP\n" : "//TIMESTAMP\n";
  t += "GLOBALWAIT=" + std::to_string(Number(f.waitInterval).value_or(1000)) + "\n\nBEGIN\n\n";
  const auto loop = LoopLine(f);
  if (loop) t += *loop + "\n\n";
  for (const std::string& line : CommandLines(f)) t += line + "\n";
  if (loop) t += "\nNEXT\n";
  t += "\nEND\n\n";
  return t;
}

}  // namespace lintrova
