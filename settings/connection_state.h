// The process-wide connection flags that the menus, the send paths and the
// script runner read. They are atomics because the socket readers and the
// script runner read (and some write) them while the window thread connects
// and tears down.
#pragma once

#include <atomic>

namespace lintrova {

struct ConnectionState {
  // Set when an attempt succeeds; cleared when one fails and when the view
  // goes. The write path sends nothing while it is clear.
  std::atomic<bool> connectionMade{false};
  // Set by Disconnect, by teardown and by a failed attempt; cleared by a
  // successful one.
  std::atomic<bool> disconnected{true};
  std::atomic<bool> rtsLow{false};
  // Owned by the script runner; blocks typing and Disconnect.
  std::atomic<bool> scriptRunning{false};
  // Per-connection flags of the telnet login and the socket readers.
  std::atomic<bool> bannerSeen{false};
  std::atomic<bool> timeoutCommandSent{false};
  std::atomic<bool> reader1Running{false};
  std::atomic<bool> reader2Running{false};
  // Set after every successful telnet connect or reconnect; not cleared by
  // teardown.
  std::atomic<bool> telnetConnectionMade{false};

  // Teardown step 1, without the pause and the disconnected flag.
  void ResetPerConnectionFlags() {
    bannerSeen = false;
    timeoutCommandSent = false;
    reader1Running = false;
    reader2Running = false;
    rtsLow = false;
  }
};

}  // namespace lintrova
