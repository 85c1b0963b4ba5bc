// The log line of one chunk, in every form the log can take: the single form
// ("CMD >> " / "RES >> " decorations, or bare data with the data-only option
// or the maker flag) and the both-forms line (text and hexadecimal, joined
// and written at once). The same texts serve the log file and the console
// front end, which prints the traffic as the log would read.
#pragma once

#include <string>
#include <string_view>

#include "traffic/traffic_record.h"

namespace lintrova {

// The process-wide logging state that the Log to File dialog and the scripts
// set. `content`: 0 commands, 1 responses, 2 both.
struct LogOptions {
  bool on = false;
  int content = 0;
  bool bothForms = false;  // "Log both data formats" (maker mode)
  bool dataOnly = false;   // no effect on the both-forms lines
};

// True when logging is on and its content includes `side`.
bool LogsSide(const LogOptions& options, Side side);

struct LogLineParts {
  Side side = Side::Command;
  std::string_view timeStamp;  // empty when none
  std::string_view text;       // the rendered text
  std::string_view hex;        // the hexadecimal groups
  bool typedLine = false;      // a committed typed line: bare forms get no leading "\r\n"
};

std::string FormatLogLine(const LogOptions& options, bool makerFlag, const LogLineParts& parts);

}  // namespace lintrova
