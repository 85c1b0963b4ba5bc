// The connection stack: the connection manager with its telnet link and its
// USB connection, command entry and shortcut-key sending, built and wired in
// one place for every user: the window, lintrova-cli, the benchmarks and
// the tests. A telnet-only session without a window (one of many in a
// console run) is a stack with a console password prompt, a status that
// prints or records, and a request queue that its own loop drains.
//
// Wiring: the manager is the one write path (command entry and the keys
// write through it) and owns the connection flags that the telnet link and
// the USB connection set; it reaches the link and the USB connection
// through their hooks (SocketLink, UsbLink).
//
// Teardown, in this order (the destructor):
//   1. The manager tears the connection down: the socket readers, the
//      serial listeners and the wait for a device that went away stop and
//      are joined, and the USB port closes. From here on no other thread
//      delivers traffic or posts requests for this stack, so the traffic
//      sink (the document) and the queue may go after the stack.
//   2. The manager lets go of the link and the USB connection, so that its
//      own destructor never calls into them.
//   3. The members go in the reverse order of their building: key sending
//      and command entry (they write through the manager), the USB
//      connection and the telnet link (they hold the manager's flags),
//      the manager last.
// Whoever owns a stack keeps the sinks, the password prompt, the queue and the
// connection parameters alive until the stack is gone.
#pragma once

#include "commands/command_entry.h"
#include "commands/shortcut_keys.h"
#include "connections/connection_manager.h"
#include "connections/password_prompt.h"
#include "connections/serial_timing.h"
#include "connections/telnet_link.h"
#include "connections/usb_connection.h"
#include "platform/profile_store.h"
#include "platform/request_queue.h"
#include "platform/error_sink.h"
#include "settings/connection_parameters.h"
#include "traffic/last_commands.h"
#include "traffic/pane_output.h"
#include "traffic/traffic_sink.h"

namespace lintrova {

class ConnectionStack {
 public:
  struct Collaborators {
    ProfileStore& profile;
    ConnectionParameters& parameters;
    TrafficSink& traffic;  // what the readers and listeners deliver (any thread)
    TrafficSink& echo;     // what command entry echoes (the window thread)
    WindowStatus& status;
    ErrorSink& errors;  // every part's errors (any thread, no lock held)
    PasswordPrompt& password;
    RequestQueue& requests;
    LastCommands& lastCommands;
  };

  explicit ConnectionStack(const Collaborators& with, SerialTiming& timing = DefaultSerialTiming());
  ~ConnectionStack();
  ConnectionStack(const ConnectionStack&) = delete;
  ConnectionStack& operator=(const ConnectionStack&) = delete;

  // The stack's part of the terminal view's requests: connecting and the
  // connection's events, typed-line resends and shortcut keys. False for
  // any other request.
  bool HandleRequest(const Request& request);

  ConnectionManager& manager() { return manager_; }
  const ConnectionManager& manager() const { return manager_; }
  TelnetLink& telnet() { return telnet_; }
  UsbConnection& usb() { return usb_; }
  CommandEntry& entry() { return entry_; }
  ShortcutKeySender& keys() { return keys_; }

 private:
  ConnectionManager manager_;
  TelnetLink telnet_;
  UsbConnection usb_;
  CommandEntry entry_;
  ShortcutKeySender keys_;
};

}  // namespace lintrova
