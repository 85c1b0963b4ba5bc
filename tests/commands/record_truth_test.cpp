// The record tells what passed on the wire: command entry, the connection
// manager and the document together, against a device on a pseudo-terminal
// that answers the moment a line end arrives (and, where a test asks, echoes
// every character as many interfaces do).
// - a command is never recorded after the answer it caused;
// - what could not go out is recorded as not sent, never as a command, and
//   no latency is measured against it;
// - a typed line is one command, timed from its line end.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "connections/connection_stack.h"
#include "tests/support/fake_serial_timing.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/recording_password_prompt.h"
#include "tests/support/recording_traffic.h"
#include "tests/support/temp_dir.h"
#include "tests/traffic/recorders.h"
#include "traffic/lintrova_doc.h"

namespace lintrova {
namespace {

using namespace std::chrono_literals;

// The device: reads what the port sends; answers each CR at once.
class AnsweringDevice {
 public:
  AnsweringDevice(testing::PseudoTerminal& pty, std::string answer, bool echo)
      : pty_(pty), answer_(std::move(answer)), echo_(echo), thread_([this] { Run(); }) {}
  ~AnsweringDevice() {
    stop_ = true;
    thread_.join();
  }
  // Bytes echoed so far (the test waits for an echo before its next key).
  size_t Echoed() const { return echoed_; }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{pty_.Master(), POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(pty_.Master(), buffer, sizeof buffer);
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == '\r') {
          pty_.Send(answer_);
        } else if (echo_ && buffer[i] != '\n') {
          pty_.Send(std::string(1, buffer[i]));
          ++echoed_;
        }
      }
    }
  }
  testing::PseudoTerminal& pty_;
  const std::string answer_;
  const bool echo_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> echoed_{0};
  std::thread thread_;
};

class RecordTruthTest : public ::testing::Test {
 public:  // the tables of ways and states drive the fixture from lambdas
  RecordTruthTest()
      : profile_(dir_ / "Lintrova.conf"),
        device_(std::make_unique<testing::PseudoTerminal>()),
        doc_(settings_, {}, panes_),
        stack_({profile_, parameters_, doc_, doc_, status_, errors_, passwords_, requests_, doc_.lastCommands()},
               timing_) {
    profile_.Write("Ports", "COM5", device_->SlavePath());
    parameters_.comPort = "COM5";
    doc_.WatchDisconnectedFlag(manager_.state().disconnected);
    doc_.SetLogWriter(&log_);
    doc_.SetLogging({true, 2, false, false});
    doc_.SetTimeStampSource([] { return std::string("12:00:00:000  "); });
    entry_.SetNotSentHandler([this](const std::string& text) { notSent_.push_back(text); });
  }
  ~RecordTruthTest() override { manager_.TearDown(); }

  void Connect() {
    manager_.Connect(0);
    ASSERT_TRUE(manager_.CanSend()) << status_.Status();
  }
  template <typename Done>
  bool PumpUntil(Done done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (auto r = requests_.WaitTake(5ms); r && !manager_.HandleRequest(*r)) entry_.HandleRequest(*r);
    }
    return true;
  }
  size_t ResponseBytes() const {
    size_t n = 0;
    for (const auto& r : doc_.ResponseRecords())
      if (!r->marker) n += r->data.size();
    return n;
  }
  void Type(const std::string& text) {
    for (const char c : text) entry_.TypeChar(c);
  }
  std::vector<RecordPtr> Commands() const {
    std::vector<RecordPtr> out;
    for (const auto& r : doc_.CommandRecords())
      if (!r->marker) out.push_back(r);
    return out;
  }

  testing::TempDir dir_;
  ProfileStore profile_;
  std::unique_ptr<testing::PseudoTerminal> device_;
  Settings settings_;
  testing::RecordingPanes panes_;
  testing::RecordingLog log_;
  CLintrovaDoc doc_;
  ConnectionParameters parameters_;
  testing::RecordingWindowStatus status_;
  ErrorList errors_;
  RequestQueue requests_;
  testing::FakeSerialTiming timing_;
  testing::RecordingPasswordPrompt passwords_;
  ConnectionStack stack_;
  ConnectionManager& manager_ = stack_.manager();
  CommandEntry& entry_ = stack_.entry();
  std::vector<std::string> notSent_;
};

// Every way of sending, 25 times each: at every answer chunk in the record,
// the commands before it hold the whole command it answers.
TEST_F(RecordTruthTest, ACommandIsNeverRecordedAfterTheAnswerItCaused) {
  const std::string command = "POWR?\r", answer = "Pwr0\r\n";
  const struct Way {
    const char* name;
    std::function<void(RecordTruthTest&)> send;
  } ways[] = {
      {"typed", [&](RecordTruthTest& t) { t.Type(command); }},
      {"command string", [&](RecordTruthTest& t) { t.entry_.SendCommandString("POWR?%0D"); }},
      {"last command",
       [&](RecordTruthTest& t) {
         t.doc_.lastCommands().Add(command);
         t.entry_.SendLastCommand(1);
       }},
  };
  Connect();
  AnsweringDevice device(*device_, answer, false);
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    doc_.ClearAll();
    log_.Reset();
    for (int i = 1; i <= 25; ++i) {
      way.send(*this);
      ASSERT_TRUE(PumpUntil([&] { return ResponseBytes() == i * answer.size(); })) << i;
    }
    size_t commandBytes = 0, answerBytes = 0;
    for (const RecordPtr& r : doc_.AllRecords()) {
      if (r->marker) continue;
      (r->kind == Side::Command ? commandBytes : answerBytes) += r->data.size();
      if (r->kind == Side::Response) {
        ASSERT_GE(commandBytes / command.size(), (answerBytes + answer.size() - 1) / answer.size())
            << "an answer came before its command, after " << commandBytes << " command bytes";
      }
    }
    EXPECT_EQ(commandBytes, 25 * command.size());
    // The log in the same order: the k-th answer after the k-th command.
    const std::string log = log_.All();
    const auto positions = [&](const std::string& what) {
      std::vector<size_t> at;
      for (size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) at.push_back(p);
      return at;
    };
    const auto commands = positions("CMD >> POWR?"), answers = positions("Pwr0");
    ASSERT_EQ(commands.size(), 25u) << log;
    ASSERT_EQ(answers.size(), 25u) << log;
    for (size_t k = 0; k < 25; ++k) EXPECT_LT(commands[k], answers[k]) << "answer " << k << " logged first";
  }
  EXPECT_TRUE(notSent_.empty());
}

// Connection states x ways of sending: nothing is recorded or logged as a
// command, the marker says what was not sent, and the answer that follows
// (here the banner after a reconnect) is measured against nothing.
TEST_F(RecordTruthTest, WhatCouldNotGoOutIsRecordedAsNotSent) {
  const struct Way {
    const char* name;
    std::function<void(RecordTruthTest&)> send;
  } ways[] = {
      {"typed line", [](RecordTruthTest& t) { t.Type("VOL?\r"); }},
      {"pasted or scripted command string", [](RecordTruthTest& t) { t.entry_.SendCommandString("VOL?\\r"); }},
      {"hex string", [](RecordTruthTest& t) { t.entry_.SendCommandString("VOL%3F%0D"); }},
      {"last command",
       [](RecordTruthTest& t) {
         t.doc_.lastCommands().Add("VOL?\r");
         t.entry_.SendLastCommand(1);
       }},
  };
  const struct State {
    const char* name;
    std::function<void(RecordTruthTest&)> enter;
  } states[] = {
      {"never connected", [](RecordTruthTest&) {}},
      {"after Disconnect",
       [](RecordTruthTest& t) {
         t.Connect();
         t.manager_.Disconnect();
         t.PumpUntil([&] { return t.requests_.Size() == 0; }, 1s);
         ASSERT_TRUE(t.manager_.state().disconnected);
       }},
      {"waiting for the device",
       [](RecordTruthTest& t) {
         t.parameters_.autoReconnect = true;
         t.Connect();
         t.device_->Unplug();
         ASSERT_TRUE(t.PumpUntil([&] { return t.manager_.WaitingForDevice(); }));
       }},
  };
  for (const State& state : states) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(state.name) + ", " + way.name);
      // A fresh device and session for each case.
      manager_.TearDown();
      device_ = std::make_unique<testing::PseudoTerminal>();
      profile_.Write("Ports", "COM5", device_->SlavePath());
      parameters_.autoReconnect = false;
      state.enter(*this);
      doc_.ClearAll();
      log_.Reset();
      notSent_.clear();
      way.send(*this);
      EXPECT_TRUE(Commands().empty()) << Commands().front()->data;
      EXPECT_EQ(log_.All().find("CMD >>"), std::string::npos) << log_.All();
      EXPECT_NE(log_.All().find("\r\n--- 12:00:00:000 not sent (no connection): VOL? ---"), std::string::npos)
          << log_.All();
      ASSERT_EQ(notSent_.size(), 1u);
      EXPECT_EQ(notSent_[0], "not sent (no connection): VOL?");
      const std::string banner = "Ovalis ready\r\n";
      const auto before = doc_.LastLatency();
      doc_.ShowResponse(banner.data(), banner.size());
      EXPECT_EQ(doc_.LastLatency(), before) << "latency measured against an unsent command";
    }
  }
}

// Keys 150 ms apart on the doc's clock, a device that echoes each key and
// answers the line end: one command, one Last Commands entry, its gap and the
// answer's latency taken from the line end.
TEST_F(RecordTruthTest, ATypedLineIsOneCommandTimedFromItsLineEnd) {
  std::atomic<int64_t> nowMs{0};
  doc_.SetClockSource([&] { return MonotonicClock::time_point(std::chrono::milliseconds(nowMs.load())); });
  settings_.chunkTiming = true;
  Connect();
  AnsweringDevice device(*device_, "Vol40\r\n", true);
  const std::string line = "VOL?";
  for (size_t i = 0; i < line.size(); ++i) {
    entry_.TypeChar(line[i]);
    ASSERT_TRUE(PumpUntil([&] { return ResponseBytes() == i + 1; })) << "no echo of key " << i;
    nowMs += 150;
  }
  entry_.TypeChar('\r');
  ASSERT_TRUE(PumpUntil([&] { return ResponseBytes() == line.size() + 7; }));

  EXPECT_EQ(doc_.lastCommands().NewestFirst(), std::vector<std::string>{"VOL?\r"});
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0]->data, "VOL?\r");
  // The last echo came at 450 ms, the line end went at 600 ms.
  EXPECT_EQ(commands[0]->timeStamp, "+0.150 s  ");
  ASSERT_TRUE(doc_.LastLatency());
  EXPECT_EQ(doc_.LastLatency()->count(), 0) << "latency from the first key";
  EXPECT_NE(log_.All().find("RES >> +0.000 s  (latency 0.000 s)  V"), std::string::npos) << log_.All();
}

}  // namespace
}  // namespace lintrova
