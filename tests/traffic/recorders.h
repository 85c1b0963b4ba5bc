// Test stand-ins for the panes and the log: they keep every call, and the
// panes also keep the text each pane would show, split into runs of one
// colour. Thread-safe, as the document may be entered from several threads.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "traffic/log_writer.h"
#include "traffic/pane_output.h"

namespace lintrova::testing {

// Text joined from consecutive inserts of one colour. The defaulted == lets tests compare whole
// run vectors with EXPECT_EQ.
struct PaneRun {
  std::string text;
  int colour = 0;
  bool operator==(const PaneRun&) const = default;
};

// Only Insert uses the colour, and only Insert and Caption use the text. The other kinds store an
// empty text and colour 0.
struct PaneCall {
  enum class Kind { Insert, Clear, Caret, Caption } kind;
  int pane;
  std::string text;
  int colour;
};

class RecordingPanes final : public PaneOutput {
 public:
  // The call is logged before the runs change. An insert in the same colour as the last run
  // extends it, so "a" then "b" in colour 0 give one run {"ab", 0}. The pane goes through at(), so
  // an index outside 0..3 throws std::out_of_range.
  void InsertText(int pane, std::string_view text, int colour) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({PaneCall::Kind::Insert, pane, std::string(text), colour});
    auto& runs = runs_.at(static_cast<size_t>(pane));
    if (!runs.empty() && runs.back().colour == colour) runs.back().text += text;
    else runs.push_back({std::string(text), colour});
  }
  void ClearPane(int pane) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({PaneCall::Kind::Clear, pane, {}, 0});
    // Clearing drops the pane's runs but keeps its caption.
    runs_.at(static_cast<size_t>(pane)).clear();
  }
  // Only recorded, because a caret move changes no text.
  void MoveCaretToEnd(int pane) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({PaneCall::Kind::Caret, pane, {}, 0});
  }
  void SetCaption(int pane, std::string_view caption) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({PaneCall::Kind::Caption, pane, std::string(caption), 0});
    captions_.at(static_cast<size_t>(pane)) = caption;
  }

  // The runs of one pane; adjacent inserts of one colour are joined.
  std::vector<PaneRun> Runs(int pane) const {
    std::lock_guard lock(mutex_);
    return runs_.at(static_cast<size_t>(pane));
  }
  // Takes its snapshot through Runs() and holds no lock of its own, since locking the
  // non-recursive mutex twice on one thread would deadlock.
  std::string Text(int pane) const {
    std::string text;
    for (const PaneRun& run : Runs(pane)) text += run.text;
    return text;
  }
  std::array<std::string, 4> Captions() const {
    std::lock_guard lock(mutex_);
    return captions_;
  }
  std::vector<PaneCall> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Keeps the runs and captions, so later expectations see only the calls made after this point.
  void ForgetCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    runs_ = {};
    captions_ = {};
  }

 private:
  // Mutable so the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<PaneCall> calls_;
  std::array<std::vector<PaneRun>, 4> runs_;
  std::array<std::string, 4> captions_;
};

class RecordingLog final : public LogWriter {
 public:
  void LogWrite(std::string_view text) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(text);
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  // Joins a copy taken through Lines(), for the same reason Text() does not lock.
  std::string All() const {
    std::string all;
    for (const auto& line : Lines()) all += line;
    return all;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace lintrova::testing
