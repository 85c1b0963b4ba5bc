#include "connections/host_resolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace lintrova {
namespace {

// Shared by the caller and the look-up thread, which may outlive the call.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;               // guarded by mutex
  std::optional<HostAddress> address;  // guarded by mutex
};

// IPv4 first, as the program always connected; an IPv6 address only for a
// name that has no IPv4 address.
std::optional<HostAddress> LookUp(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || !result) return std::nullopt;
  std::optional<HostAddress> v4, v6;
  for (const addrinfo* a = result; a; a = a->ai_next) {
    if (a->ai_family == AF_INET && !v4) {
      v4 = HostAddress{AF_INET, reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, {}};
    } else if (a->ai_family == AF_INET6 && !v6) {
      v6 = HostAddress{};
      v6->family = AF_INET6;
      v6->v6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
    }
  }
  ::freeaddrinfo(result);
  return v4 ? v4 : v6;
}

}  // namespace

bool IsReservedInvalidName(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  while (!lower.empty() && lower.back() == '.') lower.pop_back();
  return lower == "invalid" || lower.ends_with(".invalid");
}

std::optional<HostAddress> ResolveHostName(const std::string& name, std::chrono::milliseconds limit) {
  if (name.empty() || IsReservedInvalidName(name)) return std::nullopt;
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, name] {
    auto address = LookUp(name);
    std::lock_guard lock(lookup->mutex);
    lookup->address = address;
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock lock(lookup->mutex);
  if (!lookup->done.wait_for(lock, limit, [&] { return lookup->finished; })) return std::nullopt;
  return lookup->address;
}

}  // namespace lintrova
