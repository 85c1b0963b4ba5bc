// Recorders for the connection code's collaborators: the traffic sink (each
// call with its bytes, in order) and the status line and title.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "traffic/pane_output.h"
#include "traffic/traffic_sink.h"

namespace lintrova::testing {

struct TrafficCall {
  enum Kind { Command, Response, TypedChar, Commit, TypedLineNotSent } kind;
  std::string bytes;
  bool operator==(const TrafficCall&) const = default;
};

class RecordingTrafficSink : public TrafficSink {
 public:
  void EchoCommand(const char* data, size_t length) override {
    if (beforeEcho) beforeEcho(std::string(data, length));
    Record({TrafficCall::Command, std::string(data, length)});
  }
  void ShowResponse(const char* data, size_t length) override {
    Record({TrafficCall::Response, std::string(data, length)});
  }
  void EchoTypedChar(char ch) override { Record({TrafficCall::TypedChar, std::string(1, ch)}); }
  void CommitTypedLine() override { Record({TrafficCall::Commit, {}}); }
  void MarkTypedLineNotSent(std::string_view reason) override {
    Record({TrafficCall::TypedLineNotSent, std::string(reason)});
  }
  // Markers are kept apart from the traffic calls.
  void ShowMarker(std::string_view text) override {
    std::lock_guard lock(mutex_);
    markers_.emplace_back(text);
  }
  std::vector<std::string> Markers() const {
    std::lock_guard lock(mutex_);
    return markers_;
  }

  std::vector<TrafficCall> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The bytes of every call of one kind, joined.
  std::string Joined(TrafficCall::Kind kind) const {
    std::string all;
    for (const auto& c : Calls())
      if (c.kind == kind) all += c.bytes;
    return all;
  }
  std::vector<size_t> Sizes(TrafficCall::Kind kind) const {
    std::vector<size_t> sizes;
    for (const auto& c : Calls())
      if (c.kind == kind) sizes.push_back(c.bytes.size());
    return sizes;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

  // Runs inside EchoCommand before it is recorded (on the caller's thread).
  std::function<void(const std::string&)> beforeEcho;

 private:
  void Record(TrafficCall call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex mutex_;
  std::vector<TrafficCall> calls_;
  std::vector<std::string> markers_;
};

class RecordingWindowStatus : public WindowStatus {
 public:
  void SetStatusText(int part, std::string_view text) override {
    std::lock_guard lock(mutex_);
    parts_[part] = text;
    if (part != 0) return;
    status_ = text;
    history_.emplace_back(text);
  }
  // Every status text set, in order.
  std::vector<std::string> History() const {
    std::lock_guard lock(mutex_);
    return history_;
  }
  void SetTitle(std::string_view title) override {
    std::lock_guard lock(mutex_);
    title_ = title;
  }
  std::string Status() const {
    std::lock_guard lock(mutex_);
    return status_;
  }
  // The last text of status bar item `part`.
  std::string Part(int part) const {
    std::lock_guard lock(mutex_);
    const auto it = parts_.find(part);
    return it == parts_.end() ? std::string() : it->second;
  }
  std::string Title() const {
    std::lock_guard lock(mutex_);
    return title_;
  }

 private:
  mutable std::mutex mutex_;
  std::string status_, title_;
  std::vector<std::string> history_;
  std::map<int, std::string> parts_;
};

}  // namespace lintrova::testing
