// One byte stream to a client of the simulator - a telnet session, a Rarura
// port connection or the pseudo-terminal - over a non-blocking descriptor.
// It reads what arrives, queues what is to be sent and writes it as the
// descriptor accepts it, and plays floods and garbage lazily (a flood of
// 100 MB never sits in memory, and no client's request for garbage can make
// the simulator allocate more than one chunk).
//
// Output that a client does not read is bounded: past kMaxQueued bytes of
// ordinary output, new output is dropped and counted, so a stuck client
// cannot make the simulator grow.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sim/event_loop.h"
#include "sim/fault_injection.h"

namespace lintrova::sim {

class Peer {
 public:
  static constexpr std::size_t kMaxQueued = 1 << 20;

  using BytesHandler = std::function<void(std::string_view)>;
  using ClosedHandler = std::function<void()>;

  // Takes ownership of `fd` (made non-blocking here). `onClosed` runs once
  // when the client goes away or a read fails; the owner then destroys the
  // peer (through EventLoop::Defer).
  Peer(EventLoop& loop, int fd, BytesHandler onBytes, ClosedHandler onClosed);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void Send(std::string_view bytes);
  void Flood(std::uint64_t bytes);
  // `bytes` pseudo-random bytes, after what is queued now and before what is
  // queued later.
  void Garbage(std::uint64_t bytes);
  // Input is still read (to notice the client leaving) but not passed on.
  void Stall() { stalled_ = true; }
  bool Stalled() const { return stalled_; }
  // Sends what is queued, then closes normally.
  void CloseAfterSending();
  // Closes at once with a TCP reset (linger 0); the client's next receive
  // fails with "connection reset".
  void Reset();

  bool Closed() const { return fd_ < 0; }
  std::uint64_t Dropped() const { return dropped_; }

 private:
  void OnEvents(short revents);
  void ReadAvailable();
  void WriteAvailable();
  void UpdateEvents();
  void Shut();
  bool Pending() const;
  // The next bytes to write: queued output up to the garbage, the garbage,
  // the rest of the queue, then the flood.
  std::string_view NextOutput();
  void Sent(std::size_t bytes);

  EventLoop& loop_;
  int fd_;
  int watchId_ = 0;
  BytesHandler onBytes_;
  ClosedHandler onClosed_;
  std::string queued_;
  std::size_t queuedFrom_ = 0;  // bytes of queued_ already written
  std::uint64_t floodLeft_ = 0;
  std::uint64_t floodOffset_ = 0;
  std::uint64_t garbageLeft_ = 0;        // not yet generated or written
  std::size_t queuedBeforeGarbage_ = 0;  // queued bytes that go out before it
  std::string garbageChunk_;             // generated, partly written
  std::size_t garbageChunkFrom_ = 0;
  GarbageSource garbage_;
  std::uint64_t dropped_ = 0;
  bool stalled_ = false;
  bool closeWhenSent_ = false;
};

}  // namespace lintrova::sim
