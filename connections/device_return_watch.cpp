#include "connections/device_return_watch.h"

#include "connections/serial_port.h"

namespace lintrova {

DeviceReturnWatch::DeviceReturnWatch(std::vector<std::string> paths, std::function<void()> onBack, bool lookAtOnce)
    : paths_(std::move(paths)), onBack_(std::move(onBack)) {
  thread_ = std::thread([this, lookAtOnce] { Run(lookAtOnce); });
}

DeviceReturnWatch::~DeviceReturnWatch() {
  stopping_ = true;
  watch_.Interrupt();
  thread_.join();
}

bool DeviceReturnWatch::AllUsable() const {
  for (const std::string& path : paths_)
    if (CSerial::CheckPort(path) != 0) return false;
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
