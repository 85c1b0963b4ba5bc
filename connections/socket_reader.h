// One socket reader thread: it owns the socket of one slot (the first or the
// second telnet socket), waits for data with poll() on the socket and on a
// stop event, receives at most 256 bytes at a time and hands each chunk to
// its events on its own thread.
//
// A reader thread exists only while its slot has a socket, so it never waits
// for a socket by looping; an idle connection costs no processor time (poll
// waits without a time-out). The window thread stops it with the stop event
// and joins it; the socket is closed only after the thread has ended, so a
// descriptor number is never reused under a running reader.
//
// A chunk is at most what recv() returned; no length read from the network
// is trusted. The running flag is the process-wide one of ConnectionState:
// the reader sets it when it starts and clears it when it ends; a teardown
// that clears it makes the reader end after the chunk in hand.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>

namespace lintrova {

// Called on the reader's thread.
class SocketReaderEvents {
 public:
  virtual ~SocketReaderEvents() = default;
  virtual void OnChunk(int slot, const char* data, size_t length) = 0;
  // The peer reset the connection: a new connected socket for the slot, or
  // -1 to end the reader. `stopFd` becomes readable when the reader is told
  // to stop; a connect wait should watch it.
  virtual int OnReset(int slot, int stopFd) = 0;
  // The peer ended the session (error 0) or the socket failed (an errno
  // value); the reader ends after this call.
  virtual void OnDropped(int slot, int error) = 0;
  // Nothing has arrived for the first-data hint time since the reader
  // started (see SetFirstDataHint); called at most once per Start.
  virtual void OnNoAnswerYet(int slot) { (void)slot; }
};

class SocketReader {
 public:
  static constexpr size_t kChunkSize = 256;

  SocketReader(int slot, std::atomic<bool>& running, SocketReaderEvents& events);
  ~SocketReader();
  SocketReader(const SocketReader&) = delete;
  SocketReader& operator=(const SocketReader&) = delete;

  // Window thread: takes ownership of a connected socket and starts the
  // thread (an earlier one is stopped first).
  void Start(int fd);
  // Window thread, before Start: after `after` without any data the events
  // hear OnNoAnswerYet (zero: never).
  void SetFirstDataHint(std::chrono::milliseconds after) { firstDataHint_ = after; }
  // Window thread: ends the thread and closes the socket. An abort resets
  // the connection (what is still queued for the peer is dropped); an orderly
  // close lets the kernel deliver what is queued and ends with a FIN.
  void Stop(bool orderly = false);
  // Any thread: bytes the kernel still holds for the peer (not yet sent or
  // not yet acknowledged); 0 without a socket.
  size_t Unsent() const;
  // Window thread, before a final stop: the reader goes on receiving until
  // nothing arrives for `quiet` (at most `limit` in all), then it ends, so
  // what had reached the socket is delivered.
  void DrainAndStop(std::chrono::milliseconds quiet, std::chrono::milliseconds limit, bool orderly = false);

  // Any thread: one send of all `length` bytes; false without a socket or
  // when the send failed.
  bool Send(const char* data, size_t length);
  bool Valid() const;
  // Any thread: a send of a few bytes would not wait.
  bool Writable() const;

  // The reader's own thread only: one reply of at most `max` bytes within
  // `limit`, taken up to its first line end so that bytes behind it stay for
  // the ordinary reads; the count, 0 when the peer closed, -1 on failure or
  // time-out, -2 when the reader was told to stop meanwhile.
  ssize_t ReceiveReply(char* buffer, size_t max, std::chrono::milliseconds limit);

 private:
  void Run();
  // What the wait in Run() saw.
  enum class Wake { Data, Stop, Quiet, Failed };
  Wake WaitForData();
  // A failed or empty receive: reconnect or end; true to go on reading.
  bool Failed(ssize_t got, int error);
  void ReplaceSocket(int fd);
  void ClearEvent();

  const int slot_;
  std::atomic<bool>& running_;  // set by this reader, cleared by it or by a teardown
  SocketReaderEvents& events_;
  // The socket. The reader's thread replaces it on a reconnect; every thread
  // sends under the lock; the window thread closes it after the join.
  mutable std::mutex mutex_;
  int fd_ = -1;                                          // guarded by mutex_
  const int stopEvent_;                                  // eventfd, lives as long as the object
  std::atomic<bool> stopRequested_{false};               // written by the window thread
  std::atomic<int> drainQuietMs_{0};                     // > 0: drain, then end (window thread writes)
  std::chrono::steady_clock::time_point drainDeadline_;  // written before the event, read by the reader
  std::thread thread_;                                   // window thread starts and joins it
  std::chrono::milliseconds firstDataHint_{0};           // window thread, before Start
  // The reader's own thread (set by Start before the thread runs): the hint
  // is still due, and when.
  bool hintDue_ = false;
  std::chrono::steady_clock::time_point hintAt_;
};

}  // namespace lintrova
