// Screenshots of the Shortcut Keys Dialog (both tabs, with keys set up) and
// of the Send Hex Strings window over the main window with relabelled
// shortcut tool bars, saved as PNG files for a person to look at. Runs under
// Xvfb like window_screenshots.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "commands/command_entry.h"
#include "commands/qt/dialog_send_hex_strings.h"
#include "commands/qt/dialog_shortcut_keys.h"
#include "settings/settings_table.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/recording_traffic.h"
#include "ui/qt/combo_box_cus.h"

namespace lintrova {
namespace {

namespace s = settings;

// Waits 100 ms for pending painting, grabs the widget into a PNG named after the given name inside
// the folder, and prints "saved" or "FAILED" with the path.
bool Save(QWidget& widget, const QString& folder, const QString& name) {
  QTest::qWait(100);
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  const bool saved = widget.grab().save(path);
  std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
  return saved;
}

// Nothing is connected: the windows only show.
class NoLink final : public OutgoingLink {
 public:
  // Every write reports zero bytes written and fails, so nothing the windows do can reach a
  // device.
  bool WriteBytes(const char*, size_t, size_t* written) override {
    if (written) *written = 0;
    return false;
  }
  bool WriteTypedByte(char) override { return false; }
  bool TypedPathOpen() const override { return false; }
  const ConnectionState& state() const override { return state_; }
  CommType Kind() const override { return CommType::Rs232; }

 private:
  ConnectionState state_;
};

// Puts five Ctrl+F keys, one Shift+F key and two hex strings into the profile, then photographs
// both tabs of the Shortcut Keys Dialog, the Send Hex Strings window and the main window.
bool Shoot(const QString& folder) {
  testing::WindowFixture fixture;
  ProfileStore& store = fixture.store();
  const char* labels[] = {"Power On", "Power Off", "HDMI 1", "HDMI 2", "Mute"};
  const char* commands[] = {"PWR1%0D", "PWR0%0D", "INPT%3A1%0D", "INPT%3A2%0D", "MUTE%0D"};
  // Setting indexes run from 1 to 5 while the arrays are indexed from 0, so key n takes element n
  // - 1.
  for (int n = 1; n <= 5; ++n) {
    PutSetting(store, s::SkCtrlFLbl, labels[n - 1], n);
    PutSetting(store, s::SkCtrlF, commands[n - 1], n);
  }
  PutSetting(store, s::SkShiftFLbl, "Lamp hours", 1);
  PutSetting(store, s::SkShiftF, "%02LAMP%3F%03", 1);
  PutSetting(store, s::HexString, "%02PON%03", 1);
  PutSetting(store, s::HexString, "%BE%EF%03%19%00", 2);
  CMainFrame& frame = fixture.frame();
  // The labels are loaded into the tool bars and the command states refreshed before the window is
  // shown and photographed.
  frame.LoadShortcutLabels();
  frame.UpdateCommandUi();
  frame.resize(1000, 640);
  frame.show();
  bool ok = true;

  {
    CDialogShortcutKeys dialog(store, fixture.prompt(), {}, &frame);
    dialog.show();
    ok &= Save(dialog, folder, "shortcut-keys-control");
    // Index 1 is the second tab, so the second shot shows the Shift keys.
    dialog.tabs()->setCurrentIndex(1);
    ok &= Save(dialog, folder, "shortcut-keys-shift");
  }

  NoLink link;
  testing::RecordingTrafficSink traffic;
  LastCommands last;
  PromptErrorSink errors(fixture.prompt());
  CommandEntry entry(link, traffic, errors, last);
  // Created on the heap with the frame as parent and closed at the end; the frame is its parent
  // while it lasts.
  auto* hex = new CDialogSendHexStrings(store, entry, link.state(), fixture.prompt(), &frame);
  hex->show();
  // Centres the hex window over the main window so that the tool-bar shot shows both.
  hex->move(frame.geometry().center() - hex->rect().center());
  ok &= Save(*hex, folder, "send-hex-strings");
  QTest::qWait(100);
  ok &= Save(frame, folder, "shortcut-tool-bars");
  hex->close();
  // False if any of the four shots failed to save.
  return ok;
}

}  // namespace
}  // namespace lintrova

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Shots go to the folder named by the first argument, or to "screenshots"; mkpath creates it if
  // it is missing, and the exit code is 1 if any shot failed.
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(folder);
  return lintrova::Shoot(folder) ? 0 : 1;
}
