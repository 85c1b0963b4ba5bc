// Answering discovery requests for the simulated interfaces.
#include "sim/discovery_responder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "discovery/discovery_datagram.h"

namespace lintrova::sim {

namespace {

// Takes the address in host order and returns the descriptor, or -1 with `error` set and the
// socket closed.
int BoundSocket(std::uint32_t hostOrderAddress, std::uint16_t port, bool reuse, std::string* error) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  int on = 1;
  // Only the shared broadcast socket asks for SO_REUSEADDR.
  if (reuse) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = htonl(hostOrderAddress);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    in_addr shown{};
    shown.s_addr = htonl(hostOrderAddress);
    *error = std::string("cannot bind ") + inet_ntoa(shown) + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

bool IsRequest(const char* data, ssize_t size) {
  auto request = discovery::RequestDatagram();
  // Only a datagram equal in length and bytes to the request counts; anything else is ignored.
  return size == static_cast<ssize_t>(request.size()) && std::memcmp(data, request.data(), request.size()) == 0;
}

}  // namespace

DiscoveryResponder::DiscoveryResponder(DiscoveryResponderOptions options) : options_(std::move(options)) {}

DiscoveryResponder::~DiscoveryResponder() { Stop(); }

bool DiscoveryResponder::Start(std::string* error) {
  // firstHost 251 with 5 interfaces reaches 256 and is refused; 250 with 5 ends at 127.0.0.254.
  if (options_.interfaces < 1 || options_.firstHost < 1 || options_.firstHost + options_.interfaces > 255) {
    *error = "the simulated interfaces must lie within 127.0.0.1 - 127.0.0.254";
    return false;
  }
  for (int i = 0; i < options_.interfaces; ++i) {
    // 0x7F000000 ORed with the host number is 127.0.0.host; with firstHost 2, i = 1 binds
    // 127.0.0.3.
    int fd = BoundSocket(0x7F000000u | static_cast<std::uint32_t>(options_.firstHost + i), options_.devicePort, false,
                         error);
    if (fd < 0) {
      // No thread runs yet, so Stop only closes the sockets bound so far.
      Stop();
      return false;
    }
    interfaceSockets_.push_back(fd);
  }
  broadcastSocket_ = BoundSocket(0x7FFFFFFFu, options_.devicePort, true, error);
  if (broadcastSocket_ < 0 || pipe2(wakePipe_, O_CLOEXEC) != 0) {
    Stop();
    return false;
  }
  // Started last, once every descriptor exists, because Serve reads them without locking.
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void DiscoveryResponder::Stop() {
  if (thread_.joinable()) {
    char byte = 0;
    // One byte in the wake pipe ends Serve's poll; the join comes before any close, so Serve never
    // polls a closed descriptor.
    [[maybe_unused]] auto written = ::write(wakePipe_[1], &byte, 1);
    thread_.join();
  }
  for (int fd : interfaceSockets_) ::close(fd);
  interfaceSockets_.clear();
  // Each descriptor is reset to -1, so a second Stop, as from the destructor, closes nothing
  // twice.
  for (int* fd : {&broadcastSocket_, &wakePipe_[0], &wakePipe_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void DiscoveryResponder::Serve() {
  std::vector<pollfd> waits;
  waits.push_back({wakePipe_[0], POLLIN, 0});
  waits.push_back({broadcastSocket_, POLLIN, 0});
  for (int fd : interfaceSockets_) waits.push_back({fd, POLLIN, 0});
  // Counts answered requests across all sockets; only the changing names use it.
  int round = 0;
  while (true) {
    if (poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Any event on the wake pipe, even an error, ends the thread.
    if (waits[0].revents) return;
    for (std::size_t i = 1; i < waits.size(); ++i) {
      if (!(waits[i].revents & POLLIN)) continue;
      char buffer[64];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      ssize_t size = recvfrom(waits[i].fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (size < 0 || !IsRequest(buffer, size)) continue;
      ++requests_;
      // The sleep runs on the serving thread, so it also delays later requests and a Stop.
      if (options_.delay.count() > 0) std::this_thread::sleep_for(options_.delay);
      Answer(from.sin_addr.s_addr, round++);
    }
  }
}

void DiscoveryResponder::Answer(std::uint32_t requesterAddress, int round) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  // Answers go to the fixed answer port, not to the requester's source port; the address is
  // already in network order.
  target.sin_port = htons(options_.answerPort);
  target.sin_addr.s_addr = requesterAddress;
  auto send = [&](int fd, const std::string& bytes) {
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
  };
  for (std::size_t i = 0; i < interfaceSockets_.size(); ++i) {
    int fd = interfaceSockets_[i];
    int host = options_.firstHost + static_cast<int>(i);
    std::string name = "Ovalis-" + std::to_string(host);
    if (options_.changing) name += "-" + std::to_string(round);
    std::string port = std::to_string(options_.telnetPort);
    // The low address bytes follow the host number: host 2 gives 00 00 02.
    std::array<std::uint8_t, 3> low = {0x00, static_cast<std::uint8_t>(host >> 8), static_cast<std::uint8_t>(host)};
    std::string identity = discovery::BuildIdentityAnswer("60-1234-01", "1.04", name, low, false, port, options_.model);
    for (int copy = 0; copy < (options_.twice ? 2 : 1); ++copy) {
      // The five-byte garbage datagram precedes each copy of the answer.
      if (options_.garbage) send(fd, std::string("60-\x02\x4F", 5));
      send(fd, identity);
      if (options_.singleLines) {
        send(fd, "\r\n");
        send(fd, port + "\r\n");
        send(fd, options_.model + "\r\n");
      }
    }
    for (int extra = 0; extra < options_.flood; ++extra) {
      // A first byte of 0x80 keeps flood devices apart from the regular ones, which start at 0x00;
      // extra 1 gives 80 00 01. The flood is sent once, even when twice is set.
      std::array<std::uint8_t, 3> floodLow = {static_cast<std::uint8_t>(0x80 | (extra >> 16)),
                                              static_cast<std::uint8_t>(extra >> 8), static_cast<std::uint8_t>(extra)};
      send(fd, discovery::BuildIdentityAnswer("60-1234-01", "1.04", name, floodLow, false, port, options_.model));
    }
  }
}

}  // namespace lintrova::sim
