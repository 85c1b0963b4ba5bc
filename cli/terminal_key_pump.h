// On a terminal, the keys are read on a thread of their own and handed to
// the session loop through a pipe, so that the quit key (Ctrl+]) is seen at
// once even while the loop waits for a device that takes no data: the pump
// then cancels that wait (CancelSerialWaits), and the loop reads the key
// right after. Every byte still reaches the loop, in order.
#pragma once

#include <thread>

namespace lintrova {

class TerminalKeyPump {
 public:
  // Starts reading `inputFd`; `quitKey` is the byte that ends the session.
  TerminalKeyPump(int inputFd, char quitKey);
  // Stops the thread and waits for it.
  ~TerminalKeyPump();
  TerminalKeyPump(const TerminalKeyPump&) = delete;
  TerminalKeyPump& operator=(const TerminalKeyPump&) = delete;

  // What the loop reads instead of the terminal (non-blocking; end of file
  // when the terminal's input ended).
  int ReadFd() const { return read_; }
  bool Ok() const { return read_ >= 0 && stop_ >= 0; }

 private:
  void Run();
  bool Forward(const char* data, size_t length);

  int input_;
  char quitKey_;
  int read_ = -1, write_ = -1;  // the pipe; write_ is the thread's
  int stop_ = -1;               // eventfd, written by the destructor
  std::thread thread_;
};

}  // namespace lintrova
