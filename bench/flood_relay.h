// The device's door for the flood benchmarks: a relay on loopback between a
// receiver (the window or lintrova-cli) and ovalis-sim. It passes everything
// through and notes what the user cares about:
//   * when the flood starts: the receiver's first bytes ("**q" after the
//     login) go through and the simulator floods right after them;
//   * when the simulator has sent its last byte (it closes the session);
//   * when each byte the receiver sends after `KeepFromNowOn()` arrives (the
//     typed keys). Those bytes stop here, so no answer of the device mixes
//     into the flood.
// Two threads with blocking sockets, one per direction, so a receiver that
// does not read never delays the typed keys.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace lintrova::bench {

using Clock = std::chrono::steady_clock;

class FloodRelay {
 public:
  explicit FloodRelay(int simPort) : simPort_(simPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    up_ = std::thread([this] { Serve(); });
  }
  ~FloodRelay() {
    stop_ = true;
    for (int fd : {listener_, client_.load(), sim_.load()})
      if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    if (up_.joinable()) up_.join();
    if (down_.joinable()) down_.join();
    for (int fd : {listener_, client_.load(), sim_.load()})
      if (fd >= 0) ::close(fd);
  }
  FloodRelay(const FloodRelay&) = delete;
  FloodRelay& operator=(const FloodRelay&) = delete;

  int Port() const { return port_; }
  // From now on the receiver's bytes are typed keys: noted, not passed on.
  void KeepFromNowOn() { keep_ = true; }
  bool FloodStarted() const { return floodStarted_; }
  Clock::time_point FloodStart() const { return floodStart_; }
  bool SimClosed() const { return simClosed_; }
  Clock::time_point SimClosedAt() const { return simClosedAt_; }
  size_t BytesToReceiver() const { return bytesDown_; }
  std::vector<Clock::time_point> KeyArrivals() const {
    std::lock_guard lock(mutex_);
    return keys_;
  }

 private:
  static sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  // Accepts the receiver (bounded wait), connects to the simulator, then
  // carries the receiver's bytes while another thread carries the flood.
  void Serve() {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 60000) != 1) return;
    client_ = ::accept(listener_, nullptr, nullptr);
    if (client_ < 0) return;
    const int sim = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(simPort_);
    if (::connect(sim, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(sim);
      ::shutdown(client_, SHUT_RDWR);
      return;
    }
    sim_ = sim;
    down_ = std::thread([this] { CarryFlood(); });
    char buffer[4096];
    while (!stop_) {
      const ssize_t got = ::read(client_, buffer, sizeof buffer);
      if (got <= 0) break;
      const auto now = Clock::now();
      if (keep_) {
        std::lock_guard lock(mutex_);
        keys_.insert(keys_.end(), static_cast<size_t>(got), now);
        continue;
      }
      if (!floodStarted_) {
        floodStart_ = now;
        floodStarted_ = true;
      }
      if (!WriteAll(sim_, buffer, static_cast<size_t>(got))) break;
    }
  }

  void CarryFlood() {
    std::vector<char> buffer(64 * 1024);
    while (!stop_) {
      const ssize_t got = ::read(sim_, buffer.data(), buffer.size());
      if (got <= 0) break;
      if (!WriteAll(client_, buffer.data(), static_cast<size_t>(got))) break;
      bytesDown_ += static_cast<size_t>(got);
    }
    simClosedAt_ = Clock::now();
    simClosed_ = true;
    ::shutdown(client_, SHUT_WR);
  }

  static bool WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
      const ssize_t put = ::send(fd, data, length, MSG_NOSIGNAL);
      if (put <= 0) return false;
      data += put;
      length -= static_cast<size_t>(put);
    }
    return true;
  }

  const int simPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> client_{-1}, sim_{-1};
  std::atomic<bool> stop_{false}, keep_{false}, floodStarted_{false}, simClosed_{false};
  std::atomic<size_t> bytesDown_{0};
  Clock::time_point floodStart_{}, simClosedAt_{};  // written before the flag that says so
  mutable std::mutex mutex_;
  std::vector<Clock::time_point> keys_;  // guarded by mutex_
  std::thread up_, down_;
};

}  // namespace lintrova::bench
