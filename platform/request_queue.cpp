/*
 * Implements a thread-safe FIFO of requests: any thread posts, and the consumer takes requests in
 * order, either polling with TryTake or blocking with WaitTake. Post appends under the mutex, then
 * wakes one waiter and calls the wakeup hook outside the lock.
 */
#include "platform/request_queue.h"

namespace lintrova {

const char* RequestName(unsigned message) {
  switch (message) {
    case UM_VIEW_NOTIFY: return "UM_VIEW_NOTIFY";
    case UM_SHOW_HEX_STRINGS: return "UM_SHOW_HEX_STRINGS";
    case UM_RESEND_LAST_LINE: return "UM_RESEND_LAST_LINE";
    case UM_COPY_SELECTION: return "UM_COPY_SELECTION";
    case UM_PASTE_AND_SEND: return "UM_PASTE_AND_SEND";
    case UM_SHOW_CONNECTION_TIMEOUT: return "UM_SHOW_CONNECTION_TIMEOUT";
    case UM_CONNECTION_SETUP: return "UM_CONNECTION_SETUP";
    case UM_SEND_SCRIPT_FILE: return "UM_SEND_SCRIPT_FILE";
    case UM_CONNECT: return "UM_CONNECT";
    case UM_SHOW_SET_COM_PORT: return "UM_SHOW_SET_COM_PORT";
    case UM_SHOW_LOOP_GENERATOR: return "UM_SHOW_LOOP_GENERATOR";
    case UM_SEND_SCRIPT_COMMAND: return "UM_SEND_SCRIPT_COMMAND";
    case UM_SCRIPT_ACTION: return "UM_SCRIPT_ACTION";
    case WM_HOTKEY: return "WM_HOTKEY";
    // The serial event is named by its registered message text, not by its constant.
    case UM_SERIAL_EVENT: return "CSerialWnd_DefaultComMsg";
    case UM_SERIAL_DEVICE_BACK: return "UM_SERIAL_DEVICE_BACK";
    case UM_USB_EVENT: return "UM_USB_EVENT";
    default: return "unknown request";
  }
}

void RequestQueue::Post(Request request) {
  std::function<void()> wakeup;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    // The hook is copied under the lock so a concurrent SetWakeup cannot change it mid-call, and
    // it runs after the lock is released so it may itself use the queue.
    wakeup = wakeup_;
  }
  available_.notify_one();
  if (wakeup) wakeup();
}

void RequestQueue::Post(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
  Post(Request{message, wParam, lParam, {}});
}

std::optional<Request> RequestQueue::TryTake() {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  Request r = std::move(requests_.front());
  requests_.pop_front();
  return r;
}

std::optional<Request> RequestQueue::WaitTake(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate returns at once when a request is already queued and ignores spurious wakeups; a
  // timeout with the queue still empty yields nullopt.
  if (!available_.wait_for(lock, timeout, [this] { return !requests_.empty(); })) return std::nullopt;
  Request r = std::move(requests_.front());
  requests_.pop_front();
  return r;
}

size_t RequestQueue::Size() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void RequestQueue::SetWakeup(std::function<void()> wakeup) {
  std::lock_guard lock(mutex_);
  wakeup_ = std::move(wakeup);
}

}  // namespace lintrova
