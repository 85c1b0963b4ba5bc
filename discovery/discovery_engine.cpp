// The discovery run over UDP sockets.
#include "discovery/discovery_engine.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace lintrova::discovery {

namespace {

using Clock = std::chrono::steady_clock;

// Owns one IPv4 UDP descriptor, opened close-on-exec and closed on destruction. Copying is
// deleted, so two objects never close the same descriptor. When Valid is false, errno from the
// failed socket call is still current for the caller to report.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Fd() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string SystemText(int error) { return std::strerror(error); }

// Takes the address in network byte order; if formatting fails, the zeroed buffer yields an empty
// string.
std::string Dotted(in_addr_t networkOrder) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr address{};
  address.s_addr = networkOrder;
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

// Unset or empty gives the fallback. strtol reads leading digits, so "1300x" gives 1300, while
// "abc" (read as 0) or anything outside 1..65535 also gives the fallback.
std::uint16_t PortFromEnvironment(const char* name, std::uint16_t fallback) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  long port = std::strtol(value, nullptr, 10);
  return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : fallback;
}

// Waits, in short slices so that Cancel ends the wait at once.
void PauseUnlessCancelled(std::chrono::milliseconds pause, const std::atomic<bool>* cancel) {
  auto until = Clock::now() + pause;
  while (Clock::now() < until) {
    if (cancel && cancel->load()) return;
    // Each slice sleeps at most 10 ms, so a cancel is noticed within about that time; with a null
    // cancel the whole pause is simply slept.
    std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(10), until - Clock::now()));
  }
}

bool Cancelled(const DiscoveryOptions& options) { return options.cancel && options.cancel->load(); }

void SendTo(int fd, const std::string& address, std::uint16_t port) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  // An unparsable text addresses the limited broadcast, as the dotted-quad
  // parser has always answered for it.
  if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) target.sin_addr.s_addr = INADDR_BROADCAST;
  auto request = RequestDatagram();
  ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
}

// Opens a fresh sending socket per sweep. Destinations come from the options when given, otherwise
// from the local interfaces. Broadcast destinations pause after each send and extra subnets before
// each, and a cancel stops the sweep between sends.
void Sweep(const DiscoveryOptions& options, const ErrorSink& errors) {
  Socket sender;
  if (!sender.Valid()) {
    errors("Error creating asking socket", SystemText(errno));
    return;
  }
  std::vector<std::string> destinations =
      options.broadcastAddresses ? *options.broadcastAddresses : LocalBroadcastAddresses(errors);
  int on = 1;
  // Without SO_BROADCAST, the kernel refuses sends to a broadcast address.
  if (setsockopt(sender.Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    errors("Error setting socket for broadcasting out", SystemText(errno));
    return;
  }
  for (const auto& address : destinations) {
    if (Cancelled(options)) return;
    SendTo(sender.Fd(), address, options.devicePort);
    PauseUnlessCancelled(options.pauseAfterSend, options.cancel);
  }
  for (const auto& address : options.extraSubnets) {
    if (Cancelled(options)) return;
    PauseUnlessCancelled(options.pauseAfterSend, options.cancel);
    SendTo(sender.Fd(), address, options.devicePort);
  }
}

}  // namespace

// A set broadcast list replaces interface lookup even when it is empty, so a value of "," sends no
// broadcasts at all; unusable port values fall back to the protocol defaults.
DiscoveryOptions DiscoveryOptions::FromEnvironment() {
  DiscoveryOptions options;
  if (const char* list = std::getenv("LINTROVA_DISCOVERY_BROADCAST"); list && *list) {
    std::vector<std::string> addresses;
    for (auto& item : SplitCommaList(list)) {
      if (!item.empty()) addresses.push_back(item);
    }
    options.broadcastAddresses = addresses;
  }
  options.answerPort = PortFromEnvironment("LINTROVA_DISCOVERY_ANSWER_PORT", kAnswerPort);
  options.devicePort = PortFromEnvironment("LINTROVA_DISCOVERY_DEVICE_PORT", kDevicePort);
  return options;
}

// Reports only the first bound that applies, checked in the order full list, sweep limit, time
// limit, cancel; an empty text means none of them ended the run.
std::string RunSummary::BoundNote() const {
  if (listFull) return "Discovery stopped adding interfaces at " + std::to_string(kMaxDevices) + " devices.";
  if (sweepLimitHit) return "Discovery ended after " + std::to_string(sweeps) + " sweeps while answers kept changing.";
  if (timeLimitHit) return "Discovery ended after its time limit while answers kept changing.";
  if (cancelled) return "Discovery was cancelled; the interfaces found so far are kept.";
  return {};
}

std::vector<std::string> LocalBroadcastAddresses(const ErrorSink& errors) {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    errors("Error creating asking socket", SystemText(errno));
    return addresses;
  }
  int interfaces = 0;
  for (ifaddrs* entry = list; entry && interfaces < 10; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask) continue;
    ++interfaces;
    if (entry->ifa_flags & (IFF_LOOPBACK | IFF_POINTOPOINT)) continue;
    in_addr_t address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
    in_addr_t mask = reinterpret_cast<sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr;
    std::string broadcast = Dotted((address & mask) | ~mask);
    if (std::find(addresses.begin(), addresses.end(), broadcast) == addresses.end()) addresses.push_back(broadcast);
  }
  freeifaddrs(list);
  return addresses;
}

// Sets up the listener first; any failure there returns with ran false and failure set. After each
// sweep the loop listens. A quiet period of quietWait ends the run unless the list changed since
// the last sweep; in that case another sweep goes out, bounded by maxSweeps and maxRunTime.
RunSummary RunDiscovery(DeviceList& list, const DiscoveryOptions& options, const ErrorSink& errors) {
  RunSummary summary;
  // A failure to listen ends the run before it began: the caller learns it
  // from the summary as well as from the sink.
  auto refuse = [&](const std::string& caption, const std::string& text) {
    summary.failure = caption + ": " + text;
    errors(caption, text);
    return summary;
  };
  Socket listener;
  if (!listener.Valid()) {
    return refuse("Error creating socket", SystemText(errno));
  }
  int on = 1;
  if (setsockopt(listener.Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    return refuse("Error setting socket for broadcast", SystemText(errno));
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(options.answerPort);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(listener.Fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    int error = errno;
    return refuse("Error binding socket -  " + std::to_string(error), SystemText(error));
  }
  // A larger receive buffer holds more queued answers; failing to set it is reported, but the run
  // goes on.
  int bufferSize = 0x80000;
  if (setsockopt(listener.Fd(), SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize) != 0) {
    errors("Lintrova", "Error setting the size of the receive buffer: " + SystemText(errno));
  }
  summary.ran = true;
  // Merge clears these flags as answers arrive.
  list.MarkAllUnconfirmed();
  const auto deadline = Clock::now() + options.maxRunTime;
  bool changed = false;
  Sweep(options, errors);
  summary.sweeps = 1;
  char buffer[kMaxAnswerBytes];
  // After a cancel the answers already queued are still read (without
  // waiting), so that what the devices said before the cancel is kept.
  int drainLeft = static_cast<int>(kMaxDevices);
  while (true) {
    if (Cancelled(options) && !summary.cancelled) summary.cancelled = true;
    // The post-decrement allows kMaxDevices further rounds after the cancel, each polling with a
    // zero timeout.
    if (summary.cancelled && drainLeft-- <= 0) break;
    if (!summary.cancelled && Clock::now() >= deadline) {  // also when answers never stop coming
      summary.timeLimitHit = true;
      break;
    }
    pollfd wait{listener.Fd(), POLLIN, 0};
    int ready = poll(&wait, 1, summary.cancelled ? 0 : static_cast<int>(options.quietWait.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      errors("Error checking socket for read", SystemText(errno));
      break;
    }
    if (ready == 0) {
      // A quiet window ends the run when nothing changed since the last sweep; after a cancel, an
      // empty queue ends the drain.
      if (!changed || summary.cancelled) break;
      if (summary.sweeps >= options.maxSweeps) {
        summary.sweepLimitHit = true;
        break;
      }
      if (Clock::now() >= deadline) {
        summary.timeLimitHit = true;
        break;
      }
      // changed is reset so that the next quiet window ends the run unless answers to this sweep
      // alter the list.
      changed = false;
      Sweep(options, errors);
      ++summary.sweeps;
      continue;
    }
    sockaddr_in source{};
    socklen_t sourceLength = sizeof source;
    // A datagram longer than the buffer arrives cut to kMaxAnswerBytes.
    ssize_t received =
        recvfrom(listener.Fd(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&source), &sourceLength);
    if (received < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      // A refused or reset connection ends the run at once, and this is the only exit that drops
      // the records that did not answer.
      if (errno == ECONNREFUSED || errno == ECONNRESET) {
        list.RemoveUnconfirmed();
        return summary;
      }
      errors("Error reading from socket", SystemText(errno));
      break;
    }
    ++summary.datagrams;
    bool full = false;
    // The record is keyed by the sender's address, not by anything inside the datagram.
    if (list.Merge(Dotted(source.sin_addr.s_addr), ParseAnswer(std::string_view(buffer, received)), &full)) {
      changed = true;
    }
    // Once set, listFull stays set for the rest of the run.
    summary.listFull = summary.listFull || full;
  }
  return summary;
}

}  // namespace lintrova::discovery
