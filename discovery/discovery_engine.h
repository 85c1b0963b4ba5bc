// One discovery run: broadcast the request to every local subnet and to the
// added subnet addresses, collect the answers, merge them into the device
// list, and sweep again while answers still bring news.
//
// The run is synchronous for its caller but bounded: at most kMaxSweeps
// sweeps and kMaxRunTime, and it ends at once when the cancel flag is set
// (what was found is kept). Failures reach the user through the error sink
// with the caption that names the failed step.
//
// Where the requests go is replaceable: LINTROVA_DISCOVERY_BROADCAST (a
// comma-separated address list) replaces the machine's interfaces, so that
// tests and demonstrations stay on loopback (127.255.255.255).
// LINTROVA_DISCOVERY_ANSWER_PORT and LINTROVA_DISCOVERY_DEVICE_PORT replace
// the two protocol ports, so that runs in parallel do not meet.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discovery/device_list.h"

namespace lintrova::discovery {

inline constexpr int kMaxSweeps = 10;
inline constexpr std::chrono::seconds kMaxRunTime{30};

using ErrorSink = std::function<void(const std::string& caption, const std::string& text)>;

struct DiscoveryOptions {
  // Replaces the interface enumeration when set.
  std::optional<std::vector<std::string>> broadcastAddresses;
  std::vector<std::string> extraSubnets;
  std::uint16_t answerPort = kAnswerPort;
  std::uint16_t devicePort = kDevicePort;
  std::chrono::milliseconds pauseAfterSend{500};
  std::chrono::milliseconds quietWait{5};
  int maxSweeps = kMaxSweeps;
  std::chrono::milliseconds maxRunTime = kMaxRunTime;
  const std::atomic<bool>* cancel = nullptr;

  // Defaults with the environment's replacements applied.
  static DiscoveryOptions FromEnvironment();
};

struct RunSummary {
  bool ran = false;  // false: the listening socket could not be set up
  // Why the run could not listen ("caption: reason"); empty when it ran.
  std::string failure;
  int sweeps = 0;
  int datagrams = 0;
  bool sweepLimitHit = false;
  bool timeLimitHit = false;
  bool listFull = false;
  bool cancelled = false;
  // A sentence for the user when a bound ended the run; empty otherwise.
  std::string BoundNote() const;
};

// The directed broadcast address of every IPv4 interface that is neither
// loopback nor point-to-point, duplicates dropped (at most 10 interfaces).
std::vector<std::string> LocalBroadcastAddresses(const ErrorSink& errors);

RunSummary RunDiscovery(DeviceList& list, const DiscoveryOptions& options, const ErrorSink& errors);

}  // namespace lintrova::discovery
