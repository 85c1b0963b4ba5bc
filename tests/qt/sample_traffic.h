// A short exchange with a projector, written to the panes the way the
// document writes it (time stamps in black, commands red, responses blue),
// for the screenshots and the benchmark.
#pragma once

#include <cstdio>
#include <string>

#include "traffic/pane_output.h"

namespace lintrova::testing {

inline std::string HexGroups(const std::string& bytes) {
  std::string out;
  char group[5];
  for (unsigned char b : bytes) {
    std::snprintf(group, sizeof group, "[%02X]", b);
    out += group;
  }
  return out;
}

// `splitType` 0 Vertical, 1 Horizontal, 2 No Split, 3 4 Views; `hex` the
// hexadecimal view type of the text panes.
inline void FeedSampleTraffic(PaneOutput& panes, int splitType, bool hex, int rounds = 6) {
  constexpr int kBlack = 0, kRed = 255, kBlue = 16711680;
  const char* commands[] = {"PWR ON\r", "INPUT 3\r", "VOL?\r", "MUTE OFF\r", "LAMP?\r", "STATUS?\r"};
  const char* responses[] = {"PWR=ON\r\n",   "INPUT=3\r\n",     "VOL=042\r\n",
                             "MUTE=OFF\r\n", "LAMP=01234H\r\n", "STATUS=OK\r\n"};
  const int commandPane = 0;
  const int responsePane = splitType == 2 ? 0 : splitType == 1 ? 2 : 1;
  for (int i = 0; i < rounds; ++i) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "\r\n10:42:%02d:%03d  ", 10 + i, 120 + 37 * i);
    const std::string command = commands[i % 6];
    const std::string response = responses[i % 6];
    panes.InsertText(commandPane, stamp, kBlack);
    panes.InsertText(commandPane, hex ? HexGroups(command) : command, kRed);
    if (splitType == 3) panes.InsertText(2, HexGroups(command) + "\r\n", kRed);
    panes.InsertText(responsePane, stamp, kBlack);
    panes.InsertText(responsePane, hex ? HexGroups(response) : response, kBlue);
    if (splitType == 0 || splitType == 1) panes.InsertText(splitType == 0 ? 2 : 1, response, kBlue);
    if (splitType == 3) panes.InsertText(3, HexGroups(response) + "\r\n", kBlue);
  }
}

}  // namespace lintrova::testing
