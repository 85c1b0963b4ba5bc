// The event sink one component object raises its events to (see
// lintrova_component_advise). Raising holds the lock, so once the sink has
// been removed it is neither running nor called again.
#pragma once

#include <mutex>

#include "platform/component_abi.h"

namespace lintrova::usbmanager {

class EventSource {
 public:
  void Set(LintrovaComponentEventSinkFn sink, void* context) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
    context_ = context;
  }
  void Raise(int eventId, const char* argument = nullptr) {
    std::lock_guard lock(mutex_);
    if (sink_) sink_(context_, eventId, argument);
  }

 private:
  std::mutex mutex_;
  LintrovaComponentEventSinkFn sink_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace lintrova::usbmanager
