// When an open USB device counts as unplugged. Two kinds of component keep
// the contract:
// - ours says which device a removal notice is for: a notice for the open
//   device is a detach at once, a notice for another one changes nothing;
// - a component that does not say follows the older rule: a removal notice
//   and a read of exactly one full 4096-byte block, in either order, mean
//   the device is gone (the block is then not data). A full block alone is
//   data, and a removal notice alone only waits for the next read.
//
// A plain class of the window thread, so that the rules are tested on their
// own.
#pragma once

#include <cstddef>
#include <optional>

namespace lintrova {

class UsbDetachRules {
 public:
  static constexpr size_t kFullBlock = 4096;

  struct DataVerdict {
    bool detached = false;  // the device is gone; the bytes are not shown
    bool show = true;       // the bytes are data for the response side
  };

  // A device-manager removal notice; true when the open device is gone.
  bool OnRemovalNotice(std::optional<int> removedNumber, int openNumber);
  // `count` bytes were read from the open port.
  DataVerdict OnData(size_t count);
  // A port was opened: both flags start clear.
  void Reset();

  bool RemovalNoticeSeen() const { return removalNoticeSeen_; }
  bool FullBlockRead() const { return fullBlockRead_; }

 private:
  bool removalNoticeSeen_ = false;
  bool fullBlockRead_ = false;
};

}  // namespace lintrova
