#include "connections/device_return_watch.h"

#include "connections/serial_port.h"

namespace lintrova {

DeviceReturnWatch::DeviceReturnWatch(std::vector<std::string> paths, std::function<void()> onBack, bool lookAtOnce,
                                     Differs differs, OnDifferent onDifferent)
    : paths_(std::move(paths)),
      onBack_(std::move(onBack)),
      differs_(std::move(differs)),
      onDifferent_(std::move(onDifferent)) {
  thread_ = std::thread([this, lookAtOnce] { Run(lookAtOnce); });
}

DeviceReturnWatch::~DeviceReturnWatch() {
  stopping_ = true;
  watch_.Interrupt();
  thread_.join();
}

// The identity is looked at before the port is opened: opening another
// program's terminal, or raising DTR on a device that is not ours, is
// already too much.
bool DeviceReturnWatch::AllUsable() {
  for (size_t i = 0; i < paths_.size(); ++i) {
    if (differs_) {
      if (const std::string reason = differs_(i); !reason.empty()) {
        if (reason != reported_ && onDifferent_ && !stopping_) onDifferent_(reason);
        reported_ = reason;
        return false;
      }
    }
    if (CSerial::CheckPort(paths_[i]) != 0) return false;
  }
  return true;
}

void DeviceReturnWatch::Run(bool lookAtOnce) {
  bool look = lookAtOnce;
  while (!stopping_) {
    // Watch first, then look: a device that appears in between still wakes
    // the wait.
    watch_.Watch(paths_);
    if (look && AllUsable()) {
      if (!stopping_) onBack_();
      return;
    }
    look = true;
    if (!watch_.Wait(kRecheck)) return;
  }
}

}  // namespace lintrova
