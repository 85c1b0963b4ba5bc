// The command-line grammar as a table of lines and what they select.
#include "settings/command_line.h"
#include "settings/host_address.h"

#include <gtest/gtest.h>

namespace lintrova {
namespace {

// One row of the TCP/IP table: the command line and the options it must yield. raruraPort is only
// compared when rarura is true, so rows without the second link leave it at 0.
struct IpCase {
  const char* line;
  const char* address;
  int port;
  bool passwordGiven;
  const char* password;
  bool rarura;
  int raruraPort;
};

class IpSpecTest : public ::testing::TestWithParam<IpCase> {};

TEST_P(IpSpecTest, SelectsTheConnection) {
  const IpCase& c = GetParam();
  const CommandLineResult r = ParseCommandLine(c.line);
  // The streamed text is only built when the assertion fails, that is when r.error is set, so
  // r.error->text is read only when r.error holds a value.
  ASSERT_FALSE(r.error) << r.error->text;
  EXPECT_TRUE(r.options.tcpip);
  EXPECT_EQ(r.options.address, c.address);
  EXPECT_EQ(r.options.telnetPort, c.port);
  EXPECT_EQ(r.options.passwordGiven, c.passwordGiven);
  EXPECT_EQ(r.options.password, c.password);
  EXPECT_EQ(r.options.raruraTcpip, c.rarura);
  if (c.rarura) {
    EXPECT_EQ(r.options.raruraTelnetPort, c.raruraPort);
  }
}

// Rows cover switch names in any case, blanks around '=' and ',', the default port 23 when none is
// given, and a port of 0 followed by a password falling back to 23. They also cover other switches
// placed before or after /IP, and /COM given with /IP, which leaves the /IP values untouched. A
// slash inside a value stays in it: Pass/Word is one password.
INSTANTIATE_TEST_SUITE_P(
    Grammar, IpSpecTest,
    ::testing::Values(IpCase{"/ip=127.0.0.1", "127.0.0.1", 23, false, "", false, 0},
                      IpCase{"/IP=127.0.0.1,2001", "127.0.0.1", 2001, false, "", false, 0},
                      IpCase{"/IP=127.0.0.1,2001,Secret /RARURA=2002", "127.0.0.1", 2001, true, "Secret", true, 2002},
                      IpCase{"/ip=127.0.0.1,2001,Secret /rarura=2002", "127.0.0.1", 2001, true, "Secret", true, 2002},
                      IpCase{"/IP=127.0.0.1,0,pw", "127.0.0.1", 23, true, "pw", false, 0},
                      IpCase{"/IP=127.0.0.1,65535 /RARURA=1", "127.0.0.1", 65535, false, "", true, 1},
                      IpCase{"/IP=127.0.0.1,2001 /RARURA=2003", "127.0.0.1", 2001, false, "", true, 2003},
                      IpCase{"/IP = 127.0.0.1 , 2001 , MiXed", "127.0.0.1", 2001, true, "MiXed", false, 0},
                      IpCase{"/nopopup /ip=my-host", "MY-HOST", 23, false, "", false, 0},
                      IpCase{"/IP=127.0.0.1 /NOPOPUP", "127.0.0.1", 23, false, "", false, 0},
                      IpCase{"/IP=projector.av.example,23,pw", "projector.av.example", 23, true, "pw", false, 0},
                      // Values are read from their own switch: what follows is never part of them.
                      IpCase{"/IP=127.0.0.1,2001,pw /nocolor", "127.0.0.1", 2001, true, "pw", false, 0},
                      IpCase{"/IP=127.0.0.1,2001,pw /NOPOPUP /RARURA=2002 /quoril", "127.0.0.1", 2001, true, "pw", true,
                             2002},
                      IpCase{"/nocolor /IP=127.0.0.1,2001,pw /nopopup", "127.0.0.1", 2001, true, "pw", false, 0},
                      IpCase{"/IP=127.0.0.1,2001,Pass/Word", "127.0.0.1", 2001, true, "Pass/Word", false, 0},
                      IpCase{"/IP=127.0.0.5 /COM1,9600,N,8,1,N", "127.0.0.5", 23, false, "", false, 0},
                      IpCase{"/COM1,9600,N,8,1,N /IP=127.0.0.5,2001", "127.0.0.5", 2001, false, "", false, 0},
                      // IPv6 (an extension of ours), with or without brackets, kept in normal form.
                      IpCase{"/IP=[::1],2001", "::1", 2001, false, "", false, 0},
                      IpCase{"/ip=[FE80:0:0::1],23,Secret /RARURA=2002", "fe80::1", 23, true, "Secret", true, 2002},
                      IpCase{"/IP=::1", "::1", 23, false, "", false, 0}));

// id is the message id the error must carry. Rows for ports outside 1 to 65535 expect 0 there.
struct ErrorCase {
  const char* line;
  int id;
  PromptIcon icon;
};

class CommandLineErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineErrorTest, ReportsTheMessageWithTheWholeLine) {
  const ErrorCase& c = GetParam();
  const CommandLineResult r = ParseCommandLine(c.line);
  ASSERT_TRUE(r.error) << c.line;
  EXPECT_EQ(r.error->message.id, c.id);
  EXPECT_EQ(r.error->icon, c.icon);
  // The text must quote the whole line from its start, a quote mark followed by the line, e.g.
  // '/IP=300.1.1.1.
  EXPECT_NE(r.error->text.find(std::string("'") + c.line), std::string::npos) << r.error->text;
}

// Malformed addresses and host names give 61469. A switch without its '=' gives 61528, including a
// bare /RARURA after /COM. Faults in a /COM spec give 61525 with the Error icon: five fields, a
// rate out of range or not a number, bad parity, an empty /RARURA=, or N/RARURA=COM2 glued onto
// the handshake field.
INSTANTIATE_TEST_SUITE_P(Grammar, CommandLineErrorTest,
                         ::testing::Values(ErrorCase{"/IP=300.1.1.1", 61469, PromptIcon::Warning},
                                           ErrorCase{"/IP127.0.0.1", 61528, PromptIcon::Warning},
                                           ErrorCase{"/IP=127.0.0.1,2001 /RARURA2002", 61528, PromptIcon::Warning},
                                           ErrorCase{"/IP=1..2.3", 61469, PromptIcon::Warning},
                                           ErrorCase{"/IP=-host", 61469, PromptIcon::Warning},
                                           ErrorCase{"/COM1,9600,N,8,1", 61525, PromptIcon::Error},
                                           // Rates outside the table are taken from 50 to 4000000 only.
                                           ErrorCase{"/COM1,4000001,N,8,1,N", 61525, PromptIcon::Error},
                                           ErrorCase{"/COM1,49,N,8,1,N", 61525, PromptIcon::Error},
                                           ErrorCase{"/COM1,96k,N,8,1,N", 61525, PromptIcon::Error},
                                           ErrorCase{"/COM1,9600,N,8,1,N/RARURA=COM2", 61525, PromptIcon::Error},
                                           ErrorCase{"/COM1,9600,X,8,1,N", 61525, PromptIcon::Error},
                                           ErrorCase{"/COM1,9600,N,8,1,N /RARURA=", 61525, PromptIcon::Error},
                                           ErrorCase{"/COM1,9600,N,8,1,N /RARURA", 61528, PromptIcon::Warning},
                                           // Ports outside 1 to 65535 are refused where they are given,
                                           // not left to fail when the connection is made.
                                           ErrorCase{"/IP=127.0.0.1,abc", 0, PromptIcon::Warning},
                                           ErrorCase{"/IP=127.0.0.1,65536", 0, PromptIcon::Warning},
                                           ErrorCase{"/IP=127.0.0.1,9999999,pw", 0, PromptIcon::Warning},
                                           ErrorCase{"/IP=127.0.0.1,2001 /RARURA=99999", 0, PromptIcon::Warning},
                                           ErrorCase{"/IP=127.0.0.1,2001 /RARURA=0", 0, PromptIcon::Warning}));

// The exact text has two line breaks after the quoted line and two blanks between sentences. tcpip
// stays false, so a refused port selects no connection.
TEST(CommandLine, APortOutOfRangeSaysWhichRangeIsValid) {
  const auto r = ParseCommandLine("/IP=127.0.0.1,0");
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->text,
            "'/IP=127.0.0.1,0'\n\nholds a port number outside 1 to 65535.  Please give a port from 1 to 65535 "
            "and try again.");
  EXPECT_FALSE(r.options.tcpip);
}

// settings holds table indices in the order rate, parity, data bits, stop bits, handshake, plus
// the literal rate when it is not in the table. The rows show parity N, O, EVEN, Mark, S as 0 to
// 4, data bits 5 to 8 as 0 to 3, stop bits 1, 1.5 and 2 as 0 to 2, and handshake None, Hw, Sw as 0
// to 2.
struct ComCase {
  const char* line;
  const char* port;
  const char* port2;
  LineSettings settings;
};

class ComSpecTest : public ::testing::TestWithParam<ComCase> {};

TEST_P(ComSpecTest, ParsesPortAndIndices) {
  const ComCase& c = GetParam();
  const CommandLineResult r = ParseCommandLine(c.line);
  ASSERT_FALSE(r.error) << r.error->text;
  EXPECT_TRUE(r.options.rs232);
  EXPECT_EQ(r.options.comPort, c.port);
  // Only rows that name a second port expect raruraRs232 to be set.
  EXPECT_EQ(r.options.raruraRs232, *c.port2 != 0);
  EXPECT_EQ(r.options.comPort2, c.port2);
  EXPECT_EQ(r.options.line, c.settings);
}

// Blanks around fields are ignored and names are upper-cased (com1 gives COM1). 10000 is not in
// the table, so it takes index 8, the one 9600 gets, and keeps 10000 as the sixth field. 921600
// and 4000000 take 17, like 256000.
INSTANTIATE_TEST_SUITE_P(Grammar, ComSpecTest,
                         ::testing::Values(ComCase{"/com1,9600,n,8,1,n", "COM1", "", {8, 0, 3, 0, 0}},
                                           ComCase{"/COM12,115200,EVEN,7,2,HW", "COM12", "", {15, 2, 2, 2, 1}},
                                           ComCase{"/COM3,300,Mark,5,1.5,Sw", "COM3", "", {0, 3, 0, 1, 2}},
                                           ComCase{"/COM1,9600,N,8,1,N /RARURA=COM2", "COM1", "COM2", {8, 0, 3, 0, 0}},
                                           ComCase{"/COM1, 256000 , S ,6 , 2, NONE", "COM1", "", {17, 4, 1, 2, 0}},
                                           ComCase{"/nocolor /COM4,9600,O,8,1,N /nopopup", "COM4", "", {8, 1, 3, 0, 0}},
                                           // A rate outside the table: the nearest table rate below it, and the rate.
                                           ComCase{"/COM1,921600,N,8,1,N", "COM1", "", {17, 0, 3, 0, 0, 921600}},
                                           ComCase{"/COM1,4000000,N,8,1,N", "COM1", "", {17, 0, 3, 0, 0, 4000000}},
                                           ComCase{"/COM1,250,N,8,1,N", "COM1", "", {0, 0, 3, 0, 0, 250}},
                                           ComCase{"/COM1,50,N,8,1,N", "COM1", "", {0, 0, 3, 0, 0, 50}},
                                           ComCase{"/COM2,10000,E,7,1,N", "COM2", "", {8, 2, 2, 0, 0, 10000}}));

// Help is set and no error is reported even though the /IP address is bad. /nopopup and /NOCOLOR
// are still read, but /QUORIL is not. The last check shows /? is found among words that are not
// switches.
TEST(CommandLine, HelpWinsOverEverythingButTheDisplayFlags) {
  const auto r = ParseCommandLine("/IP=300.1.1.1 /nopopup /help /NOCOLOR /QUORIL");
  EXPECT_TRUE(r.options.help);
  EXPECT_FALSE(r.error);
  EXPECT_TRUE(r.options.noPopup);
  EXPECT_TRUE(r.options.noColor);
  EXPECT_FALSE(r.options.maker);
  EXPECT_TRUE(ParseCommandLine("x /? y").options.help);
}

TEST(CommandLine, BothConnectionsGivenKeepTheirOwnValues) {
  // TCP/IP wins when both are given; neither reads the other's fields.
  const auto r = ParseCommandLine("/IP=127.0.0.5,2001,Secret /COM3,9600,E,7,1,N /nopopup");
  ASSERT_FALSE(r.error) << r.error->text;
  EXPECT_TRUE(r.options.tcpip);
  EXPECT_EQ(r.options.password, "Secret");
  EXPECT_EQ(r.options.telnetPort, 2001);
  EXPECT_TRUE(r.options.rs232);
  EXPECT_EQ(r.options.comPort, "COM3");
  // The /COM3 line settings are kept in full: index 8 for 9600, E as 2, 7 bits as 2.
  EXPECT_EQ(r.options.line, (LineSettings{8, 2, 2, 0, 0}));
  EXPECT_TRUE(r.options.noPopup);
}

// Without /IP or /COM, neither connection is selected and no error is raised.
TEST(CommandLine, FlagsWithoutAConnection) {
  const auto r = ParseCommandLine("/Quoril /NoPopup");
  EXPECT_FALSE(r.error);
  EXPECT_TRUE(r.options.maker);
  EXPECT_TRUE(r.options.noPopup);
  EXPECT_FALSE(r.options.tcpip || r.options.rs232);
}

// IPv4 needs exactly four decimal parts of 0 to 255, leading zeros allowed, nothing around them. A
// part as large as 99999999999 is refused. Host names may begin with a digit, but have no empty
// label, underscore, hyphen at a label's edge or trailing dot, and nothing that reads as a number
// or dotted number.
TEST(CommandLine, AddressAndHostNameChecks) {
  for (const char* good : {"0.0.0.0", "127.0.0.1", "255.255.255.255", "0127.000.0.01"})
    EXPECT_TRUE(IsValidIpAddress(good)) << good;
  for (const char* bad :
       {"", "256.1.1.1", "1.2.3", "1.2.3.4.5", "1..2.3", "a.b.c.d", "1.2.3.4 ", "1.2.3.256", "99999999999.1.1.1"})
    EXPECT_FALSE(IsValidIpAddress(bad)) << bad;
  for (const char* good : {"my-host", "projector.av.example", "9lives", "4k-projector", "PROJ01"})
    EXPECT_TRUE(IsValidHostName(good)) << good;
  for (const char* bad : {"", "-host", "host-", "a..b", "300.1.1.1", "2002", "host_1", "a.-b", "host."})
    EXPECT_FALSE(IsValidHostName(bad)) << bad;
}

// IPv6 addresses (an extension of ours): normal form without brackets, and
// shown in brackets; IPv4 addresses and names are left to their own rules.
TEST(CommandLine, Ipv6AddressesAreNormalizedAndShownInBrackets) {
  // Normal form is lower case with a zero run written as "::". In 2001:db8::a:0:0:1 both zero runs
  // are two groups long and the first keeps the "::", so the text comes back unchanged. An IPv4
  // tail stays dotted decimal.
  const std::pair<const char*, const char*> good[] = {{"::1", "::1"},
                                                      {"[::1]", "::1"},
                                                      {"FE80::0:1", "fe80::1"},
                                                      {"2001:db8::a:0:0:1", "2001:db8::a:0:0:1"},
                                                      {"::ffff:127.0.0.1", "::ffff:127.0.0.1"}};
  for (const auto& [typed, normal] : good) EXPECT_EQ(NormalizeIpv6Address(typed), normal) << typed;
  // Refused: unmatched or doubled brackets, a zone suffix, nine groups, a triple colon, a non-hex
  // digit, and IPv4 addresses or host names.
  for (const char* bad :
       {"", "[]", "127.0.0.1", "my-host", "[::1", "::1]", ":::1", "fe80::1%lo", "1:2:3:4:5:6:7:8:9", "[[::1]]", "::g"})
    EXPECT_FALSE(NormalizeIpv6Address(bad)) << bad;
  // ShownAddress brackets only IPv6. NormalizeDeviceAddress drops IPv6 brackets, strips leading
  // zeros from IPv4 parts and refuses brackets around a host name.
  EXPECT_EQ(ShownAddress("::1"), "[::1]");
  EXPECT_EQ(ShownAddress("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ShownAddress("my-host"), "my-host");
  EXPECT_EQ(NormalizeDeviceAddress("[::1]"), "::1");
  EXPECT_EQ(NormalizeDeviceAddress("010.0.0.1"), "10.0.0.1");
  EXPECT_FALSE(NormalizeDeviceAddress("[my-host]"));
}

// Exactly six fields are needed. Empty fields from doubled or trailing commas are not counted, so
// the second line still has six, while a seventh real field fails.
TEST(CommandLine, CountComFieldsTreatsRunsOfCommasAsOne) {
  EXPECT_TRUE(CountComFields("/COM1,9600,N,8,1,N"));
  EXPECT_TRUE(CountComFields("/COM1,,9600,N,8,,1,N,"));
  EXPECT_FALSE(CountComFields("/COM1,9600,N,8,1"));
  EXPECT_FALSE(CountComFields("/COM1,9600,N,8,1,N,X"));
}

// The opening, a span near the end and the exact byte length are all pinned, so any change to the
// wording or size of the text fails here.
TEST(CommandLine, HelpTextIsExact) {
  const std::string& text = HelpText();
  EXPECT_EQ(text.rfind("Lintrova Command Line Help Guide:\n\n/HELP or /?\n", 0), 0u);
  EXPECT_NE(text.find("\t<stop_bits> - 1, 1.5, and 2.\n\t<hand_shake> - None, Hw, and Sw, where 'Hw' is "
                      "hardware RTS/CTS and 'Sw' is software Xon/Xoff.\n\n\n(Note: /rarura configuration "
                      "must be present right after /ip or /com)\n"),
            std::string::npos);
  EXPECT_EQ(text.size(), 969u);
}

}  // namespace
}  // namespace lintrova
