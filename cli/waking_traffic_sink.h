// Traffic that the socket reader threads deliver reaches lintrova-cli's
// printer off the console loop, and the loop pushes the printed output out
// only when it wakes. This sink passes every call on and wakes the loop, with
// at most one wake-up pending at a time, so a flood costs few wake-ups and a
// single answer is still shown at once.
#pragma once

#include <atomic>
#include <functional>

#include "traffic/traffic_sink.h"

namespace lintrova {

class WakingTrafficSink final : public TrafficSink {
 public:
  explicit WakingTrafficSink(TrafficSink& inner) : inner_(inner) {}

  // Console loop, before any reader starts (and after the last one ended).
  void SetWakeup(std::function<void()> wake) { wake_ = std::move(wake); }
  // Console loop: called before it flushes, so a later call wakes it again.
  void Woken() { pending_ = false; }

  void EchoCommand(const char* data, size_t length) override {
    inner_.EchoCommand(data, length);
    Wake();
  }
  void ShowResponse(const char* data, size_t length) override {
    inner_.ShowResponse(data, length);
    Wake();
  }
  void EchoTypedChar(char ch) override { inner_.EchoTypedChar(ch); }
  void CommitTypedLine() override { inner_.CommitTypedLine(); }

 private:
  void Wake() {
    if (!pending_.exchange(true) && wake_) wake_();
  }

  TrafficSink& inner_;
  std::function<void()> wake_;      // set by the console loop while no reader runs
  std::atomic<bool> pending_{false};  // a wake-up is on its way (readers set, the loop clears)
};

}  // namespace lintrova
