// The places where the network and USB connections join the connection
// manager. The serial kinds live in the manager itself; the telnet code and
// the USB link implement these interfaces and are handed to the manager, so
// the write path and connect can dispatch to every kind from the start.
//
// All calls come from the window thread; nothing here waits for it.
#pragma once

#include <cstddef>

#include "settings/connection_parameters.h"
#include "platform/request_queue.h"

namespace lintrova {

// The telnet sockets (kinds 1 and 3).
class SocketLink {
 public:
  virtual ~SocketLink() = default;
  // Makes the sockets for kind 1 or 3, with its own status texts and
  // messages; true when connected.
  virtual bool Connect(CommType kind) = 0;
  // One send on the first socket; false when it failed.
  virtual bool SendOnFirstSocket(const char* data, size_t length) = 0;
  // False while the first socket holds the invalid-socket value.
  virtual bool FirstSocketValid() const = 0;
  // Teardown steps 2, 3 and 5: stop the readers, close the sockets.
  virtual void Close() = 0;
  // The same for a normal end (Disconnect): what is still queued for the
  // device is delivered by the kernel before the connection ends, instead
  // of being dropped by a reset.
  virtual void CloseInOrder() { Close(); }
  // At the end of a teardown: shows what a reader left when it ended the
  // connection (its status text, its one message).
  virtual void ReportEnd() {}
};

// The USB device manager's link (kind 4).
class UsbLink {
 public:
  virtual ~UsbLink() = default;
  virtual bool Connect() = 0;
  // False when nothing went out: no device is open, or the write failed,
  // which ends the connection with its own message.
  virtual bool Write(const char* data, size_t length) = 0;
  virtual void Close() = 0;
  // UM_USB_EVENT on the window thread; true when the event ended the
  // connection (the device was unplugged).
  virtual bool HandleEvent(const Request& request) {
    (void)request;
    return false;
  }
};

}  // namespace lintrova
