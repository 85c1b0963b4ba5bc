// The device on a pseudo-terminal: ovalis-sim opens a pair, prints the
// device path for the user (or a test) to open like a serial port, and
// answers the device command set on it. The simulator keeps its own handle
// on the device side open, so the pair lives on while no client has it open
// and poll() never reports a hang-up in a loop.
#pragma once

#include <memory>
#include <string>

#include "sim/command_recorder.h"
#include "sim/command_reader.h"
#include "sim/device_model.h"
#include "sim/event_log.h"
#include "sim/event_loop.h"
#include "sim/fault_injection.h"
#include "sim/peer.h"

namespace lintrova::sim {

class PtyDevice {
 public:
  PtyDevice(EventLoop& loop, const EventLog& log);
  ~PtyDevice();

  // Empty on success, else the reason.
  std::string Open();
  const std::string& Path() const { return path_; }
  // Every command line goes here as well.
  void SetRecorder(CommandRecorder* recorder) { recorder_ = recorder; }

 private:
  void OnLine(const std::string& line);

  EventLoop& loop_;
  const EventLog& log_;
  std::unique_ptr<Peer> peer_;  // the controlling side
  int deviceSide_ = -1;
  std::string path_;
  DeviceModel device_;
  CommandReader reader_;
  CommandRecorder* recorder_ = nullptr;
};

}  // namespace lintrova::sim
