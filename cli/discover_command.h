// `lintrova-cli --discover [--subnet ADDRESS]... [--json]`: one discovery run
// through the discovery control (loaded as the program loads it), printed as
// a table or as a JSON array for scripts.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile_store.h"

namespace lintrova {

struct DiscoverOptions {
  std::vector<std::string> subnets;
  bool json = false;
};

// Runs it; 0 also when no device answered, 1 when the control cannot be
// loaded or its result cannot be read.
int RunDiscover(const DiscoverOptions& options, const ProfileStore& profile, std::ostream& out, std::ostream& err);

// One discovery run's result text (the control's XML device list); false,
// with the reason on `err`, when the control cannot be loaded or could not
// listen.
bool DiscoverResultText(const DiscoverOptions& options, const ProfileStore& profile, std::string& text,
                        std::ostream& err);

// The devices of a result text as a table or as JSON (empty text: none).
bool FormatDevices(const std::string& resultText, bool json, std::ostream& out);

}  // namespace lintrova
