// The simulated device's command set, the command reader and the control
// commands, fed directly.
#include <gtest/gtest.h>

#include "connections/connection_timeout.h"
#include "sim/command_reader.h"
#include "sim/device_model.h"
#include "sim/fault_injection.h"
#include "sim/options.h"

namespace lintrova::sim {
namespace {

// Routing reads input*output!, so 3*2! puts input 3 on output 2. Input 0 is accepted; input 9 or
// output 5 gives E01; a non-number gives E10. n! routes input n to every output, as the next ROUT?
// shows. Commands ignore case and surrounding blanks. VOL takes up to 100, gives E13 beyond that
// and E10 for an empty value.
TEST(DeviceModel, AnswersItsCommandSetInOrder) {
  // One device, commands in this order: later answers depend on earlier ones.
  const struct {
    // answer is the exact reply with its CR LF. wNcp reads port N's serial settings, and
    // wN*rate,parity,data,stop cp sets them. Port 15 gives E01, unlisted rates and bad fields give
    // E13, a missing field gives E10, and stop bits 1.5 are allowed.
    std::string command, answer;
  } cases[] = {
      {"ROUT?", "Out1 In1 Out2 In2 Out3 In3 Out4 In4\r\n"},
      {"3*2!", "Out2 In3\r\n"},
      {"0*4!", "Out4 In0\r\n"},
      {"9*1!", "E01\r\n"},
      {"1*5!", "E01\r\n"},
      {"x*1!", "E10\r\n"},
      {"5!", "In5 All\r\n"},
      {"rout?", "Out1 In5 Out2 In5 Out3 In5 Out4 In5\r\n"},
      {"POWR?", "Pwr0\r\n"},
      {" powr1 ", "Pwr1\r\n"},
      {"POWR?", "Pwr1\r\n"},
      {"POWR7", "E10\r\n"},
      {"VOL?", "Vol40\r\n"},
      {"VOL=100", "Vol100\r\n"},
      {"VOL=101", "E13\r\n"},
      {"VOL=", "E10\r\n"},
      {"MUTE1", "Mut1\r\n"},
      {"MUTE?", "Mut1\r\n"},
      {"?", "Ver1.00 Ovalis-Sim\r\n"},
      {"**q", "Qry Ovalis-Sim 1.00\r\n"},
      {"w2cp", "Cpn2 Ccp9600,N,8,1\r\n"},
      {"w12*115200,E,7,2cp", "Cpn12 Ccp115200,E,7,2\r\n"},
      {"W12CP", "Cpn12 Ccp115200,E,7,2\r\n"},
      {"w3*9601,N,8,1cp", "E13\r\n"},
      {"w3*9600,X,8,1cp", "E13\r\n"},
      {"w3*9600,N,9,1cp", "E13\r\n"},
      {"w3*9600,N,8,1.5cp", "Cpn3 Ccp9600,N,8,1.5\r\n"},
      {"w15*9600,N,8,1cp", "E01\r\n"},
      {"w3*9600,N,8cp", "E10\r\n"},
      {"\x1b"
       "TC",
       "Tmo0\r\n"},
      {"\x1b"
       "0*180TC",
       "Tmo180\r\n"},
      {"\x1b"
       "TC",
       "Tmo180\r\n"},
      {"\x1b"
       "0*65001TC",
       "E13\r\n"},
      {"\x1b"
       "junk",
       "E10\r\n"},
      {"hello", "E10\r\n"},
      {"", ""},
  };
  // One model serves every row, so state set by an earlier row (routes, power, volume, mute, port
  // settings, time-out) is what later rows read back. The escape TC form reads the time-out,
  // escape 0*nTC sets it, and 65001 gives E13.
  DeviceModel device;
  for (const auto& c : cases) EXPECT_EQ(device.Answer(c.command).reply, c.answer) << c.command;
}

// The first eight characters of TimeoutCommand(1800) set connTimeoutTens to 180. Other commands
// leave it empty, so a caller can tell a time-out change from other answers.
TEST(DeviceModel, TimeOutCommandReportsItsValue) {
  DeviceModel device;
  EXPECT_EQ(device.Answer(TimeoutCommand(1800).substr(0, 8)).connTimeoutTens, 180);
  EXPECT_FALSE(device.Answer("POWR1").connTimeoutTens.has_value());
}

// Lines end at CR or LF and are carried across feeds; empty lines are dropped. **q at the start of
// a line is returned at once without a line end, and what follows forms its own line, while a**q
// is an ordinary line. A line too long to keep becomes ~overlong, and reading resumes after it.
TEST(CommandReader, CutsLinesAndAnswersQuitAtOnce) {
  const struct {
    std::vector<std::string> feeds;
    std::vector<std::string> lines;
  } cases[] = {
      {{"POWR1\r"}, {"POWR1"}},
      {{"PO", "WR1\r\n1*2!\n"}, {"POWR1", "1*2!"}},
      {{"**q"}, {"**q"}},
      {{"**q\x1b"
        "0*180TC\r"},
       {"**q",
        "\x1b"
        "0*180TC"}},
      {{"a**q\r"}, {"a**q"}},  // only at the start of a line
      {{"\r\n\r\n"}, {}},
      {{std::string(300, 'x') + "\rPOWR?\r"}, {"~overlong", "POWR?"}},
  };
  for (const auto& c : cases) {
    CommandReader reader;
    std::vector<std::string> lines;
    for (const auto& feed : c.feeds)
      for (auto& line : reader.Feed(feed)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.feeds[0];
  }
}

// Control commands start with '~'. Flood and garbage need a non-negative count, and the others
// take no argument. The reader's ~overlong marker is not a fault, so an overlong line never
// triggers one.
TEST(FaultInjection, ControlCommandsAndTheirArguments) {
  const struct {
    std::string line;
    std::optional<Fault> fault;
  } cases[] = {
      {"~reset", Fault{FaultKind::Reset}},
      {"~close", Fault{FaultKind::Close}},
      {"~stall", Fault{FaultKind::Stall}},
      {"~refuse", Fault{FaultKind::Refuse}},
      {"~accept", Fault{FaultKind::Accept}},
      {"~flood 100000000", Fault{FaultKind::Flood, 100000000}},
      {"~garbage 10", Fault{FaultKind::Garbage, 10}},
      {"~flood", std::nullopt},
      {"~flood -1", std::nullopt},
      {"~reset now", std::nullopt},
      {"~overlong", std::nullopt},
      {"reset", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseControlCommand(c.line), c.fault) << c.line;
}

// Flood bytes count up from the given start and wrap after 0xff, so 254 gives fe ff 00 01. Two
// fresh garbage sources give equal bytes, and one source gives different bytes on each call.
TEST(FaultInjection, FloodPatternCountsAndGarbageRepeats) {
  std::string bytes(4, '\0');
  FillFloodBytes(254, bytes.data(), bytes.size());
  EXPECT_EQ(bytes, std::string("\xfe\xff\x00\x01", 4));
  GarbageSource a, b;
  EXPECT_EQ(a.Next(32), b.Next(32));
  EXPECT_NE(a.Next(32), a.Next(32));
}

// Options take "--opt value" or "--opt=value", the last occurrence wins, and --password sets the
// administrator password. Bad input returns error text instead of options: the address must be
// loopback (::1 for IPv6), --rarura-base must be 0 to 65530, and passwords must have no blanks and
// must differ.
TEST(SimOptions, ParsesTheCommandLine) {
  auto parsed = ParseOptions({"--address", "127.0.0.9", "--telnet-port=0", "--password", "Abc123", "--no-rarura",
                              "--flood", "100000000", "--pty"});
  ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
  EXPECT_EQ(parsed.options->address, "127.0.0.9");
  EXPECT_EQ(parsed.options->telnetPort, 0);
  EXPECT_EQ(parsed.options->passwords.administrator, "Abc123");
  EXPECT_FALSE(parsed.options->rarura);
  EXPECT_EQ(parsed.options->floodBytes, 100000000u);
  EXPECT_TRUE(parsed.options->pty);
  const auto v6 = ParseOptions({"--address", "::1"});
  ASSERT_TRUE(v6.options.has_value()) << v6.error;
  EXPECT_EQ(v6.options->address, "::1");

  const struct {
    std::vector<std::string> args;
    std::string error;
  } errors[] = {
      {{"--address", "10.0.0.1"},
       "--address: a loopback address (127.0.0.0/8 or ::1); ovalis-sim listens on loopback only"},
      // ::1 is accepted (IPv6 loopback); any other IPv6 address is not.
      {{"--address", "2001:db8::1"},
       "--address: a loopback address (127.0.0.0/8 or ::1); ovalis-sim listens on loopback only"},
      {{"--telnet-port"}, "--telnet-port needs a value"},
      {{"--rarura-base", "65531"}, "--rarura-base: a number from 0 to 65530"},
      {{"--password", "has blank"}, "--password: a password without blanks or control characters"},
      {{"--password", "same", "--user-password", "same"}, "--password and --user-password must differ"},
      {{"-x"}, "unknown option -x (try --help)"},
      {{"stray"}, "unknown option stray (try --help)"},
      {{"--pty=maybe"}, "Could not convert: --pty = maybe (try --help)"},
  };
  for (const auto& e : errors) EXPECT_EQ(ParseOptions(e.args).error, e.error) << e.args[0];
  EXPECT_TRUE(ParseOptions({"--help"}).help);
  EXPECT_EQ(ParseOptions({"--telnet-port", "5", "--telnet-port=7"}).options->telnetPort, 7) << "the last one counts";
}

}  // namespace
}  // namespace lintrova::sim
