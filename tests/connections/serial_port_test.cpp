// The serial port classes against real pseudo-terminals: device names,
// the port check, the error codes, the line settings and handshakes as the
// tty sees them, the chunked write with its handshake pauses and warning,
// and the listener's requests.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "connections/serial_port_list.h"

#include "connections/messages.h"
#include "platform/error_sink.h"
#include "connections/serial_device_name.h"
#include "connections/serial_window.h"
#include "tests/support/fake_serial_timing.h"
#include "tests/support/port_holder.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using namespace serial;
using testing::FakeSerialTiming;
using testing::PseudoTerminal;

class SerialPortTest : public ::testing::Test {
 protected:
  SerialPortTest() : profile_(dir_ / "Lintrova.conf") {
    profile_.Write("Ports", "COM5", device_.SlavePath());
    profile_.Write("Ports", "COM9", (dir_ / "missing-tty").string());
  }
  testing::TempDir dir_;
  ProfileStore profile_;
  PseudoTerminal device_;
  FakeSerialTiming timing_;
};

TEST(SerialDeviceName, FollowsTheNameRules) {
  testing::TempDir dir;
  ProfileStore profile(dir / "Lintrova.conf");
  profile.Write("Ports", "COM3", "/dev/ttyUSB0");
  struct Case {
    const char* name;
    const ProfileStore* ports;
    const char* path;
  } cases[] = {
      {"/dev/pts/7", &profile, "/dev/pts/7"}, {"COM3", &profile, "/dev/ttyUSB0"}, {"com3", &profile, "/dev/ttyUSB0"},
      {"COM4", &profile, "/dev/ttyS3"},       {"COM1", nullptr, "/dev/ttyS0"},    {"COM12", nullptr, "/dev/ttyS11"},
      {"ttyACM0", &profile, "/dev/ttyACM0"},  {"COMX", nullptr, "/dev/COMX"},
  };
  for (const Case& c : cases) EXPECT_EQ(SerialDevicePath(c.name, c.ports), c.path) << c.name;
}

TEST_F(SerialPortTest, CheckPortTellsUsableMissingInUseAndOther) {
  EXPECT_EQ(CSerial::CheckPort("COM5", &profile_), 0);
  EXPECT_EQ(CSerial::CheckPort(device_.SlavePath()), 0);
  EXPECT_EQ(CSerial::CheckPort("COM9", &profile_), 1);
  EXPECT_EQ(CSerial::CheckPort("/nonexistent/ttyS0"), 1);
  EXPECT_EQ(CSerial::CheckPort("/dev/null"), -1);  // exists, but no serial line
  {
    testing::PortHolder otherProgram(device_.SlavePath());
    EXPECT_EQ(CSerial::CheckPort("COM5", &profile_), 2);
    CSerial port(&profile_);
    EXPECT_NE(port.Open("COM5"), kSuccess);
    EXPECT_FALSE(port.IsOpen());
  }
  EXPECT_EQ(CSerial::CheckPort("COM5", &profile_), 0);
}

TEST_F(SerialPortTest, APortThisUserMayNotOpenIsListedWithTheFix) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to play a user outside the port's group";
  const group* dialout = ::getgrnam("dialout");
  if (!dialout) GTEST_SKIP() << "no dialout group on this machine";
  // A serial port as the system sets it up: owned by the group, not open to others.
  ASSERT_EQ(::chown(device_.SlavePath().c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(::chmod(device_.SlavePath().c_str(), 0660), 0);
  int result[2];
  ASSERT_EQ(::pipe(result), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // An ordinary user, not in the group.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    std::string report;
    for (const SerialPortEntry& entry : ProbeSerialPorts(&profile_, 5))
      if (entry.name == "COM5") report += "listed: " + entry.note + "\nas: " + PortLabel(entry) + "\n";
    CSerial port(&profile_);
    report += port.Open("COM5") == serial::SystemError(EACCES) ? "open: " + port.OpenFailure() : "opened";
    (void)!::write(result[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(result[1]);
  std::string report;
  char buffer[1024];
  for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  ::close(result[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string reason = "Permission denied: " + device_.SlavePath() +
                             " may be used only by members of the group 'dialout'.\nAdd your user to it (sudo usermod "
                             "-a -G dialout $USER), then log out and log in again so that the membership takes effect.";
  EXPECT_EQ(report,
            "listed: " + reason + "\nas: COM5 " + device_.SlavePath() + " - permission denied\nopen: " + reason);
}

TEST_F(SerialPortTest, AnOpenPortIsInUseForEveryoneElse) {
  CSerial port(&profile_);
  ASSERT_EQ(port.Open("COM5"), kSuccess);
  EXPECT_EQ(port.DevicePath(), device_.SlavePath());
  EXPECT_EQ(CSerial::CheckPort("COM5", &profile_), 2);
  EXPECT_EQ(port.Open("COM5"), kAlreadyOpen);
  EXPECT_EQ(port.GetLastError(), kAlreadyOpen);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.Close(), kSuccess);
  EXPECT_EQ(port.Close(), kSuccess);
  EXPECT_EQ(CSerial::CheckPort("COM5", &profile_), 0);
}

TEST_F(SerialPortTest, EveryOperationOnAClosedPortSaysNotOpen) {
  CSerial port;
  char buffer[4];
  EXPECT_EQ(port.Setup(9600, 8, 0, 0), kNotOpen);
  EXPECT_EQ(port.SetEventChar(8), kNotOpen);
  EXPECT_EQ(port.SetMask(), kNotOpen);
  EXPECT_EQ(port.WaitEvent(), kNotOpen);
  EXPECT_EQ(port.SetupHandshaking(0), kNotOpen);
  EXPECT_EQ(port.SetupReadTimeouts(0), kNotOpen);
  EXPECT_EQ(port.Write("x"), kNotOpen);
  EXPECT_EQ(port.Read(buffer, sizeof buffer), kNotOpen);
  EXPECT_EQ(port.SetRtsLow(true), kNotOpen);
  EXPECT_EQ(port.Purge(), kNotOpen);
  EXPECT_EQ(port.GetLastError(), kNotOpen);
  EXPECT_EQ(port.GetBaudrate(), -1);
  EXPECT_EQ(port.GetDataBits(), -1);
  EXPECT_EQ(port.GetParity(), -1);
  EXPECT_EQ(port.GetStopBits(), -1);
  EXPECT_EQ(port.GetHandshaking(), -1);
  EXPECT_EQ(port.GetEventMask(), 0u);
  EXPECT_EQ(port.GetEventChar(), 0);
}

TEST_F(SerialPortTest, OpenSetsTheDefaultMaskAndEventCharacter) {
  CSerial port(&profile_);
  ASSERT_EQ(port.Open("COM5"), kSuccess);
  EXPECT_EQ(port.GetEventMask(), kAllEvents);
  EXPECT_EQ(port.GetEventChar(), 0x08);
}

TEST_F(SerialPortTest, SetupReachesTheTty) {
  struct Case {
    int baud, dataBits, parity, stopBits;
  } cases[] = {{9600, 8, 0, 0},  {19200, 7, 2, 2},  {300, 5, 1, 1},
               {14400, 6, 3, 0}, {256000, 8, 4, 0}, {115200, 8, 0, 2}};
  CSerial port(&profile_);
  ASSERT_EQ(port.Open("COM5"), kSuccess);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    ASSERT_EQ(port.Setup(c.baud, c.dataBits, c.parity, c.stopBits), kSuccess);
    EXPECT_EQ(port.GetBaudrate(), c.baud);
    EXPECT_EQ(port.GetDataBits(), c.dataBits);
    EXPECT_EQ(port.GetParity(), c.parity);
    EXPECT_EQ(port.GetStopBits(), c.stopBits);
  }
  // An index that had no table entry arrives as -1 and is refused.
  EXPECT_EQ(port.Setup(-1, 8, 0, 0), kInvalidArgument);
  EXPECT_EQ(port.Setup(9600, -1, 0, 0), kInvalidArgument);
  EXPECT_EQ(port.GetBaudrate(), 115200);
}

TEST_F(SerialPortTest, HandshakeModesAndRtsLow) {
  CSerial port(&profile_);
  ASSERT_EQ(port.Open("COM5"), kSuccess);
  for (int mode : {1, 2, 0}) {
    ASSERT_EQ(port.SetupHandshaking(mode), kSuccess);
    EXPECT_EQ(port.GetHandshaking(), mode);
  }
  ASSERT_EQ(port.SetupHandshaking(2), kSuccess);
  EXPECT_EQ(port.SetupHandshaking(3), kInvalidArgument);
  EXPECT_EQ(port.SetupHandshaking(-1), kInvalidArgument);
  EXPECT_EQ(port.SetupReadTimeouts(3), kInvalidArgument);
  EXPECT_EQ(port.GetHandshaking(), 2);  // unchanged
  ASSERT_EQ(port.SetRtsLow(true), kSuccess);
  EXPECT_EQ(port.GetHandshaking(), 0);  // RTS no longer in handshake mode
  ASSERT_EQ(port.SetRtsLow(false), kSuccess);
  EXPECT_EQ(port.GetHandshaking(), 1);
}

TEST_F(SerialPortTest, APortWithoutOverlappedIoRefusesFiniteTimeouts) {
  CSerial port(&profile_);
  ASSERT_EQ(port.Open("COM5", 0, 0, false), kSuccess);
  char buffer[8];
  EXPECT_EQ(port.WaitEvent(100), kInvalidFunction);
  EXPECT_EQ(port.Read(buffer, sizeof buffer, nullptr, 100), kInvalidFunction);
  EXPECT_EQ(port.Write("abc", nullptr, 100), kInvalidFunction);
  EXPECT_EQ(device_.ReceiveAvailable(), "");
}

TEST_F(SerialPortTest, ReadsAndWaitsForEvents) {
  CSerial port(&profile_);
  ASSERT_EQ(port.Open("COM5", 0, 0, true), kSuccess);
  EXPECT_EQ(port.WaitEvent(10), kTimedOut);
  device_.Send("hello");
  ASSERT_EQ(port.WaitEvent(5000), kSuccess);
  EXPECT_EQ(port.GetEventType(), kEventRxChar);
  ASSERT_TRUE(testing::WaitFor([&] { return port.InputQueued() == 5; }));
  char buffer[16];
  size_t got = 0;
  ASSERT_EQ(port.Read(buffer, sizeof buffer, &got), kSuccess);
  EXPECT_EQ(std::string(buffer, got), "hello");
  ASSERT_EQ(port.Read(buffer, sizeof buffer, &got), kSuccess);  // non-blocking: nothing there
  EXPECT_EQ(got, 0u);
}

TEST_F(SerialPortTest, BlockWritesGoOutInSixteenByteChunks) {
  CSerial port(&profile_, timing_);
  ASSERT_EQ(port.Open("COM5", 0, 0, true), kSuccess);
  const std::string data = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 40 bytes
  size_t written = 0;
  ASSERT_EQ(port.Write(data.data(), data.size(), &written), kSuccess);
  EXPECT_EQ(written, 40u);
  EXPECT_EQ(device_.Receive(40), data);
  EXPECT_TRUE(timing_.Pauses().empty());  // no handshake, no pauses

  // Under hardware handshake every chunk is followed by 100 ms: 16 + 16 + 8.
  ASSERT_EQ(port.SetupHandshaking(1), kSuccess);
  ASSERT_EQ(port.Write(data.data(), data.size(), &written), kSuccess);
  EXPECT_EQ(device_.Receive(40), data);
  EXPECT_EQ(timing_.Pauses(), (std::vector<uint32_t>{100, 100, 100}));
}

// Fills the device's input until it takes no more, with the device stalled;
// returns the bytes that went in. The kernel moves a pseudo-terminal's data
// between its buffers on its own time, so room can appear just after a
// write found none: the fill goes on until several writes in a row, a while
// apart, take nothing.
size_t FillDevice(CSerial& port, FakeSerialTiming& timing) {
  timing.StallDevice(true);
  const std::string block(4096, 'x');
  size_t total = 0;
  int emptyInARow = 0;
  for (int i = 0; i < 4096 && emptyInARow < 3; ++i) {
    size_t written = 0;
    const Error e = port.Write(block.data(), block.size(), &written, 0);
    total += written;
    if (e != kTimedOut || written != 0) {
      emptyInARow = 0;
      continue;
    }
    ++emptyInARow;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (emptyInARow < 3) ADD_FAILURE() << "the pseudo-terminal never filled";
  return total;
}

// A call that ends short says so once, however many of its bytes went out:
// room that still appears in the pseudo-terminal may let a call go out whole
// (and quietly), so calls are made until one ends short.
TEST_F(SerialPortTest, AShortWriteWarnsOncePerCall) {
  ErrorList errors;
  CSerial port(&profile_, timing_);
  port.SetErrorSink(&errors);
  ASSERT_EQ(port.Open("COM5", 0, 0, true), kSuccess);
  size_t sent = FillDevice(port, timing_);
  ASSERT_EQ(port.SetupHandshaking(1), kSuccess);
  ASSERT_EQ(port.SetupReadTimeouts(2), kSuccess);                       // what Open picks under hardware handshake
  const std::string data = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 16 + 16 + 8
  size_t written = 0;
  auto writeUntilShort = [&] {
    for (int call = 0; call < 100; ++call) {
      const size_t warned = errors.Errors().size();
      timing_.Clear();
      written = 99;
      ASSERT_EQ(port.Write(data.data(), data.size(), &written), kSuccess);
      sent += written;
      if (written < data.size()) {
        ASSERT_EQ(errors.Errors().size(), warned + 1) << "one warning for the call that ended short";
        // The call ends at the chunk the device did not take: a pause
        // follows each whole chunk, none the gap, and nothing after it goes.
        EXPECT_EQ(timing_.Pauses(), std::vector<uint32_t>(written / 16, 100));
        return;
      }
      ASSERT_EQ(errors.Errors().size(), warned) << "a call that went out whole says nothing";
    }
    FAIL() << "the device never stopped taking data";
  };
  writeUntilShort();
  const auto warning = errors.Errors().at(0);
  EXPECT_EQ(warning.text, messages::kShortWrite.text);
  EXPECT_EQ(warning.severity, ErrorSeverity::Warning);
  EXPECT_EQ(warning.path, "COM5");
  EXPECT_EQ(warning.what, "write to");
  writeUntilShort();  // a new call warns again
  EXPECT_EQ(errors.Errors().size(), 2u);
  // `written` is the prefix that went out: the last thing the device got.
  const std::string got = device_.Receive(sent, std::chrono::seconds(30));
  ASSERT_EQ(got.size(), sent);
  EXPECT_EQ(got.substr(got.size() - written), data.substr(0, written));
}

TEST_F(SerialPortTest, AStalledHardwareHandshakeWriteTimesOutAfterFiveSeconds) {
  CSerial port(&profile_, timing_);
  ASSERT_EQ(port.Open("COM5", 0, 0, true), kSuccess);
  FillDevice(port, timing_);
  ASSERT_EQ(port.SetupHandshaking(1), kSuccess);
  ASSERT_EQ(port.SetupReadTimeouts(0), kSuccess);  // no write time-out constant
  timing_.Clear();
  EXPECT_EQ(port.Write("abc"), kTimedOut);
  EXPECT_EQ(timing_.Waits(), (std::vector<uint32_t>{5000}));
}

TEST_F(SerialPortTest, TheListenerPostsOneRequestPerBurstUntilReadDrainsThePort) {
  RequestQueue window;
  CSerialWnd port(&profile_);
  ASSERT_EQ(port.Open("COM5", &window, 0, 7), kSuccess);
  EXPECT_TRUE(port.ListenerActive());
  device_.Send("abc");
  auto request = window.WaitTake(std::chrono::seconds(5));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->message, UM_SERIAL_EVENT);
  EXPECT_EQ(CSerialWnd::EventOf(request->wParam), kEventRxChar);
  EXPECT_EQ(request->lParam, 7);
  // More data before the read: no second request, the first still stands.
  device_.Send("def");
  ASSERT_TRUE(testing::WaitFor([&] { return port.InputQueued() == 6; }));
  EXPECT_EQ(window.Size(), 0u);
  char buffer[16];
  size_t got = 0;
  ASSERT_EQ(port.Read(buffer, sizeof buffer, &got), kSuccess);
  EXPECT_EQ(std::string(buffer, got), "abcdef");
  device_.Send("g");
  EXPECT_TRUE(window.WaitTake(std::chrono::seconds(5)));
  EXPECT_EQ(port.Close(), kSuccess);
  EXPECT_FALSE(port.ListenerRunning());
}

TEST_F(SerialPortTest, AHungUpDeviceEndsTheListenerAfterOneRequest) {
  RequestQueue window;
  CSerialWnd port(&profile_);
  ASSERT_EQ(port.Open("COM5", &window), kSuccess);
  device_.Unplug();
  auto request = window.WaitTake(std::chrono::seconds(5));
  ASSERT_TRUE(request);
  EXPECT_TRUE(CSerialWnd::EventOf(request->wParam) & kEventError);
  EXPECT_TRUE(CSerialWnd::ErrorsOf(request->wParam) & kLineIoError);
  EXPECT_TRUE(testing::WaitFor([&] { return !port.ListenerActive(); }));
  EXPECT_EQ(window.Size(), 0u);
  char buffer[4];
  EXPECT_TRUE(IsSystemError(port.Read(buffer, sizeof buffer)));
}

}  // namespace
}  // namespace lintrova

namespace lintrova {
namespace {

// The permission hint describes the device as it is: only a device that the
// group dialout may use sends the user to join dialout.
TEST(SerialPermissionHint, NamesTheRealGroupAndModeAndSuggestsDialoutOnlyForIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the device another owner";
  testing::PseudoTerminal device;
  const std::string path = device.SlavePath();
  ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  std::string hint = serial::OpenFailureText(EACCES, path, "");
  EXPECT_EQ(hint, "Permission denied: " + path +
                      " belongs to user 'root' and group 'root' with mode crw-------.\nOnly its owner may use it; a "
                      "udev rule can give it to a group of yours, such as 'dialout'.");
  EXPECT_EQ(hint.find("usermod"), std::string::npos);
  if (const group* dialout = ::getgrnam("dialout")) {
    ASSERT_EQ(::chown(path.c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    hint = serial::OpenFailureText(EACCES, path, "");
    EXPECT_NE(hint.find("sudo usermod -a -G dialout $USER"), std::string::npos) << hint;
  }
}

}  // namespace
}  // namespace lintrova
