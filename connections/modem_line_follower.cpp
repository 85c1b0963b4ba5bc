/*
 * Turns each modem-line reading into status-bar text, and reports the text only when it changes.
 * The first driver error gives one refusal and stops further readings until Start resets the port
 * name, the last text and the refusal.
 */
#include "connections/modem_line_follower.h"

#include <sys/ioctl.h>

namespace lintrova {

std::string ModemLineText(int lines) {
  auto level = [lines](int bit) { return (lines & bit) != 0 ? "on" : "off"; };
  return std::string("CTS ") + level(TIOCM_CTS) + "  DSR " + level(TIOCM_DSR) + "  DCD " + level(TIOCM_CD) + "  RI " +
         level(TIOCM_RI);
}

void ModemLineFollower::Start(const std::string& portName) {
  portName_ = portName;
  shown_.clear();
  refused_ = false;
}

ModemLineFollower::Step ModemLineFollower::Take(serial::Error error, int lines) {
  Step step;
  if (refused_) {
    step.keepReading = false;
    return step;
  }
  if (error != serial::kSuccess) {
    refused_ = true;
    step.keepReading = false;
    step.refusal =
        "The modem lines of " + portName_ + " cannot be shown: its driver refuses (" + serial::ErrorText(error) + ")";
    return step;
  }
  const std::string text = ModemLineText(lines);
  // Repeated identical readings leave step.lines empty, so the bar is redrawn only on a change.
  if (text != shown_) step.lines = shown_ = text;
  return step;
}

}  // namespace lintrova
