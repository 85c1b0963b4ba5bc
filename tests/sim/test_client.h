// A plain TCP client on loopback for the simulator tests, with bounded reads.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

namespace lintrova::testing {

class TestClient {
 public:
  TestClient(const std::string& address, int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      connectError_ = errno;
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~TestClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool Connected() const { return fd_ >= 0; }
  int ConnectError() const { return connectError_; }

  void Send(std::string_view bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

  // Reads until `text` has arrived (returns everything read up to and
  // including it, keeping the rest), or the wait ends (returns what came).
  std::string ReadUntil(std::string_view text, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (const auto at = buffer_.find(text); at != std::string::npos) {
        std::string head = buffer_.substr(0, at + text.size());
        buffer_.erase(0, at + text.size());
        return head;
      }
      if (!ReadSome(deadline)) return std::exchange(buffer_, {});
    }
  }

  // Reads until `count` bytes have arrived or the wait ends.
  std::string ReadBytes(std::size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (buffer_.size() < count && ReadSome(deadline)) {
    }
    std::string head = buffer_.substr(0, std::min(count, buffer_.size()));
    buffer_.erase(0, head.size());
    return head;
  }

  // What arrives within `limit`, for checks that nothing comes.
  std::string ReadFor(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ReadSome(deadline)) {
    }
    return std::exchange(buffer_, {});
  }

  // The errno of the receive that ended the stream (0 for a normal end),
  // or -1 when the stream did not end within the wait.
  int WaitForEnd(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ReadSome(deadline)) {
    }
    return endError_;
  }

 private:
  bool ReadSome(std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0 || endError_ >= 0) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[65536];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(got));
      return true;
    }
    endError_ = got == 0 ? 0 : errno;
    return false;
  }

  int fd_ = -1;
  int connectError_ = 0;
  int endError_ = -1;
  std::string buffer_;
};

}  // namespace lintrova::testing
