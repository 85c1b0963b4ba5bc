// A TCP listener on a loopback address. Opening binds and listens (port 0
// takes a free port, which Port() then reports); each accepted connection is
// handed on as a descriptor. Closing makes new connections be refused.
#pragma once

#include <functional>
#include <string>

#include "sim/event_loop.h"

namespace lintrova::sim {

class Listener {
 public:
  using AcceptHandler = std::function<void(int fd, const std::string& peer)>;

  Listener(EventLoop& loop, std::string address, AcceptHandler onAccept);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Empty on success, else the reason with the address and port.
  std::string Open(int port);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Port() const { return port_; }
  const std::string& Address() const { return address_; }

 private:
  void AcceptAll();

  EventLoop& loop_;
  std::string address_;
  AcceptHandler onAccept_;
  int fd_ = -1;
  int watchId_ = 0;
  int port_ = 0;
};

}  // namespace lintrova::sim
