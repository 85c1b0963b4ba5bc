// ChunkClock: the times of the traffic. It gives each chunk its time stamp
// text, the time since the chunk before it ("+0.012 s"), and the device's
// response latency: the time from the moment a command went out to the
// first chunk of its answer.
//
// A command counts only once it is noted as sent (NoteCommandSent, and
// CommandWritten when its last byte has gone); a line that never left is
// never noted, so no latency is measured against it.
//
// Not thread-safe: the document calls it only while holding its lock.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "traffic/chunk_timing.h"
#include "traffic/time_stamp.h"

namespace lintrova {

class ChunkClock {
 public:
  // Where the chunk timing takes the time from; tests replace it.
  using ClockSource = std::function<MonotonicClock::time_point()>;

  void SetClockSource(ClockSource clock) { clock_ = std::move(clock); }
  void SetTimeStampSource(TimeStampSource source) { timeStampSource_ = std::move(source); }

  MonotonicClock::time_point Now() const;
  // The local time as a chunk's stamp shows it ("hh:mm:ss:mmm  ").
  std::string TimeStamp() const;
  // "+0.012 s  ": the time from the last chunk of either side to `now`.
  std::string GapText(MonotonicClock::time_point now) const;

  // A command went out at `now`: the gap and the latency run from here.
  void NoteCommandSent(MonotonicClock::time_point now);
  // The last byte of that command has gone out; ignored when its answer
  // came already (the answer then closed the latency).
  void CommandWritten();
  // A response chunk at `now`. Returns the latency when the chunk is the
  // first of the answer to a command that went out; nullopt otherwise.
  std::optional<Microseconds> NoteResponse(MonotonicClock::time_point now);
  // The device had been silent for `silenceMs` since its last chunk.
  bool SilentFor(MonotonicClock::time_point now, int silenceMs) const;

  // The latency of the last answered command; nullopt before the first.
  std::optional<Microseconds> LastLatency() const { return lastLatency_; }

 private:
  ClockSource clock_;
  TimeStampSource timeStampSource_;
  std::optional<MonotonicClock::time_point> lastChunkAt_, lastCommandAt_, lastResponseAt_;
  bool latencyPending_ = false;  // a command waits for the first chunk of its answer
  std::optional<Microseconds> lastLatency_;
};

}  // namespace lintrova
