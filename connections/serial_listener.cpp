/*
 * Runs a listener thread over a CSerial port. Each pass, the thread waits for a port event, the
 * stop eventfd or a mask change, then either reads everything through the data handler or reports
 * the event and sleeps until a short Read re-arms it. `armed_`, `stop_` and the two eventfds
 * coordinate the owner and the listener. Open must come before StartListener, and StopListener
 * before the base Close.
 */
#include "connections/serial_listener.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lintrova {

using namespace serial;

CSerialEx::CSerialEx(const ProfileStore* ports, SerialTiming& timing)
    : CSerial(ports, timing), stopWake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CSerialEx::~CSerialEx() {
  // The call is qualified so the destructor stops and joins the thread before the descriptor
  // closes.
  if (IsOpen() || ListenerRunning()) CSerialEx::Close();
  if (stopWake_ >= 0) ::close(stopWake_);
}

Error CSerialEx::Open(std::string_view device, uint32_t inQueue, uint32_t outQueue, bool startListener) {
  // Overlapped is forced, because only an overlapped port has the mask eventfd that StopListener
  // uses to end the wait.
  if (const Error e = CSerial::Open(device, inQueue, outQueue, true); e != kSuccess) return e;
  if (startListener) {
    if (const Error e = StartListener(); e != kSuccess) {
      CSerial::Close();
      return Fail(e);
    }
  }
  return Succeed();
}

Error CSerialEx::Close() {
  StopListener(1);
  return CSerial::Close();
}

Error CSerialEx::StartListener() {
  if (ListenerRunning()) return Succeed();
  if (!IsOpen()) return Fail(kNotOpen);
  if (stopWake_ < 0) return Fail(serial::SystemError(EMFILE));
  stop_ = false;
  uint64_t stale;
  // Clears a count left by an earlier stop, so the new thread does not wake at once.
  [[maybe_unused]] const ssize_t wakeBytes = ::read(stopWake_, &stale, sizeof stale);
  {
    std::lock_guard lock(armMutex_);
    armed_ = true;
  }
  // Set before the thread starts so ListenerActive is true at once; MarkEnded clears it.
  listenerActive_ = true;
  try {
    listener_ = std::thread(&CSerialEx::ListenerMain, this);
  } catch (const std::system_error& e) {
    listenerActive_ = false;
    return Fail(serial::SystemError(e.code().value()));
  }
  return Succeed();
}

Error CSerialEx::StopListener(uint32_t) {
  if (!ListenerRunning()) return Succeed();
  stop_ = true;
  {
    std::lock_guard lock(armMutex_);
    // Notifying under the lock wakes a listener that is waiting for re-arm, and it then sees
    // stop_.
    armChanged_.notify_all();
  }
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t wakeBytes = ::write(stopWake_, &one, sizeof one);
  if (IsOpen()) SetMask(GetEventMask());  // completes the pending event wait
  listener_.join();
  stop_ = false;
  return Succeed();
}

void CSerialEx::SetDataHandler(DataHandler handler, size_t pieceSize) {
  dataHandler_ = std::move(handler);
  // A zero size becomes 1 so the piece loop always advances.
  pieceSize_ = pieceSize == 0 ? 1 : pieceSize;
}

void CSerialEx::ReadAllWaiting() {
  constexpr size_t kLargeRead = 64 * 1024;
  readBuffer_.resize(kLargeRead);
  while (!stop_) {
    size_t got = 0;
    // A read of 0 bytes means the port is drained (EAGAIN). A failure leaves kLineIoError in
    // lineErrors_ for the caller.
    if (ReadNow(readBuffer_.data(), readBuffer_.size(), got) != kSuccess || got == 0) return;
    // With 100 bytes and pieces of 32, the handler gets 32, 32, 32 and 4.
    for (size_t offset = 0; offset < got; offset += pieceSize_)
      dataHandler_(readBuffer_.data() + offset, std::min(pieceSize_, got - offset));
  }
}

Error CSerialEx::Read(void* buffer, size_t size, size_t* read, uint32_t timeout) {
  size_t got = 0;
  const Error e = CSerial::Read(buffer, size, &got, timeout);
  if (read) *read = got;
  // A short read means the port is empty, so the listener may wait for the next data.
  if (e == kSuccess && got < size) Rearm();
  return e;
}

void CSerialEx::Rearm() {
  std::lock_guard lock(armMutex_);
  armed_ = true;
  armChanged_.notify_all();
}

void CSerialEx::ListenerMain() {
  struct MarkEnded {
    std::atomic<bool>& active;
    ~MarkEnded() { active = false; }
  } markEnded{listenerActive_};
  while (!stop_) {
    if (WaitForEvent(kNoLimit, stopWake_) != kSuccess) return;
    if (stop_) return;
    uint32_t event = GetEventType();
    uint32_t errors = TakeLineErrors();
    // Without a handler, received data is left for the owner to read.
    const bool reading = dataHandler_ && (event & kEventRxChar);
    if (reading) {
      ReadAllWaiting();
      event &= ~kEventRxChar;
      errors |= TakeLineErrors();  // a read that found the line hung up
      if (errors & kLineIoError) event |= kEventError;
    } else if (event & kEventRxChar) {
      std::lock_guard lock(armMutex_);
      // Disarming before OnEvent means a Read made during OnEvent re-arms it, and that re-arm is
      // not lost.
      armed_ = false;
    }
    if (event != 0) OnEvent(event, errors);
    // After a hang-up the thread ends, so a dead descriptor is never polled again.
    if (stop_ || (errors & kLineIoError)) return;
    if ((event & kEventRxChar) && !reading) {
      std::unique_lock lock(armMutex_);
      // Sleeps until a short Read calls Rearm or StopListener sets stop_.
      armChanged_.wait(lock, [this] { return armed_ || stop_; });
    }
  }
}

}  // namespace lintrova
