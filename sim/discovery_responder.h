// Simulated Ovalis interfaces answering discovery on loopback.
//
// Interface i has the address 127.0.0.(firstHost + i) and binds the device
// port on it (unicast requests); one shared socket bound to the loopback
// broadcast address 127.255.255.255 receives broadcast requests. Each request
// is answered from every interface's own socket, to the requester's address
// and the answer port, as a real interface answers: the identity datagram
// with MAC block, password, port and model lines, optionally followed by the
// single-line datagrams. Options make the interfaces answer slowly, twice,
// with data that changes on every request, with garbage first, or as a
// flood of distinct devices.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace lintrova::sim {

struct DiscoveryResponderOptions {
  int interfaces = 1;
  int firstHost = 2;  // 127.0.0.2 is the first interface
  std::uint16_t devicePort = 1231;
  std::uint16_t answerPort = 1230;
  std::chrono::milliseconds delay{0};  // before answering each request
  bool twice = false;                  // every answer sent twice
  bool changing = false;               // the name changes with every request
  bool garbage = false;                // a malformed datagram before each answer
  bool singleLines = false;            // the single-line datagrams after the identity
  int flood = 0;                       // extra distinct devices per request (MACs differ)
  std::string model = "OV-2000";
  int telnetPort = 23;
};

class DiscoveryResponder {
 public:
  explicit DiscoveryResponder(DiscoveryResponderOptions options);
  ~DiscoveryResponder();
  DiscoveryResponder(const DiscoveryResponder&) = delete;
  DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

  // Binds the sockets and starts answering; false with `error` when a
  // socket cannot be bound.
  bool Start(std::string* error);
  void Stop();
  int RequestsSeen() const { return requests_.load(); }

 private:
  void Serve();
  void Answer(std::uint32_t requesterAddress, int round);

  DiscoveryResponderOptions options_;
  std::vector<int> interfaceSockets_;
  int broadcastSocket_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<int> requests_{0};
};

}  // namespace lintrova::sim
