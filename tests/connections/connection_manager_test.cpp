// The connection manager with real pseudo-terminal devices: connect and its
// failures, serial data arrival, Rarura routing, teardown, Disconnect and
// Reconnect, the unplugged adapter, and the write path for every kind.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <filesystem>

#include "commands/command_entry.h"
#include "connections/messages.h"
#include "tests/support/connection_fixture.h"
#include "tests/support/port_holder.h"

namespace lintrova {
namespace {

using namespace serial;
using testing::TrafficCall;

class ConnectionManagerTest : public testing::ConnectionFixture {};

TEST_F(ConnectionManagerTest, ConnectsRs232AndSaysSoInStatusAndTitle) {
  ConnectRs232();
  EXPECT_EQ(status_.Status(), "Connected to COM5 @9600-N-8-1");
  EXPECT_EQ(status_.Title(), "Lintrova - Connected to COM5 @9600-N-8-1");
  EXPECT_FALSE(manager_->state().disconnected);
  EXPECT_EQ(profile_.Read("Settings", "CommType"), "0");
  EXPECT_TRUE(errors_.Errors().empty());
  EXPECT_EQ(manager_->FirstPort().GetBaudrate(), 9600);
}

TEST_F(ConnectionManagerTest, ASessionLabelReplacesTheConnectedText) {
  parameters_.label = "projector.qts";
  ConnectRs232(2);
  EXPECT_EQ(status_.Status(), "projector.qts");
}

TEST_F(ConnectionManagerTest, ConnectsRaruraWithBothPorts) {
  parameters_.line = {10, 2, 2, 2, 1};
  ConnectRs232(2);
  EXPECT_EQ(status_.Status(), "Connected to COM5 and COM6 @19200-E-7-2 RTS/CTS");
  EXPECT_TRUE(manager_->SecondPort().IsOpen());
  EXPECT_EQ(manager_->SecondPort().GetHandshaking(), 1);
}

TEST_F(ConnectionManagerTest, ConnectFailuresShowTheirMessageAndAskForTheSetupDialog) {
  struct Case {
    const char* what;
    int kind;
    std::string port, port2;
    LineSettings line;
    std::string message;
    std::string reason;  // the system's reason follows the message
  } cases[] = {
      {"no such port",
       0,
       "COM7",
       "COM6",
       {},
       "Unable to open COM7.",
       (dir_ / "gone: No such file or directory.").string()},
      {"bad baud index",
       0,
       "COM5",
       "COM6",
       {30, 0, 3, 0, 0},
       "Unable to set up configuration on COM5.",
       "invalid mode or value"},
      {"bad data bits index",
       0,
       "COM5",
       "COM6",
       {8, 0, 9, 0, 0},
       "Unable to set up configuration on COM5.",
       "invalid mode or value"},
      {"bad handshake index",
       0,
       "COM5",
       "COM6",
       {8, 0, 3, 0, 5},
       "Unable to set flow control/handshake on COM5.",
       "invalid mode or value"},
      {"second port missing",
       2,
       "COM5",
       "COM8",
       {},
       "Unable to open COM8.",
       (dir_ / "gone-too: No such file or directory.").string()},
      {"second port bad handshake",
       2,
       "COM5",
       "COM6",
       {8, 0, 3, 0, 7},
       "Unable to set flow control/handshake on COM5.",
       "invalid mode or value"},
  };
  profile_.Write("Ports", "COM7", (dir_ / "gone").string());
  profile_.Write("Ports", "COM8", (dir_ / "gone-too").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    parameters_.comPort = c.port;
    parameters_.comPort2 = c.port2;
    parameters_.line = c.line;
    errors_.Clear();
    unhandled_.clear();
    manager_->Connect(c.kind);
    PumpPending();
    ASSERT_EQ(errors_.Errors().size(), 1u);
    EXPECT_EQ(errors_.Errors()[0].text, c.message + "\n\n" + c.reason);
    EXPECT_EQ(errors_.Errors()[0].severity, ErrorSeverity::Warning);
    // The value names the port as the user chose it, what was being done
    // and, for a port that is not there, the system's error number.
    const auto e = errors_.Errors()[0];
    const bool open = c.message.rfind("Unable to open ", 0) == 0;
    EXPECT_EQ(e.path + ".", c.message.substr(c.message.rfind(' ') + 1));
    EXPECT_EQ(e.what, open                                               ? "open"
                      : c.message.find("handshake") != std::string::npos ? "set the handshake of"
                                                                         : "set up");
    if (open) {
      EXPECT_EQ(e.error, ENOENT);
    }
    EXPECT_TRUE(Unhandled(UM_CONNECTION_SETUP));
    EXPECT_EQ(status_.Status(), "Disconnected");
    EXPECT_EQ(status_.Title(), "Lintrova - Disconnected");
    EXPECT_FALSE(manager_->state().connectionMade);
    EXPECT_TRUE(manager_->state().disconnected);
    EXPECT_FALSE(manager_->CanReconnect());
    EXPECT_FALSE(manager_->FirstPort().IsOpen());
    EXPECT_FALSE(manager_->SecondPort().IsOpen());
  }
}

TEST_F(ConnectionManagerTest, APortHeldByAnotherProgramCannotBeOpened) {
  testing::PortHolder otherProgram(device1_->SlavePath());
  manager_->Connect(0);
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].text.rfind("Unable to open COM5.\n\n" + device1_->SlavePath() + " is in use by ", 0),
            0u)
      << errors_.Errors()[0].text;
}

TEST_F(ConnectionManagerTest, APortThatAnotherProgramMerelyHasOpenIsRefusedAndTheProgramNamed) {
  // No lock, no exclusive use: both would otherwise read half of the bytes.
  testing::PlainPortHolder otherProgram(device1_->SlavePath());
  manager_->Connect(0);
  EXPECT_FALSE(manager_->state().connectionMade);
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].text, "Unable to open COM5.\n\n" + device1_->SlavePath() +
                                          " is in use by sleep (process " + std::to_string(otherProgram.Pid()) + ").");
  EXPECT_EQ(CSerial::CheckPort("COM5", &profile_), 2);
}

TEST_F(ConnectionManagerTest, AnUnknownKindIsAnInvalidEntry) {
  manager_->Connect(7);
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].text, "Invalid entry\n");
  EXPECT_EQ(errors_.Errors()[0].severity, ErrorSeverity::Warning);
}

TEST_F(ConnectionManagerTest, TheListenerRecordsABurstIn129BytePiecesWithoutTheWindowThread) {
  ConnectRs232();
  std::string burst;
  for (int i = 0; i < 3000; ++i) burst += static_cast<char>('A' + i % 26);
  device1_->Send(burst);
  ASSERT_TRUE(testing::WaitFor([&] { return traffic_.Joined(TrafficCall::Response).size() == burst.size(); }));
  EXPECT_EQ(traffic_.Joined(TrafficCall::Response), burst);
  for (size_t size : traffic_.Sizes(TrafficCall::Response)) EXPECT_LE(size, ConnectionManager::kSerialReadSize);
  EXPECT_FALSE(requests_.TryTake()) << "nothing for the window thread to do";
}

// At the end of a session what the port still holds reaches the record,
// by the listener like every other byte, before the port closes.
TEST_F(ConnectionManagerTest, ABurstLeftInThePortIsDeliveredBeforeThePortCloses) {
  ConnectRs232();
  std::string burst;
  for (int i = 0; i < 300; ++i) burst += static_cast<char>('A' + i % 26);
  device1_->Send(burst);
  manager_->DrainSerialPorts();
  manager_->TearDown();
  EXPECT_EQ(traffic_.Joined(TrafficCall::Response), burst);
  for (size_t size : traffic_.Sizes(TrafficCall::Response)) EXPECT_LE(size, ConnectionManager::kSerialReadSize);
}

TEST_F(ConnectionManagerTest, RaruraShowsTheFirstPortAsCommandsAndTheSecondAsResponses) {
  ConnectRs232(2);
  device1_->Send("POWER ON\r");
  device2_->Send("OK\r");
  ASSERT_TRUE(PumpUntil([&] {
    return traffic_.Joined(TrafficCall::Command) == "POWER ON\r" && traffic_.Joined(TrafficCall::Response) == "OK\r";
  }));
}

// A flood reaches the record whole through the listener alone: the window
// thread reads nothing, so it is never held by a flooding device.
TEST_F(ConnectionManagerTest, AFloodArrivesWholeWithoutTheWindowThread) {
  ConnectRs232();
  const size_t total = 1 << 20;
  std::string data(total, '\0');
  for (size_t i = 0; i < total; ++i) data[i] = static_cast<char>(i * 7);
  std::thread device([&] { device1_->Send(data); });
  const bool whole = testing::WaitFor([&] { return traffic_.Joined(TrafficCall::Response).size() >= total; },
                                      std::chrono::seconds(30));
  device.join();
  ASSERT_TRUE(whole);
  EXPECT_EQ(traffic_.Joined(TrafficCall::Response), data);
  EXPECT_FALSE(requests_.TryTake()) << "nothing for the window thread to do";
}

TEST_F(ConnectionManagerTest, DisconnectAndReconnectFollowTheirEnablingRules) {
  EXPECT_FALSE(manager_->CanDisconnect());
  EXPECT_FALSE(manager_->CanReconnect());
  ConnectRs232();
  EXPECT_TRUE(manager_->CanDisconnect());
  EXPECT_FALSE(manager_->CanReconnect());
  manager_->state().scriptRunning = true;
  EXPECT_FALSE(manager_->CanDisconnect());
  manager_->state().scriptRunning = false;

  manager_->Disconnect();
  PumpPending();
  EXPECT_EQ(status_.Status(), "Disconnected");
  EXPECT_FALSE(manager_->FirstPort().IsOpen());
  EXPECT_TRUE(Unhandled(UM_VIEW_NOTIFY));  // the refresh (256) belongs to the views
  EXPECT_FALSE(manager_->CanDisconnect());
  EXPECT_TRUE(manager_->CanReconnect());

  manager_->Reconnect();
  PumpPending();
  EXPECT_EQ(status_.Status(), "Connected to COM5 @9600-N-8-1");
  EXPECT_TRUE(manager_->FirstPort().IsOpen());
  EXPECT_FALSE(manager_->CanReconnect());
}

TEST_F(ConnectionManagerTest, AnUnpluggedAdapterDisconnectsOnceAndReconnectWorksWhenItIsBack) {
  // The adapter's stable name, as udev would give it.
  const auto link = dir_ / "ttyUSB-projector";
  std::filesystem::create_symlink(device1_->SlavePath(), link);
  profile_.Write("Ports", "COM5", link.string());
  ConnectRs232();

  device1_->Unplug();
  ASSERT_TRUE(PumpUntil([&] { return status_.Status() == "Disconnected"; }));
  EXPECT_FALSE(manager_->FirstPort().IsOpen());
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].severity, ErrorSeverity::Error);
  EXPECT_NE(errors_.Errors()[0].text.find("The serial port COM5 is no longer available"), std::string::npos);
  EXPECT_EQ(errors_.Errors()[0].path, "COM5");
  EXPECT_EQ(errors_.Errors()[0].what, "read from");
  EXPECT_EQ(errors_.Errors()[0].error, EIO);
  EXPECT_TRUE(manager_->CanReconnect());
  PumpPending();
  EXPECT_EQ(requests_.Size(), 0u);  // nothing keeps posting: no busy loop
  EXPECT_EQ(errors_.Errors().size(), 1u);

  // Reconnect while the adapter is still missing fails like any open.
  manager_->Reconnect();
  PumpPending();
  EXPECT_EQ(errors_.Errors().back().text.rfind("Unable to open COM5.\n\n", 0), 0u) << errors_.Errors().back().text;

  // Plugged in again.
  auto replugged = std::make_unique<testing::PseudoTerminal>();
  std::filesystem::remove(link);
  std::filesystem::create_symlink(replugged->SlavePath(), link);
  manager_->Connect(0);
  ASSERT_TRUE(manager_->state().connectionMade);
  replugged->Send("back\r");
  ASSERT_TRUE(PumpUntil([&] { return traffic_.Joined(TrafficCall::Response) == "back\r"; }));
}

TEST_F(ConnectionManagerTest, WriteBytesSendsNothingUntilConnected) {
  EXPECT_FALSE(manager_->WriteBytes("abc", 3));
  ConnectRs232();
  EXPECT_TRUE(manager_->WriteBytes("abc", 3));
  EXPECT_EQ(device1_->Receive(3), "abc");
  manager_->Disconnect();
  PumpPending();
  EXPECT_TRUE(manager_->WriteBytes("def", 3) == false || device1_->ReceiveAvailable().empty());
}

TEST_F(ConnectionManagerTest, WriteBytesInRaruraLeavesOnTheSecondPort) {
  ConnectRs232(2);
  EXPECT_TRUE(manager_->WriteBytes("\r\n", 2));
  EXPECT_EQ(device2_->Receive(2), "\r\n");
  EXPECT_TRUE(manager_->WriteTypedByte('a'));
  EXPECT_EQ(device1_->Receive(1), "a");
  EXPECT_EQ(device1_->ReceiveAvailable(), "");
}

class RecordingSocketLink : public SocketLink {
 public:
  bool Connect(CommType) override { return connectResult; }
  bool SendOnFirstSocket(const char* data, size_t length) override {
    sent.append(data, length);
    return sendResult;
  }
  bool FirstSocketValid() const override { return true; }
  void Close() override { ++closes; }
  bool connectResult = true, sendResult = true;
  std::string sent;
  int closes = 0;
};

class RecordingUsbLink : public UsbLink {
 public:
  bool Connect() override { return true; }
  bool Write(const char* data, size_t length) override {
    written.push_back(std::string(data, length));
    return true;
  }
  void Close() override {}
  std::vector<std::string> written;
};

TEST_F(ConnectionManagerTest, WriteBytesDispatchesToTheSocketAndUsbLinks) {
  RecordingSocketLink socket;
  RecordingUsbLink usb;
  manager_->SetSocketLink(&socket);
  manager_->SetUsbLink(&usb);
  parameters_.address = "127.0.0.9";

  manager_->Connect(1);
  ASSERT_TRUE(manager_->state().connectionMade);
  EXPECT_TRUE(manager_->WriteBytes("hi", 2));
  EXPECT_EQ(socket.sent, "hi");
  socket.sendResult = false;
  EXPECT_FALSE(manager_->WriteBytes("x", 1));
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].text, "An operation was attempted on a disconnected port at 127.0.0.9.\n\n");
  EXPECT_EQ(errors_.Errors()[0].severity, ErrorSeverity::Error);
  EXPECT_EQ(errors_.Errors()[0].path, "127.0.0.9:23");
  EXPECT_EQ(errors_.Errors()[0].what, "write to");
  PumpPending();
  EXPECT_EQ(status_.Status(), "Disconnected");

  manager_->Connect(4);
  EXPECT_TRUE(manager_->WriteBytes("usb", 3));
  EXPECT_EQ(usb.written, (std::vector<std::string>{"usb"}));
  stack_.reset();  // it closes the links on its way out
}

TEST_F(ConnectionManagerTest, KindsWithoutTheirLinkSayTheyAreNotAvailable) {
  manager_->SetSocketLink(nullptr);  // a manager built without the telnet link
  manager_->Connect(3);
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].text, "Rarura TCP/IP connections are not available in this program.");
  EXPECT_FALSE(manager_->state().connectionMade);
  EXPECT_EQ(status_.Status(), "Disconnected");
}

// The device never reads; the port's output fills until it takes nothing.
void FillDevice(CSerial& port, testing::FakeSerialTiming& timing) {
  timing.StallDevice(true);
  const std::string block(4096, 'x');
  // The kernel moves a pseudo-terminal's bytes on in the background, so a
  // full buffer can take a few more bytes a moment later: fill until even
  // after a pause nothing more goes in.
  int quietRounds = 0;
  for (int i = 0; i < 4096 && quietRounds < 3; ++i) {
    size_t written = 0;
    port.Write(block.data(), block.size(), &written, 0);  // a limit of its own: the fill leaves no trace
    if (written < block.size()) {
      quietRounds = written == 0 ? quietRounds + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (quietRounds < 3) FAIL() << "the pseudo-terminal never filled";
}

TEST_F(ConnectionManagerTest, RtsCtsWithCtsNeverRaisedWarnsAndMarksTheCommandNotSent) {
  // Connected as the user connects: Open, Setup, then the RTS/CTS handshake.
  parameters_.line.handshakeIndex = 1;
  ConnectRs232();
  FillDevice(manager_->FirstPort(), timing_);
  errors_.Clear();
  timing_.Clear();
  LastCommands lastCommands;
  CommandEntry entry(*manager_, traffic_, errors_, lastCommands);
  EXPECT_TRUE(entry.SendCommandString("POWER ON\\r"));
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].text, messages::kShortWrite.text);
  // The command is recorded before it goes (so an answer never precedes
  // it); what did not go out is then marked as not sent.
  EXPECT_EQ(traffic_.Joined(TrafficCall::Command), "POWER ON\r");
  EXPECT_EQ(traffic_.Markers().back(), "not sent (write failed): POWER ON");
  EXPECT_EQ(manager_->UnwrittenBytes(), 9u);
  // The 1 ms write constant decides, not the 5000 ms wait.
  EXPECT_EQ(timing_.Waits(), (std::vector<uint32_t>{1}));
}

TEST_F(ConnectionManagerTest, ADeviceThatTakesNoDataIsReportedOnceAndLaterWritesDoNotWait) {
  ConnectRs232();
  FillDevice(manager_->FirstPort(), timing_);
  errors_.Clear();
  timing_.Clear();
  LastCommands lastCommands;
  CommandEntry entry(*manager_, traffic_, errors_, lastCommands);
  EXPECT_TRUE(entry.SendCommandString(std::string(600, 'a')));
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(
      errors_.Errors()[0].text.rfind("254 of 254 bytes could not be written to COM5: the device takes no data.", 0), 0u)
      << errors_.Errors()[0].text;
  EXPECT_EQ(traffic_.Joined(TrafficCall::Command), std::string(254, 'a')) << "the chunk is recorded before it goes";
  EXPECT_EQ(traffic_.Markers().back(), "not sent (write failed): " + std::string(200, 'a') + "... (600 bytes)");
  ASSERT_EQ(timing_.Waits().size(), 1u);
  EXPECT_GE(timing_.Waits()[0], 1000u);  // bounded by the line: a full buffer's time at 9600 baud, at most 5 s
  EXPECT_LE(timing_.Waits()[0], 5000u);
  // Typed keys to the stalled device neither wait nor pile up messages.
  timing_.Clear();
  entry.TypeChar('x');
  EXPECT_EQ(timing_.Waits(), (std::vector<uint32_t>{0}));
  EXPECT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(manager_->UnwrittenBytes(), 255u);
  // Once the device reads again, writes go through.
  timing_.StallDevice(false);
  device1_->ReceiveAvailable();
  EXPECT_TRUE(manager_->WriteBytes("ok", 2));
}

TEST_F(ConnectionManagerTest, RtsLowIsOfferedOnlyForSerialHardwareHandshake) {
  parameters_.line.handshakeIndex = 1;
  ConnectRs232();
  EXPECT_TRUE(manager_->CanToggleRtsLow());
  manager_->ToggleRtsLow();
  EXPECT_TRUE(manager_->state().rtsLow);
  EXPECT_EQ(manager_->FirstPort().GetHandshaking(), 0);
  manager_->ToggleRtsLow();
  EXPECT_EQ(manager_->FirstPort().GetHandshaking(), 1);
  parameters_.type = CommType::TcpIp;
  EXPECT_FALSE(manager_->CanToggleRtsLow());
}

}  // namespace
}  // namespace lintrova
