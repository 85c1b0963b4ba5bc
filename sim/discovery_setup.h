// The discovery answers that the simulator's options ask for, started: one
// place for the simulator of one interface and that of many, so both honour
// every discovery option.
#pragma once

#include <memory>
#include <string>

#include "sim/discovery_responder.h"
#include "sim/options.h"

namespace lintrova::sim {

struct StartedDiscovery {
  std::unique_ptr<DiscoveryResponder> responder;  // none when no discovery was asked for
  std::string announcement;                       // "discovery answering on ... port N"
  std::string error;                              // a socket could not be bound
};

// `telnetPort` is the port the answers give for the interfaces' sessions.
StartedDiscovery StartDiscovery(const SimOptions& options, int telnetPort);

}  // namespace lintrova::sim
