// The connection stack (connections/connection_stack.h: the manager with
// its telnet link and USB connection, command entry and shortcut keys), as
// the program wires it, on recorders and two pseudo-terminal devices that
// the profile section "Ports" names COM5 and COM6, plus the loop that takes
// the terminal view's requests as the window thread would.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "connections/connection_stack.h"
#include "tests/support/fake_serial_timing.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/recording_password_prompt.h"
#include "tests/support/recording_traffic.h"
#include "tests/support/temp_dir.h"

namespace lintrova::testing {

class ConnectionFixture : public ::testing::Test {
 protected:
  ConnectionFixture()
      : profile_(dir_ / "Lintrova.conf"),
        device1_(std::make_unique<PseudoTerminal>()),
        device2_(std::make_unique<PseudoTerminal>()) {
    profile_.Write("Ports", "COM5", device1_->SlavePath());
    profile_.Write("Ports", "COM6", device2_->SlavePath());
    parameters_.comPort = "COM5";
    parameters_.comPort2 = "COM6";
    stack_ = std::make_unique<ConnectionStack>(
        ConnectionStack::Collaborators{profile_, parameters_, traffic_, traffic_, status_, errors_, passwords_,
                                       requests_, lastCommands_},
        timing_);
    manager_ = &stack_->manager();
  }

  // Takes requests until `done` holds (bounded); requests the manager does
  // not handle are kept in `unhandled_`.
  template <typename Done>
  bool PumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (auto r = requests_.WaitTake(std::chrono::milliseconds(20)); r && !Handle(*r)) unhandled_.push_back(*r);
    }
    return true;
  }
  // Handles every request already queued.
  void PumpPending() {
    while (auto r = requests_.TryTake())
      if (!Handle(*r)) unhandled_.push_back(*r);
  }
  virtual bool Handle(const Request& r) { return stack_->HandleRequest(r); }

  bool Unhandled(unsigned message) const {
    for (const auto& r : unhandled_)
      if (r.message == message) return true;
    return false;
  }

  void ConnectRs232(int kind = 0) {
    manager_->Connect(kind);
    ASSERT_TRUE(manager_->state().connectionMade) << status_.Status();
  }

  TempDir dir_;
  ProfileStore profile_;
  std::unique_ptr<PseudoTerminal> device1_, device2_;
  ConnectionParameters parameters_;
  RecordingTrafficSink traffic_;
  RecordingWindowStatus status_;
  ErrorList errors_;
  RequestQueue requests_;
  FakeSerialTiming timing_;
  RecordingPasswordPrompt passwords_;
  LastCommands lastCommands_;
  std::vector<Request> unhandled_;
  std::unique_ptr<ConnectionStack> stack_;
  ConnectionManager* manager_ = nullptr;  // the stack's
};

}  // namespace lintrova::testing
