// The interface's six Rarura ports: each is one serial port of the
// interface, watched over its own TCP port. Ports 1+2, 3+4 and 5+6 are
// wired as pairs: the first of a pair carries a controller's commands, the
// second the device's answers, so Lintrova's two-port monitor shows a
// conversation. A conversation step happens every interval (cycling through
// a fixed list of commands) and whenever a client sends a line to either
// port of a pair. Each pair has a device of its own.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "sim/command_reader.h"
#include "sim/device_model.h"
#include "sim/event_log.h"
#include "sim/event_loop.h"
#include "sim/listener.h"
#include "sim/options.h"
#include "sim/peer.h"

namespace lintrova::sim {

class RaruraPorts {
 public:
  static constexpr int kPorts = 6;

  RaruraPorts(EventLoop& loop, const SimOptions& options, const EventLog& log);
  ~RaruraPorts();

  std::string Open();
  int Port(int index) const { return ports_[index].listener->Port(); }

  void ResetAll();

 private:
  struct Client {
    std::unique_ptr<Peer> peer;
    CommandReader reader;
  };
  struct PortState {
    std::unique_ptr<Listener> listener;
    std::map<int, std::unique_ptr<Client>> clients;
  };
  struct Pair {
    DeviceModel device;
    std::size_t nextCommand = 0;
  };

  void OnAccept(int index, int fd, const std::string& peer);
  void OnLine(int index, int clientId, const std::string& line);
  void Converse(int pairIndex, const std::string& command, int fromClient);
  void Tick();
  void SendTo(int index, std::string_view bytes, int exceptClient);
  bool PairWatched(int pairIndex) const;

  EventLoop& loop_;
  const SimOptions& options_;
  const EventLog& log_;
  std::array<PortState, kPorts> ports_;
  std::array<Pair, kPorts / 2> pairs_;
  int nextClient_ = 1;
  int tickTimer_ = 0;
};

}  // namespace lintrova::sim
