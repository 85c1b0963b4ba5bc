/*
 * StartDiscovery copies the simulator's discovery options into DiscoveryResponderOptions, starts a
 * responder and returns it with a one-line announcement. With no interfaces asked for, it returns
 * an empty result, and when binding fails, an error and no responder.
 */
#include "sim/discovery_setup.h"

#include <chrono>
#include <cstdint>

namespace lintrova::sim {

StartedDiscovery StartDiscovery(const SimOptions& options, int telnetPort) {
  StartedDiscovery started;
  if (options.discoveryInterfaces <= 0) return started;
  DiscoveryResponderOptions answers;
  answers.interfaces = options.discoveryInterfaces;
  answers.firstHost = options.discoveryFirstHost;
  answers.devicePort = static_cast<std::uint16_t>(options.discoveryPort);
  answers.answerPort = static_cast<std::uint16_t>(options.discoveryAnswerPort);
  answers.delay = std::chrono::milliseconds(options.discoveryDelayMs);
  answers.flood = options.discoveryFlood;
  answers.twice = options.discoveryTwice;
  answers.changing = options.discoveryChanging;
  answers.garbage = options.discoveryGarbage;
  answers.singleLines = options.discoverySingleLines;
  answers.telnetPort = telnetPort;
  auto responder = std::make_unique<DiscoveryResponder>(answers);
  // On failure the local responder is destroyed here; its destructor closes any sockets it had
  // bound.
  if (!responder->Start(&started.error)) return started;
  started.responder = std::move(responder);
  started.announcement = "discovery answering on 127.0.0." + std::to_string(answers.firstHost) + " to 127.0.0." +
                         std::to_string(answers.firstHost + answers.interfaces - 1) + " port " +
                         std::to_string(answers.devicePort);
  return started;
}

}  // namespace lintrova::sim
