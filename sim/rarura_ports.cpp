/*
 * Runs six TCP listeners whose clients watch three simulated serial pairs. A line from any client,
 * or a timer tick, drives one conversation step: the command is echoed to the pair's first port
 * and the pair's own device answers on its second. Clients are kept per port by id, and callbacks
 * look them up by id rather than holding references.
 */
#include "sim/rarura_ports.h"

#include <array>
#include <string_view>

namespace lintrova::sim {

namespace {

// What the simulated controller sends, in turn.
constexpr std::array<std::string_view, 8> kControllerCommands{
    "POWR1", "1*1!", "2*2!", "VOL=40", "MUTE1", "MUTE0", "ROUT?", "?",
};

}  // namespace

RaruraPorts::RaruraPorts(EventLoop& loop, const SimOptions& options, const EventLog& log)
    : loop_(loop), options_(options), log_(log) {
  for (int i = 0; i < kPorts; ++i) {
    ports_[i].listener = std::make_unique<Listener>(
        loop, options.address, [this, i](int fd, const std::string& peer) { OnAccept(i, fd, peer); });
  }
}

RaruraPorts::~RaruraPorts() { loop_.Cancel(tickTimer_); }

std::string RaruraPorts::Open() {
  for (int i = 0; i < kPorts; ++i) {
    // With base 2001 the ports are 2001 to 2006; with 0 each listener takes its own free port.
    const int port = options_.raruraBase == 0 ? 0 : options_.raruraBase + i;
    if (std::string error = ports_[i].listener->Open(port); !error.empty()) return error;
  }
  // An interval of 0 starts no timer, so traffic then only follows client lines.
  if (options_.raruraIntervalMs > 0)
    tickTimer_ = loop_.After(std::chrono::milliseconds(options_.raruraIntervalMs), [this] { Tick(); });
  return {};
}

void RaruraPorts::OnAccept(int index, int fd, const std::string& peer) {
  const int id = nextClient_++;
  auto client = std::make_unique<Client>();
  client->peer = std::make_unique<Peer>(
      loop_, fd,
      [this, index, id](std::string_view bytes) {
        auto it = ports_[index].clients.find(id);
        if (it == ports_[index].clients.end()) return;
        // One read may hold several lines, or part of one kept by the reader.
        for (const std::string& line : it->second->reader.Feed(bytes)) OnLine(index, id, line);
      },
      [this, index, id] {
        ports_[index].clients.erase(id);
        log_.Line("rarura port " + std::to_string(index + 1) + ": client " + std::to_string(id) + " closed");
      });
  ports_[index].clients[id] = std::move(client);
  log_.Line("rarura port " + std::to_string(index + 1) + ": client " + std::to_string(id) + " from " + peer);
}

// Port index 3 gives pair 1, whose ports are indexes 2 and 3.
void RaruraPorts::OnLine(int index, int clientId, const std::string& line) { Converse(index / 2, line, clientId); }

// The controller's command goes out on the pair's first port, the device's
// answer on its second. The client that typed the command already shows it.
void RaruraPorts::Converse(int pairIndex, const std::string& command, int fromClient) {
  const int commandPort = pairIndex * 2, answerPort = pairIndex * 2 + 1;
  SendTo(commandPort, command + "\r", fromClient);
  // Client ids start at 1, so 0 excludes no one and every answer-port client gets the reply.
  SendTo(answerPort, pairs_[pairIndex].device.Answer(command).reply, 0);
}

void RaruraPorts::SendTo(int index, std::string_view bytes, int exceptClient) {
  for (auto& [id, client] : ports_[index].clients)
    if (id != exceptClient) client->peer->Send(bytes);
}

bool RaruraPorts::PairWatched(int pairIndex) const {
  return !ports_[pairIndex * 2].clients.empty() || !ports_[pairIndex * 2 + 1].clients.empty();
}

void RaruraPorts::Tick() {
  for (int pair = 0; pair < kPorts / 2; ++pair) {
    // Unwatched pairs neither converse nor advance through the command list.
    if (!PairWatched(pair)) continue;
    Pair& state = pairs_[pair];
    Converse(pair, std::string(kControllerCommands[state.nextCommand]), 0);
    // Cycles through the eight commands, back to the first after the last.
    state.nextCommand = (state.nextCommand + 1) % kControllerCommands.size();
  }
  tickTimer_ = loop_.After(std::chrono::milliseconds(options_.raruraIntervalMs), [this] { Tick(); });
}

void RaruraPorts::ResetAll() {
  for (auto& port : ports_)
    for (auto& [id, client] : port.clients) client->peer->Reset();
}

}  // namespace lintrova::sim
