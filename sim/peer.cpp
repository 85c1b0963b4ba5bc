/*
 * Drives one non-blocking descriptor from event-loop callbacks: readable events feed onBytes_, and
 * writable events drain the bytes NextOutput picks while Sent charges them back to their source,
 * so the two must stay in step. Output comes from queued text, garbage generated lazily at a
 * recorded point in the queue, and a flood read from a shared pattern table. Shut closes the
 * descriptor, after which each public call returns early or only changes counters.
 */
#include "sim/peer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <algorithm>
#include <utility>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "sim/fault_injection.h"

namespace lintrova::sim {

namespace {

constexpr std::size_t kReadSize = 4096;
constexpr std::size_t kFloodChunk = 64 * 1024;

// A run of the flood pattern long enough to serve any chunk from any offset.
const std::array<char, kFloodChunk + 256>& FloodTable() {
  // Built once; 256 spare bytes let a 65536-byte chunk start at any offset below 256: 255 + 65536
  // = 65791, inside 65792.
  static const auto table = [] {
    std::array<char, kFloodChunk + 256> bytes{};
    FillFloodBytes(0, bytes.data(), bytes.size());
    return bytes;
  }();
  return table;
}

}  // namespace

Peer::Peer(EventLoop& loop, int fd, BytesHandler onBytes, ClosedHandler onClosed)
    : loop_(loop), fd_(fd), onBytes_(std::move(onBytes)), onClosed_(std::move(onClosed)) {
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  watchId_ = loop_.Watch(fd_, POLLIN, [this](short revents) { OnEvents(revents); });
}

Peer::~Peer() {
  if (fd_ >= 0) {
    loop_.Unwatch(watchId_);
    ::close(fd_);
  }
}

void Peer::Send(std::string_view bytes) {
  if (fd_ < 0) return;
  // A write that would push unsent bytes past 1 MiB is dropped whole and only counted; with
  // 1048000 unsent, a 600-byte write is dropped.
  if (queued_.size() - queuedFrom_ + bytes.size() > kMaxQueued) {
    dropped_ += bytes.size();
    return;
  }
  queued_.append(bytes);
  UpdateEvents();
}

void Peer::Flood(std::uint64_t bytes) {
  floodLeft_ += bytes;
  UpdateEvents();
}

void Peer::Garbage(std::uint64_t bytes) {
  if (fd_ < 0 || bytes == 0) return;
  // Only the first of back-to-back garbage requests marks its place in the queue; later ones just
  // lengthen it.
  if (garbageLeft_ == 0 && garbageChunkFrom_ == garbageChunk_.size())
    queuedBeforeGarbage_ = queued_.size() - queuedFrom_;
  garbageLeft_ += bytes;
  UpdateEvents();
}

void Peer::CloseAfterSending() {
  closeWhenSent_ = true;
  UpdateEvents();
  if (fd_ >= 0 && !Pending()) Shut();
}

bool Peer::Pending() const {
  return queued_.size() > queuedFrom_ || floodLeft_ > 0 || garbageLeft_ > 0 || garbageChunkFrom_ < garbageChunk_.size();
}

void Peer::Reset() {
  if (fd_ < 0) return;
  // Linger on with a zero timeout makes close() abort the connection with a reset.
  const linger abortive{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  Shut();
}

void Peer::Shut() {
  loop_.Unwatch(watchId_);
  ::close(fd_);
  fd_ = -1;
  // The close handler runs later, through the loop, and only once, since its owner may destroy
  // this peer in it.
  if (onClosed_) loop_.Defer(std::exchange(onClosed_, nullptr));
}

void Peer::UpdateEvents() {
  if (fd_ < 0) return;
  // POLLOUT is asked for only while output is pending, so a writable socket does not wake the loop
  // on every poll.
  loop_.SetEvents(watchId_, static_cast<short>(POLLIN | (Pending() ? POLLOUT : 0)));
}

void Peer::OnEvents(short revents) {
  if (revents & (POLLIN | POLLHUP | POLLERR)) ReadAvailable();
  // The read may have shut the peer, so the descriptor is checked again.
  if (fd_ >= 0 && (revents & POLLOUT)) WriteAvailable();
}

void Peer::ReadAvailable() {
  std::array<char, kReadSize> buffer;
  const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
  if (got > 0) {
    if (!stalled_) onBytes_(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    return;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  Shut();  // end of stream, reset or error: the client is gone
}

std::string_view Peer::NextOutput() {
  const std::size_t queued = queued_.size() - queuedFrom_;
  const bool garbageDue = garbageLeft_ > 0 || garbageChunkFrom_ < garbageChunk_.size();
  if (garbageDue && queuedBeforeGarbage_ > 0)
    return std::string_view(queued_).substr(queuedFrom_, std::min(queued, queuedBeforeGarbage_));
  if (garbageDue) {
    if (garbageChunkFrom_ == garbageChunk_.size()) {
      // Garbage is made at most 64 KiB at a time and counted off when made: 100000 bytes come as
      // 65536, then 34464.
      garbageChunk_ = garbage_.Next(static_cast<std::size_t>(std::min<std::uint64_t>(garbageLeft_, kFloodChunk)));
      garbageChunkFrom_ = 0;
      garbageLeft_ -= garbageChunk_.size();
    }
    return std::string_view(garbageChunk_).substr(garbageChunkFrom_);
  }
  if (queued > 0) return std::string_view(queued_).substr(queuedFrom_);
  if (floodLeft_ > 0)
    return {FloodTable().data() + (floodOffset_ & 0xFF),
            static_cast<std::size_t>(std::min<std::uint64_t>(floodLeft_, kFloodChunk))};
  return {};
}

void Peer::Sent(std::size_t bytes) {
  const bool garbageDue = garbageLeft_ > 0 || garbageChunkFrom_ < garbageChunk_.size();
  if (garbageDue && queuedBeforeGarbage_ == 0) {
    garbageChunkFrom_ += bytes;
    if (garbageChunkFrom_ == garbageChunk_.size()) garbageChunk_.clear(), garbageChunkFrom_ = 0;
  } else if (queued_.size() > queuedFrom_) {
    queuedFrom_ += bytes;
    if (garbageDue) queuedBeforeGarbage_ -= bytes;
    if (queuedFrom_ == queued_.size()) queued_.clear(), queuedFrom_ = 0;
  } else {
    floodLeft_ -= bytes;
    floodOffset_ += bytes;
  }
}

void Peer::WriteAvailable() {
  while (fd_ >= 0) {
    const std::string_view out = NextOutput();
    if (out.empty()) break;
    const ssize_t sent = ::write(fd_, out.data(), out.size());  // sockets and the pseudo-terminal alike
    if (sent < 0) {
      if (errno == EAGAIN || errno == EINTR) break;
      Shut();
      return;
    }
    Sent(static_cast<std::size_t>(sent));
  }
  if (fd_ < 0) return;
  UpdateEvents();
  // A requested graceful close waits until every source is drained.
  if (closeWhenSent_ && !Pending()) Shut();
}

}  // namespace lintrova::sim
