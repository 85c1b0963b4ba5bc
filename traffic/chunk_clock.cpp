/*
 * Keeps the times of the traffic: each chunk's stamp, the gap since the previous chunk and the
 * command-to-answer latency, with the clock and the stamp source replaceable. The expected order
 * is NoteCommandSent, then CommandWritten, then NoteResponse.
 */
#include "traffic/chunk_clock.h"

namespace lintrova {

MonotonicClock::time_point ChunkClock::Now() const { return clock_ ? clock_() : MonotonicClock::now(); }

std::string ChunkClock::TimeStamp() const { return timeStampSource_ ? timeStampSource_() : FormatTimeStamp(); }

std::string ChunkClock::GapText(MonotonicClock::time_point now) const {
  // Before any chunk has been noted the gap is zero.
  const auto gap = lastChunkAt_ ? now - *lastChunkAt_ : MonotonicClock::duration::zero();
  return FormatChunkGap(std::chrono::duration_cast<Microseconds>(gap));
}

void ChunkClock::NoteCommandSent(MonotonicClock::time_point now) {
  lastChunkAt_ = lastCommandAt_ = now;
  latencyPending_ = true;
}

void ChunkClock::CommandWritten() {
  if (!latencyPending_) return;  // answered while it was written
  // Restarting at the end of the write keeps the write time out of the latency: sent at 0 ms,
  // written by 30 ms and answered at 50 ms gives 20 ms.
  lastChunkAt_ = lastCommandAt_ = Now();
}

std::optional<Microseconds> ChunkClock::NoteResponse(MonotonicClock::time_point now) {
  lastChunkAt_ = lastResponseAt_ = now;
  // Only the first response after a command clears the pending flag and yields a latency; later
  // chunks return nullopt.
  if (!latencyPending_ || !lastCommandAt_) return std::nullopt;
  latencyPending_ = false;
  lastLatency_ = std::chrono::duration_cast<Microseconds>(now - *lastCommandAt_);
  return lastLatency_;
}

bool ChunkClock::SilentFor(MonotonicClock::time_point now, int silenceMs) const {
  // A non-positive silence, or no response yet, never counts as silent.
  if (silenceMs <= 0 || !lastResponseAt_) return false;
  return now - *lastResponseAt_ >= std::chrono::milliseconds(silenceMs);
}

}  // namespace lintrova
