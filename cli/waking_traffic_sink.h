// Traffic that the socket reader threads deliver reaches lintrova-cli's
// printer off the console loop, and the loop pushes the printed output out
// only when it wakes. This sink passes every call on and wakes the loop, with
// at most one wake-up pending at a time and the wake-up re-armed at most every
// few milliseconds, so a flood costs a few wake-ups a second while a single
// answer is still shown at once.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "traffic/traffic_sink.h"

namespace lintrova {

class WakingTrafficSink final : public TrafficSink {
 public:
  explicit WakingTrafficSink(TrafficSink& inner) : inner_(inner) {}

  // Console loop, before any reader starts (and after the last one ended).
  void SetWakeup(std::function<void()> wake) { wake_ = std::move(wake); }
  static constexpr std::chrono::milliseconds kRearmInterval{10};

  // Console loop, before it flushes: re-arms the wake-up unless it was
  // re-armed less than kRearmInterval ago. Returns how long the loop may
  // wait before it must come back to flush (milliseconds), or -1: no limit.
  int Rearm() {
    if (!pending_) return -1;
    const auto now = std::chrono::steady_clock::now();
    const auto since = now - lastRearm_;
    if (since >= kRearmInterval) {
      lastRearm_ = now;
      pending_ = false;
      return -1;
    }
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kRearmInterval - since).count()) + 1;
  }

  void EchoCommand(const char* data, size_t length) override {
    inner_.EchoCommand(data, length);
    Delivered();
  }
  void ShowResponse(const char* data, size_t length) override {
    inner_.ShowResponse(data, length);
    Delivered();
  }
  void EchoTypedChar(char ch) override { inner_.EchoTypedChar(ch); }
  void CommitTypedLine() override { inner_.CommitTypedLine(); }
  void ShowMarker(std::string_view text) override {
    inner_.ShowMarker(text);
    Wake();
  }
  void ShowNotSent(std::string_view reason, std::string_view bytes) override {
    inner_.ShowNotSent(reason, bytes);
    Wake();
  }
  void MarkTypedLineNotSent(std::string_view reason) override { inner_.MarkTypedLineNotSent(reason); }
  void CommandWritten() override { inner_.CommandWritten(); }

  // When a reader last delivered traffic (any thread).
  std::chrono::steady_clock::time_point LastDelivery() const { return lastDelivery_.load(); }

 private:
  void Delivered() {
    lastDelivery_ = std::chrono::steady_clock::now();
    Wake();
  }
  void Wake() {
    if (!pending_.exchange(true) && wake_) wake_();
  }

  TrafficSink& inner_;
  std::function<void()> wake_;                         // set by the console loop while no reader runs
  std::atomic<bool> pending_{false};                   // a wake-up is on its way (readers set, the loop clears)
  std::chrono::steady_clock::time_point lastRearm_{};  // console loop only
  std::atomic<std::chrono::steady_clock::time_point> lastDelivery_{std::chrono::steady_clock::now()};
};

}  // namespace lintrova
