// The set-up pages' rules: loading, validation with focus and messages, what
// OK stores, and the Set Com Port command.
#include <gtest/gtest.h>

#include "connections/connection_setup.h"
#include "connections/rs232_page.h"
#include "connections/set_com_port.h"
#include "connections/tcpip_page.h"
#include "settings/settings.h"
#include "settings/settings_table.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Each test gets a directory of its own with a p.conf profile inside it, so every test starts from
// a profile nothing else has written.
class SetupPages : public ::testing::Test {
 protected:
  TempDir dir_;
  // store_ is declared after dir_ because members are built in declaration order, so the
  // directory's path exists before the store is made from it.
  ProfileStore store_{dir_ / "p.conf"};
};

// COM9 is stored but was not probed, so the first probed port is taken and port2 falls on the
// second. Baudrate 15 loads as stored. Data bits load as index 3 with nothing stored. CommType 2
// sets the rarura flag.
TEST_F(SetupPages, Rs232LoadsStoredValuesAndFallsBackToTheFirstProbedPort) {
  store_.WriteProfileString("Settings", "ComPortNum", "COM9");
  store_.WriteProfileInt("Settings", "Baudrate", 15);
  store_.WriteProfileInt("Settings", "CommType", 2);
  const auto f = LoadRs232Page(store_, {"COM1", "COM2", "COM3"});
  EXPECT_EQ(f.port, "COM1") << "COM9 was not found by probing";
  EXPECT_EQ(f.port2, "COM2");
  EXPECT_EQ(f.baud, 15);
  EXPECT_EQ(f.dataBits, 3);
  EXPECT_TRUE(f.rarura);
}

TEST_F(SetupPages, Rs232StoresItsFieldsAndTheConnectionType) {
  auto f = LoadRs232Page(store_, {"COM1", "COM2"});
  f.rarura = true;
  f.port2 = "COM2";
  f.parity = 2;
  // The second argument false makes a talking page: a failed check carries a message, which the
  // quiet call on the rarura case shows is left out when it is true.
  const auto check = StoreRs232Page(f, false, store_);
  EXPECT_TRUE(check.valid);
  EXPECT_EQ(store_.GetProfileInt("Settings", "CommType", -1), 2);
  EXPECT_EQ(store_.GetProfileInt("Settings", "Parity", -1), 2);
  EXPECT_EQ(store_.GetProfileString("Settings", "ComPortNum2", ""), "COM2");
}

TEST_F(SetupPages, Rs232RefusesEqualRaruraPortsAndUnmatchedTexts) {
  auto f = LoadRs232Page(store_, {"COM1"});
  f.rarura = true;
  // Both Rarura ports name the same device, so the check fails with focus on the second port and a
  // warning icon.
  f.port2 = f.port;
  auto check = StoreRs232Page(f, false, store_);
  EXPECT_FALSE(check.valid);
  EXPECT_EQ(check.focus, Rs232Field::Port2);
  ASSERT_TRUE(check.message);
  EXPECT_EQ(check.message->text.rfind("In Rarura Mode, the Com Ports must be different.", 0), 0u);
  EXPECT_EQ(check.message->icon, PromptIcon::Warning);
  EXPECT_FALSE(StoreRs232Page(f, true, store_).message) << "a quiet page shows nothing";

  f.rarura = false;
  // A baud of -1 means no list entry is selected and only the typed text counts. "1152" begins a
  // list entry, so the first such entry, index 15, is selected into f. The check still fails,
  // focused on the baud field, but shows no message.
  f.baud = -1;
  f.baudText = "1152";
  check = StoreRs232Page(f, false, store_);
  EXPECT_FALSE(check.valid);
  EXPECT_EQ(check.focus, Rs232Field::Baud);
  EXPECT_EQ(f.baud, 15) << "the first entry that begins with the typed text is selected";
  EXPECT_FALSE(check.message);

  f.baud = -1;
  // Text that neither begins a list entry nor reads as a number fails with the matching message,
  // and the profile keeps no Baudrate at all.
  f.baudText = "fast";  // a number would be a rate of its own
  check = StoreRs232Page(f, false, store_);
  ASSERT_TRUE(check.message);
  EXPECT_EQ(check.message->text, "No matching selection found.  Please try again.");
  EXPECT_FALSE(store_.Read("Settings", "Baudrate")) << "nothing is stored from an invalid page";
}

struct AddressCase {
  const char* typed;
  bool valid;
  const char* stored;
};

// A typed rate from 50 to 4000000 is stored as a custom rate, along with the index of the nearest
// list rate at or below it. For example, 10000 stores index 8 and 250000 stores 16, while 921600
// and 4000000 both store 17. The spaces around " 250000 " do not matter, and 49 or 4000001 is
// refused.
TEST_F(SetupPages, Rs232TakesATypedRateOutsideTheListAsACustomRate) {
  const struct {
    const char* typed;
    bool valid;
    int baudIndex;   // stored "Baudrate": the nearest list rate at or below
    int customBaud;  // stored "CustomBaudrate"
  } cases[] = {
      {"921600", true, 17, 921600}, {" 250000 ", true, 16, 250000},
      {"10000", true, 8, 10000},    {"4000000", true, 17, 4000000},
      {"50", true, 0, 50},          {"4000001", false, 0, 0},
      {"49", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh directory and store per case, so a rate stored by an earlier case cannot satisfy
    // this one's checks.
    TempDir dir;
    ProfileStore store(dir / "p.conf");
    auto f = LoadRs232Page(store, {"COM1"});
    f.baud = -1;
    f.baudText = c.typed;
    const auto check = StoreRs232Page(f, false, store);
    EXPECT_EQ(check.valid, c.valid);
    if (!c.valid) {
      EXPECT_EQ(check.focus, Rs232Field::Baud);
      ASSERT_TRUE(check.message);
      EXPECT_EQ(check.message->text.rfind("The Baud Rate must be one of the list or a number from 50 to 4000000.", 0),
                0u);
      EXPECT_FALSE(store.Read("Settings", "Baudrate")) << "nothing is stored";
      continue;
    }
    EXPECT_EQ(GetSetting(store, settings::Baudrate), c.baudIndex);
    EXPECT_EQ(GetSetting(store, settings::CustomBaudrate), c.customBaud);
    // Loading again shows the typed rate.
    const auto again = LoadRs232Page(store, {"COM1"});
    EXPECT_EQ(again.customBaud, c.customBaud);
    EXPECT_EQ(again.baudText, std::to_string(c.customBaud));
  }
  // Choosing a list rate again drops the custom one.
  auto f = LoadRs232Page(store_, {"COM1"});
  f.baud = -1;
  f.baudText = "921600";
  ASSERT_TRUE(StoreRs232Page(f, false, store_).valid);
  // Selecting list index 15 after a custom rate stores CustomBaudrate 0. LoadLineSettings then
  // reports no custom rate, so the line uses the list rate.
  f.baud = 15;
  ASSERT_TRUE(StoreRs232Page(f, false, store_).valid);
  EXPECT_EQ(GetSetting(store_, settings::CustomBaudrate), 0);
  EXPECT_EQ(LoadLineSettings(store_).customBaud, 0);
}

TEST_F(SetupPages, Rs232ReconnectsAutomaticallyUnlessTurnedOffAndKeepsATypedPath) {
  auto f = LoadRs232Page(store_, {"COM1"});
  // A profile with nothing stored loads with automatic reconnection on.
  EXPECT_TRUE(f.autoReconnect) << "on for a new profile";
  f.autoReconnect = false;
  // A by-id path that exists though probing lists the device by /dev name.
  const auto byId = dir_ / "usb-FTDI_FT232R_USB_UART_A10K3-if00-port0";
  WriteFile(byId, "");
  f.port = byId.string();
  ASSERT_TRUE(StoreRs232Page(f, false, store_).valid);
  const auto again = LoadRs232Page(store_, {"COM1"});
  EXPECT_FALSE(again.autoReconnect);
  EXPECT_EQ(again.port, byId.string());
  ConnectionParameters parameters;
  // ReloadConnectionParameters copies the stored flag into the parameters. Writing 1 with
  // PutSetting turns it on again at the next reload.
  ReloadConnectionParameters(store_, parameters);
  EXPECT_FALSE(parameters.autoReconnect);
  PutSetting(store_, settings::AutoReconnect, 1);
  ReloadConnectionParameters(store_, parameters);
  EXPECT_TRUE(parameters.autoReconnect);
}

TEST_F(SetupPages, TcpipAddressRules) {
  // Leading zeros in a dotted quad are dropped (0127 becomes 127), and a name starting with a
  // digit is a host name. Three parts, an octet over 255, a leading hyphen or empty text are
  // refused. IPv6 is stored unbracketed, in lower case, with zero groups compressed.
  const AddressCase cases[] = {
      {"0127.000.000.009", true, "127.0.0.9"},
      {"projector.av.example", true, "projector.av.example"},
      {"9lives", true, "9lives"},
      {"1.2.3", false, ""},
      {"300.1.1.1", false, ""},
      {"-host", false, ""},
      {"", false, ""},
      // IPv6, an extension of ours: kept in normal form without brackets.
      {"[::1]", true, "::1"},
      {"FE80::0:1", true, "fe80::1"},
      {"[::1", false, ""},
  };
  for (const auto& c : cases) {
    // The page is loaded afresh for each case, but the store is shared, so each valid case
    // overwrites IPaddress1 in turn.
    auto f = LoadTcpipPage(store_, "");
    f.address = c.typed;
    const auto r = StoreTcpipPage(f, false, store_);
    EXPECT_EQ(r.check.valid, c.valid) << c.typed;
    if (c.valid) {
      EXPECT_EQ(store_.GetProfileString("Settings", "IPaddress1", ""), c.stored);
    } else {
      EXPECT_EQ(r.check.focus, TcpipField::Address);
      ASSERT_TRUE(r.check.message);
      // The message quotes the typed text verbatim, so the empty case shows two bare quotes.
      EXPECT_EQ(r.check.message->text, "'" + std::string(c.typed) +
                                           "' is not a valid IP Address.\n\nPlease ensure that you have "
                                           "entered a valid IP Address and try again.");
    }
  }
}

TEST_F(SetupPages, TcpipPortsAndRarura) {
  auto f = LoadTcpipPage(store_, "");
  EXPECT_EQ(f.port, "23");
  // Turning Rarura on moves the default port 23 to 2001 and offers 2002 for the Rarura port.
  SetTcpipRarura(f, true, store_);
  EXPECT_EQ(f.port, "2001") << "port 23 moves into the Rarura range";
  EXPECT_EQ(f.raruraPort, "2002");
  // 2007 fails on the Rarura port while 2006 is accepted and stored as IPportRarura.
  f.raruraPort = "2007";
  auto r = StoreTcpipPage(f, false, store_);
  EXPECT_FALSE(r.check.valid);
  EXPECT_EQ(r.check.focus, TcpipField::RaruraPort);
  f.raruraPort = "2006";
  r = StoreTcpipPage(f, false, store_);
  EXPECT_TRUE(r.check.valid);
  EXPECT_EQ(r.type, CommType::RaruraTcpIp);
  EXPECT_EQ(store_.GetProfileInt("Settings", "IPportRarura", 0), 2006);
  // Unchecking restores the port held in the profile, here the 2001 just stored.
  SetTcpipRarura(f, false, store_);
  EXPECT_EQ(f.port, "2001") << "unchecking restores the stored port";

  // Zero, anything above 65535, letters and empty text are refused with focus on the port.
  for (const char* bad : {"0", "65536", "abc", ""}) {
    f.port = bad;
    r = StoreTcpipPage(f, false, store_);
    EXPECT_FALSE(r.check.valid) << bad;
    EXPECT_EQ(r.check.focus, TcpipField::Port);
  }

  // The Rarura field of a plain TCP/IP page never stores a port that is none.
  f.port = "2001";
  // With Rarura off, a bad Rarura port neither fails the page nor replaces the stored 2006.
  for (const char* bad : {"0", "99999", "-4"}) {
    f.raruraPort = bad;
    EXPECT_TRUE(StoreTcpipPage(f, false, store_).check.valid) << bad;
    EXPECT_EQ(store_.GetProfileInt("Settings", "IPportRarura", 0), 2006) << bad;
  }
}

TEST_F(SetupPages, TcpipPasswordStaysInMemoryAndSymbolsAreRefused) {
  // The password comes from the caller's memory, not the profile.
  auto f = LoadTcpipPage(store_, "Secret1");
  EXPECT_EQ(f.password, "Secret1");
  f.address = "127.0.0.1";
  // The "!" is refused: the field is emptied and the message carries its own caption.
  f.password = "pass!";
  auto r = StoreTcpipPage(f, false, store_);
  EXPECT_FALSE(r.check.valid);
  EXPECT_EQ(r.check.focus, TcpipField::Password);
  EXPECT_EQ(f.password, "") << "the field is emptied";
  ASSERT_TRUE(r.check.message);
  EXPECT_EQ(r.check.message->caption, "Lintrova - Invalid Password");
  f.password = "Abc123";
  r = StoreTcpipPage(f, false, store_);
  EXPECT_TRUE(r.check.valid);
  EXPECT_TRUE(r.passwordAccepted);
  // The whole profile file is searched as text, so an accepted password must appear nowhere in it.
  // Only passwordAccepted tells the caller to keep it.
  EXPECT_EQ(testing::ReadFile(dir_ / "p.conf").find("Abc123"), std::string::npos);
}

TEST_F(SetupPages, TcpipHistoryKeepsTheLastFiveAddresses) {
  for (int i = 1; i <= 6; ++i) {
    auto f = LoadTcpipPage(store_, "");
    f.address = "127.0.0." + std::to_string(i);
    ASSERT_TRUE(StoreTcpipPage(f, false, store_).check.valid);
  }
  const auto f = LoadTcpipPage(store_, "");
  EXPECT_EQ(f.history.Entries(),
            (std::vector<std::string>{"127.0.0.6", "127.0.0.5", "127.0.0.4", "127.0.0.3", "127.0.0.2"}));
  // The history is newest first, and the page loads the newest address into its field.
  EXPECT_EQ(f.address, "127.0.0.6");
}

TEST_F(SetupPages, TcpipHistoryStartsWithTheStoredDefault) {
  // A fresh profile: the list offers the interface's factory address.
  auto fresh = LoadTcpipPage(store_, "");
  // A fresh profile's history holds only the default address, which is also the loaded one.
  EXPECT_EQ(fresh.history.Entries(), std::vector<std::string>{"192.168.254.254"});
  EXPECT_EQ(fresh.address, "192.168.254.254");
  // Storing another address puts it on top of the default.
  fresh.address = "127.0.0.7";
  ASSERT_TRUE(StoreTcpipPage(fresh, false, store_).check.valid);
  EXPECT_EQ(LoadTcpipPage(store_, "").history.Entries(), (std::vector<std::string>{"127.0.0.7", "192.168.254.254"}));
}

TEST_F(SetupPages, OkReloadsTheParametersAndClearsTheLabel) {
  // The file is written before this store is built, so the store reads these values and not the
  // fixture's empty profile.
  WriteFile(dir_ / "p.conf", "[Settings]\nCommType=3\nIPaddress1=127.0.0.9\nIPportnum1=2003\nComPortNum=COM4\n");
  ProfileStore store(dir_ / "p.conf");
  ConnectionParameters c;
  c.label = "site.qts";
  c.password = "kept";
  // With true, OK reloads every parameter from the profile (CommType 3 is RaruraTcpIp) and clears
  // the session label. It keeps the password, which the profile never holds, and stores
  // ConnectStartup as 1.
  FinishConnectionSetup(store, true, c);
  EXPECT_EQ(c.type, CommType::RaruraTcpIp);
  EXPECT_EQ(c.address, "127.0.0.9");
  EXPECT_EQ(c.telnetPort, 2003);
  EXPECT_EQ(c.comPort, "COM4");
  EXPECT_EQ(c.label, "");
  EXPECT_EQ(c.password, "kept");
  EXPECT_EQ(store.GetProfileInt("Settings", "ConnectStartup", 0), 1);
  // Rarura kinds share the setup page of their plain kind.
  EXPECT_EQ(PageForCommType(CommType::RaruraRs232), SetupPage::Rs232);
  EXPECT_EQ(PageForCommType(CommType::RaruraTcpIp), SetupPage::TcpIp);
  EXPECT_EQ(PageForCommType(CommType::Usb), SetupPage::Usb);
}

TEST(SetComPort, BuildsTheRemoteCommand) {
  // The command is "w", the port's number without "COM", "*", the rate, then parity's first
  // letter, data bits and stop bits joined by commas, ending "cp" and a carriage return.
  EXPECT_EQ(BuildSetComPortCommand({"COM12", "115200", "Even", "7", "2"}), "w12*115200,E,7,2cp\r");
  EXPECT_EQ(BuildSetComPortCommand({"COM2", "9600", "None", "8", "1"}), "w2*9600,N,8,1cp\r");
  // A probe result of 0 or 2 keeps the name and 1 drops it, so of COM1 to COM14 only COM3 and COM5
  // remain.
  const auto ports = ProbeComPorts(14, [](const std::string& n) { return n == "COM3" ? 2 : n == "COM5" ? 0 : 1; });
  EXPECT_EQ(ports, (std::vector<std::string>{"COM3", "COM5"}));
  // When every probe answers 1, all the names are offered rather than none.
  EXPECT_EQ(ProbeComPorts(3, [](const std::string&) { return 1; }), (std::vector<std::string>{"COM1", "COM2", "COM3"}))
      << "a machine without serial ports still offers the interface's ports";
  // Over telnet the interface's ports are offered; this machine's are never probed.
  int probed = 0;
  const auto probe = [&probed](const std::string& n) {
    ++probed;
    return n == "COM3" ? 2 : 1;
  };
  // Passing true lists COM1 to COM14 without calling the probe, as the zero count shows. Passing
  // false probes and keeps only COM3.
  const auto remote = SetComPortNames(true, 14, probe);
  EXPECT_EQ(remote.size(), 14u);
  EXPECT_EQ(remote.front(), "COM1");
  EXPECT_EQ(remote.back(), "COM14");
  EXPECT_EQ(probed, 0);
  EXPECT_EQ(SetComPortNames(false, 14, probe), std::vector<std::string>{"COM3"});
}

}  // namespace
}  // namespace lintrova
