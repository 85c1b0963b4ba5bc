/*
 * Polls the modem-line state of an open serial port on a QTimer and shows it in a status pane.
 * Follow starts the follower and the timer when the port opens, and stops the timer and empties
 * the pane when it closes. Read passes each read's error and line bits to ModemLineFollower, whose
 * step gives the pane text, a message for say_ and whether to keep reading.
 */
#include "app/qt/modem_line_status.h"

#include "app/qt/status_panes.h"

namespace lintrova {

ModemLineStatus::ModemLineStatus(StatusPanes& panes, std::function<void(const std::string&)> say, Port port,
                                 QObject* parent)
    : QObject(parent), panes_(panes), say_(std::move(say)), port_(std::move(port)) {
  timer_.setInterval(kReadIntervalMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Read(); });
}

void ModemLineStatus::Follow() {
  const bool open = port_.open();
  if (open == following_) return;
  following_ = open;
  if (!open) {
    timer_.stop();
    panes_.SetText(StatusPanes::kModemLines, {});
    return;
  }
  follower_.Start(port_.name());
  timer_.start();
  Read();
}

void ModemLineStatus::Read() {
  if (!port_.open()) {
    Follow();
    return;
  }
  int lines = 0;
  const serial::Error error = port_.read(&lines);
  const ModemLineFollower::Step step = follower_.Take(error, lines);
  if (!step.lines.empty()) panes_.SetText(StatusPanes::kModemLines, QString::fromStdString(step.lines));
  if (!step.refusal.empty()) say_(step.refusal);
  if (!step.keepReading) timer_.stop();
}

}  // namespace lintrova
