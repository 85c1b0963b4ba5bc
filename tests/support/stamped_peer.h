// A device on loopback that notes when each byte arrived, measured at the
// device: the kernel's receive stamp of each read (SO_TIMESTAMPNS), on a
// reader thread that asks for real-time priority, so that busy processes
// beside the test neither delay the reads nor merge two commands into one.
// It may greet first; it never answers commands.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lintrova::testing {

class StampedPeer {
 public:
  using Clock = std::chrono::system_clock;  // SO_TIMESTAMPNS counts in wall-clock time
  struct Arrival {
    Clock::time_point at;
    std::string bytes;
  };

  explicit StampedPeer(std::string greeting = {}) : greeting_(std::move(greeting)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~StampedPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (client_ >= 0) ::close(client_);
    if (listener_ >= 0) ::close(listener_);
  }
  StampedPeer(const StampedPeer&) = delete;
  StampedPeer& operator=(const StampedPeer&) = delete;

  int Port() const { return port_; }
  bool RealTime() const { return realTime_; }
  // When the connection was accepted, just before the greeting (if any).
  Clock::time_point AcceptedAt() const {
    std::lock_guard lock(mutex_);
    return acceptedAt_;
  }
  std::vector<Arrival> Arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }
  // The commands (text up to each CR) with the stamp of the read that
  // brought their last byte.
  std::vector<Arrival> Commands() const {
    std::vector<Arrival> commands;
    std::string pending;
    for (const Arrival& a : Arrivals()) {
      for (const char c : a.bytes) {
        if (c != '\r') {
          pending += c;
          continue;
        }
        commands.push_back({a.at, pending});
        pending.clear();
      }
    }
    return commands;
  }

 private:
  void Serve() {
    sched_param priority{};
    priority.sched_priority = 10;
    realTime_ = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &priority) == 0;
    pollfd p{listener_, POLLIN, 0};
    while (!stop_ && ::poll(&p, 1, 20) <= 0) {
    }
    if (stop_) return;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client_ < 0) return;
    const int on = 1;
    ::setsockopt(client_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    {
      std::lock_guard lock(mutex_);
      acceptedAt_ = Clock::now();
    }
    if (!greeting_.empty() && ::send(client_, greeting_.data(), greeting_.size(), MSG_NOSIGNAL) < 0) return;
    char buffer[4096];
    alignas(cmsghdr) char control[256];
    while (!stop_) {
      pollfd c{client_, POLLIN, 0};
      if (::poll(&c, 1, 20) <= 0) continue;
      iovec io{buffer, sizeof buffer};
      msghdr message{};
      message.msg_iov = &io;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      const ssize_t got = ::recvmsg(client_, &message, 0);
      if (got <= 0) return;
      Clock::time_point at = Clock::now();
      for (cmsghdr* h = CMSG_FIRSTHDR(&message); h != nullptr; h = CMSG_NXTHDR(&message, h)) {
        if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_TIMESTAMPNS) {
          timespec stamp{};
          std::memcpy(&stamp, CMSG_DATA(h), sizeof stamp);
          at = Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(stamp.tv_sec) +
                                                                             std::chrono::nanoseconds(stamp.tv_nsec)));
        }
      }
      std::lock_guard lock(mutex_);
      arrivals_.push_back({at, std::string(buffer, static_cast<size_t>(got))});
    }
  }

  std::string greeting_;
  int listener_ = -1;
  int client_ = -1;  // the reader thread's
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> realTime_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  Clock::time_point acceptedAt_{};  // guarded by mutex_
  std::vector<Arrival> arrivals_;   // guarded by mutex_
};

}  // namespace lintrova::testing
