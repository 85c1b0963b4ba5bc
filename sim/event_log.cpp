/*
 * Line writes one prefixed line to standard error unless quiet; %.*s needs no terminating null.
 */
#include "sim/event_log.h"

#include <cstdio>

namespace lintrova::sim {

void EventLog::Line(std::string_view text) const {
  if (quiet_) return;
  std::fprintf(stderr, "ovalis-sim: %.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace lintrova::sim
