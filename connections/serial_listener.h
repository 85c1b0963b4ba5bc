// CSerialEx: a serial port with a listener thread that waits for port
// events and hands each to OnEvent, on the listener thread.
//
// The listener never reads. After an event with received characters it
// waits to be re-armed: a Read that comes up short (the port is drained)
// re-arms it. So a flooding device produces one pending event at a time
// instead of a busy loop, and bytes stay in the kernel's buffer until the
// owner reads them (which is the back-pressure toward the device). When the
// device hangs up (an unplugged adapter) the listener reports it once and
// ends, so a dead descriptor never spins.
//
// With a data handler the listener reads instead: whenever data is
// signalled it reads all that the port holds, in large reads, and hands it
// on in pieces of the given size, on the listener thread. The window thread
// then takes no part in the copy, and a flood costs one wake-up and a few
// reads per burst rather than a request and a read per piece. The kernel's
// buffer still carries the back-pressure: while the handler is busy nothing
// is read.
//
// Threads: StartListener, StopListener, SetDataHandler, Open, Close and Read
// run on the owner's thread (the window thread); OnEvent and the data
// handler run on the listener thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "connections/serial_port.h"

namespace lintrova {

class CSerialEx : public CSerial {
 public:
  explicit CSerialEx(const ProfileStore* ports = nullptr, SerialTiming& timing = DefaultSerialTiming());
  ~CSerialEx() override;

  // Always opens with overlapped I/O; starts the listener when asked.
  Error Open(std::string_view device, uint32_t inQueue = 0, uint32_t outQueue = 0, bool startListener = true) override;
  Error Close() override;
  // A short read (fewer bytes than asked) re-arms the listener.
  Error Read(void* buffer, size_t size, size_t* read = nullptr, uint32_t timeout = serial::kNoLimit) override;

  Error StartListener();
  // Stops and joins the listener. The wait is always complete: a thread left
  // running could outlive the port it reads from; the wake-up through the
  // event mask makes the join prompt.
  Error StopListener(uint32_t waitTime = serial::kNoLimit);
  bool ListenerRunning() const { return listener_.joinable(); }
  // False once the listener thread has ended by itself (after a hang-up or
  // a failed wait) or was stopped.
  bool ListenerActive() const { return listenerActive_; }

  using DataHandler = std::function<void(const char* data, size_t length)>;
  // Set while the listener is stopped (before Open); an empty handler
  // returns the reading to the owner.
  void SetDataHandler(DataHandler handler, size_t pieceSize);

 protected:
  // Called on the listener thread. `errors` holds the line-error bits.
  virtual void OnEvent(uint32_t event, uint32_t errors) = 0;

 private:
  void ListenerMain();
  void Rearm();
  // Listener thread: reads until the port is empty and hands the bytes on.
  void ReadAllWaiting();

  std::thread listener_;                     // owner thread only
  std::atomic<bool> stop_{false};            // written by the owner, read by the listener
  int stopWake_ = -1;                        // eventfd that ends the listener's wait; owner opens/closes
  std::atomic<bool> listenerActive_{false};  // written by the listener as it ends
  std::mutex armMutex_;
  std::condition_variable armChanged_;
  bool armed_ = true;             // guarded by armMutex_
  DataHandler dataHandler_;       // set by the owner while no listener runs
  size_t pieceSize_ = 0;          // likewise
  std::vector<char> readBuffer_;  // listener thread only
};

}  // namespace lintrova
