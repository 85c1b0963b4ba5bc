/*
 * Keeps two flags between calls for components whose removal notices name no device: a notice
 * waiting for a full block, and a full block waiting for a notice. A notice that names a device
 * leaves both flags alone. Each read clears the pending notice, so the notice and the block must
 * come with no read between them.
 */
#include "connections/usb_detach_rules.h"

namespace lintrova {

bool UsbDetachRules::OnRemovalNotice(std::optional<int> removedNumber, int openNumber) {
  if (removedNumber) return *removedNumber == openNumber;
  removalNoticeSeen_ = true;
  if (!fullBlockRead_) return false;
  removalNoticeSeen_ = false;
  return true;
}

UsbDetachRules::DataVerdict UsbDetachRules::OnData(size_t count) {
  DataVerdict verdict;
  fullBlockRead_ = false;
  if (removalNoticeSeen_ && count == kFullBlock) {
    verdict = {true, false};
  } else if (count == kFullBlock) {
    fullBlockRead_ = true;
  }
  removalNoticeSeen_ = false;
  return verdict;
}

void UsbDetachRules::Reset() {
  removalNoticeSeen_ = false;
  fullBlockRead_ = false;
}

}  // namespace lintrova
