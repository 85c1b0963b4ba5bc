// The terminal view's request queue. Menu commands, dialogs, the serial
// listener threads, the script runner and the panes never call the terminal
// view's handlers directly: they post a request, and the window thread (or
// the console front end's loop) takes it later. Requests keep the numbers of
// the private window messages they stand for, so logs and tests can name them.
//
// Post() is safe from any thread and never blocks on the consumer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace lintrova {

inline constexpr unsigned WM_USER = 0x0400;

enum RequestMessage : unsigned {
  UM_VIEW_NOTIFY = WM_USER + 1,
  UM_SHOW_HEX_STRINGS = WM_USER + 2,
  UM_RESEND_LAST_LINE = WM_USER + 3,
  UM_COPY_SELECTION = WM_USER + 4,
  UM_PASTE_AND_SEND = WM_USER + 5,
  UM_SHOW_CONNECTION_TIMEOUT = WM_USER + 6,
  UM_CONNECTION_SETUP = WM_USER + 8,
  UM_SEND_SCRIPT_FILE = WM_USER + 9,
  UM_CONNECT = WM_USER + 10,
  UM_SHOW_SET_COM_PORT = WM_USER + 11,
  UM_SHOW_LOOP_GENERATOR = WM_USER + 12,
  UM_SEND_SCRIPT_COMMAND = WM_USER + 13,
  // The script runner asks the window thread to change the display or the
  // log, and reports the end of a run (wParam says which, lParam numbers
  // the call that the window thread answers).
  UM_SCRIPT_ACTION = WM_USER + 20,
  // A shortcut code from the panes or the shortcut tool bars (Ctrl+Fn gives
  // 2n-1, Shift+Fn gives 19+2n).
  WM_HOTKEY = 0x0312,
  // Stands for the registered message "CSerialWnd_DefaultComMsg" that a
  // serial listener thread posts when its port signals an event. Registered
  // messages live in 0xC000..0xFFFF; this one has a fixed number here.
  UM_SERIAL_EVENT = 0xC001,
  // A serial device that went away while connected can be opened again
  // (posted by the connection manager's watch thread).
  UM_SERIAL_DEVICE_BACK = 0xC002,
};

// lParam values of UM_VIEW_NOTIFY (wParam is 1).
inline constexpr std::intptr_t kNotifyRefreshViews = 256;
inline constexpr std::intptr_t kNotifyDisconnect = 512;
inline constexpr std::intptr_t kNotifyStopScript = 768;

// The message name for logs and test failures, e.g. "UM_CONNECT".
const char* RequestName(unsigned message);

struct Request {
  unsigned message = 0;
  std::intptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::string text;  // UM_SEND_SCRIPT_COMMAND: the script line
};

class RequestQueue {
 public:
  void Post(Request request);
  void Post(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

  std::optional<Request> TryTake();
  // Waits at most `timeout` for a request.
  std::optional<Request> WaitTake(std::chrono::milliseconds timeout);
  size_t Size() const;

  // Called after every Post, on the posting thread, without the queue's lock;
  // the Qt front end uses it to schedule a drain on the window thread.
  void SetWakeup(std::function<void()> wakeup);

 private:
  mutable std::mutex mutex_;
  std::condition_variable available_;
  std::deque<Request> requests_;  // guarded by mutex_
  std::function<void()> wakeup_;  // guarded by mutex_
};

}  // namespace lintrova
