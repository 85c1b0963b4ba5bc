// Screenshots of the main window in its four layouts with traffic in ASCII
// and hexadecimal, and of each dialog, saved as PNG files for a person to
// look at. Runs under Xvfb (see CMakeLists.txt); fails when a picture cannot
// be taken or saved.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScreen>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/window_commands.h"
#include "tests/qt/dark_palette.h"
#include "tests/qt/fake_terminal_input.h"
#include "tests/qt/sample_traffic.h"
#include "tests/qt/window_fixture.h"
#include "app/qt/status_panes.h"
#include "commands/qt/command_line_bar.h"
#include "traffic/lintrova_doc.h"
#include "traffic/qt/find_bar.h"
#include "connections/qt/dialog_connection_setup.h"
#include "connections/qt/dialog_serial_rs232.h"
#include "connections/serial_port_list.h"
#include "tests/support/fake_serial_sysfs.h"
#include "tests/support/port_holder.h"
#include "tests/support/pseudo_terminal.h"
#include "traffic/qt/font_dialog.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/qt_pane_output.h"

namespace lintrova {
namespace {

// Waits 50 ms so that pending paints land before the grab, then saves folder/name.png and prints
// "saved" or "FAILED" with the path. Callers AND the result into their flag, so one failed picture
// fails the run while the later pictures are still taken.
bool Save(QWidget& widget, const QString& folder, const QString& name) {
  QTest::qWait(50);
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  const bool saved = widget.grab().save(path);
  std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
  return saved;
}

// Takes one picture of each layout, each with fresh sample traffic, on a fixture made with the
// maker flag set. It then shoots the View menu and the pane menu with its last submenu open.
bool ShootLayouts(const QString& folder) {
  bool ok = true;
  testing::WindowFixture fixture(true);
  CMainFrame& frame = fixture.frame();
  frame.resize(1100, 720);
  frame.show();
  const struct {
    int command;
    int split;
    bool hex;
    const char* name;
  } shots[] = {{cmd::kVertical, 0, false, "layout-vertical-ascii"},
               {cmd::kHorizontal, 1, true, "layout-horizontal-hex"},
               {cmd::kNoSplit, 2, false, "layout-nosplit-ascii"},
               {cmd::kFourViews, 3, false, "layout-4views"}};
  for (const auto& shot : shots) {
    frame.Dispatch(shot.command);
    // Hexadecimal is dispatched only when viewType disagrees with the shot. For example, the
    // horizontal shot wants hex while viewType is 0, so it dispatches; the next shot wants ASCII
    // while viewType is now 1, so it dispatches again.
    if (shot.hex != (fixture.app().settings.viewType == 1)) frame.Dispatch(cmd::kHexadecimal);
    // All four panes are cleared first, so text from the previous layout never shows in this
    // picture.
    for (int pane = 0; pane < 4; ++pane) frame.panes().ClearPane(pane);
    testing::FeedSampleTraffic(frame.panes(), shot.split, shot.hex, 8);
    // Flushed so that the fed traffic is in the panes before the grab.
    frame.paneOutput().Flush();
    ok &= Save(frame, folder, QString::fromLatin1(shot.name));
  }
  // Back to 4 Views, so the View menu is shot while that layout is current, as its file name says.
  frame.Dispatch(cmd::kFourViews);
  // Every top-level action is walked, but only the one titled &View is popped up and saved.
  for (QAction* top : frame.menuBar()->actions()) {
    if (top->text() != QStringLiteral("&View")) continue;
    top->menu()->popup(frame.mapToGlobal(QPoint(60, 30)));
    ok &= Save(*top->menu(), folder, QStringLiteral("menu-view-4views"));
    top->menu()->close();
  }
  // The pane menu is built after this input is attached, so its last submenu can show these four
  // commands. The input is detached before returning because it is local to this function.
  testing::FakeTerminalInput input;
  input.last = {"STATUS?\r", "LAMP?\r", "VOL 42\r", "PWR ON\r"};
  frame.AttachTerminalInput(&input);
  QMenu* menu = frame.BuildPaneMenu(0);
  menu->popup(frame.mapToGlobal(QPoint(200, 200)));
  QTest::qWait(50);
  // The last action is made active and its submenu is opened at the menu's right edge, near its
  // bottom, so both menus can be grabbed.
  QAction* last = menu->actions().last();
  menu->setActiveAction(last);
  last->menu()->popup(menu->mapToGlobal(QPoint(menu->width(), menu->height() - 20)));
  ok &= Save(*menu, folder, QStringLiteral("pane-menu"));
  ok &= Save(*last->menu(), folder, QStringLiteral("pane-menu-last-commands"));
  last->menu()->close();
  menu->close();
  frame.AttachTerminalInput(nullptr);
  return ok;
}

// The 4 Views layout while a device floods hexadecimal responses.
bool ShootFlood(const QString& folder) {
  // A second thread inserts into panes 1 and 3 without pause while the window thread waits 800 ms
  // to keep painting. The save happens mid-flood.
  testing::WindowFixture fixture(false);
  CMainFrame& frame = fixture.frame();
  frame.resize(1100, 720);
  frame.show();
  frame.Dispatch(cmd::kFourViews);
  std::atomic<bool> stop{false};
  std::thread device([&frame, &stop] {
    std::string chunk;
    // The chunk is 64 letters cycling A to Z (i = 26 gives A again), followed by CR LF, for 66
    // bytes. Pane 3 gets the same chunk as hex groups.
    for (int i = 0; i < 64; ++i) chunk += static_cast<char>('A' + i % 26);
    chunk += "\r\n";
    while (!stop) {
      frame.panes().InsertText(1, chunk, 16711680);
      frame.panes().InsertText(3, testing::HexGroups(chunk), 16711680);
    }
  });
  QTest::qWait(800);
  const bool ok = Save(frame, folder, QStringLiteral("layout-4views-flood"));
  // The thread is stopped and joined before returning, because it holds a reference to the
  // fixture's frame, which dies with this function.
  stop = true;
  device.join();
  return ok;
}

bool ShootDialogs(const QString& folder) {
  bool ok = true;
  testing::WindowFixture fixture(true);
  CMainFrame& frame = fixture.frame();
  frame.show();
  const struct {
    // Each opener is a member-function pointer taking a bool. It is called with false, as the view
    // options test does, so the dialog is returned open for the grab.
    QDialog* (CMainFrame::*open)(bool);
    const char* name;
  } dialogs[] = {{&CMainFrame::OpenViewOptions, "dialog-view-options"},
                 {&CMainFrame::OpenCharacterMapping, "dialog-character-mapping"},
                 {&CMainFrame::OpenStringFilters, "dialog-string-filters"},
                 {&CMainFrame::OpenAbout, "dialog-about"}};
  for (const auto& d : dialogs) {
    QDialog* dialog = (frame.*d.open)(false);
    ok &= Save(*dialog, folder, QString::fromLatin1(d.name));
    dialog->close();
  }
  QDialog* chart = frame.OpenAsciiChart();
  ok &= Save(*chart, folder, QStringLiteral("dialog-ascii-chart"));
  chart->close();
  // The font dialog lives on the stack with the frame as its parent. A face is selected before it
  // is shown, so the picture has a known face.
  CDialogXFont font(fixture.app().settings.font, &frame);
  font.SelectFace(QStringLiteral("DejaVu Sans Mono"));
  font.show();
  ok &= Save(font, folder, QStringLiteral("dialog-font"));
  return ok;
}

// The RS-232 page with its port list open: pseudo-terminals dressed as USB
// adapters by a sysfs of the picture's own, one of them held by another
// program. The open list is a window of its own, so the whole screen is
// taken.
bool ShootPortList(const QString& folder) {
  testing::WindowFixture fixture;
  testing::PseudoTerminal ftdi, acm, held;
  testing::TempDir sysDir;
  testing::FakeSerialSysfs sysfs(sysDir.path());
  sysfs.AddUsbSerial(ftdi.SlavePath(), "1-1", "FT232R USB UART", "A10K3", "usb-FTDI_FT232R_USB_UART_A10K3-if00-port0");
  sysfs.AddUsbSerial(acm.SlavePath(), "1-2", "Projector Control", "");
  sysfs.AddUsbSerial(held.SlavePath(), "1-3", "CP2102 USB to UART Bridge Controller", "0001");
  ProfileStore& profile = fixture.store();
  // COM5 to COM7 map to the three pseudo-terminals, and ComPortNum makes COM5 the current port.
  profile.Write("Ports", "COM5", ftdi.SlavePath());
  profile.Write("Ports", "COM6", acm.SlavePath());
  profile.Write("Ports", "COM7", held.SlavePath());
  profile.Write("Settings", "ComPortNum", "COM5");
  // The other COM names lead nowhere, so that the machine's own serial
  // ports (a console, perhaps) are never opened for a picture.
  for (const char* unused : {"COM1", "COM2", "COM3", "COM4", "COM8"})
    profile.Write("Ports", unused, "/nonexistent/tty");
  // This holder keeps the third terminal open while the list is probed, so that port appears as
  // taken by another program.
  testing::PortHolder otherProgram(held.SlavePath());
  CDialogConnectionSetup dialog(fixture.app().SetupContext(),
                                [&] { return ProbeSerialPorts(&profile, 8, sysfs.Tree()); });
  dialog.show();
  // The dialog gets 100 ms to paint and the popup gets 300 ms. After the screen grab the popup is
  // hidden before the dialog is destroyed.
  QTest::qWait(100);
  dialog.rs232Page()->portCombo()->showPopup();
  QTest::qWait(300);
  const QString path = QDir(folder).filePath(QStringLiteral("dialog-port-list.png"));
  const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
  std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
  dialog.rs232Page()->portCombo()->hidePopup();
  return saved;
}

// The panes under a dark desktop palette: they keep their own light page.
bool ShootDarkPalette(const QString& folder) {
  // The desktop palette is kept and restored only after the inner block, so the fixture's window
  // is destroyed under the dark palette and every later picture uses the desktop one.
  const QPalette desktop = QApplication::palette();
  QApplication::setPalette(testing::DarkPalette());
  bool ok = true;
  {
    testing::WindowFixture fixture(true);
    CMainFrame& frame = fixture.frame();
    frame.resize(1100, 720);
    frame.show();
    frame.Dispatch(cmd::kFourViews);
    testing::FeedSampleTraffic(frame.panes(), 3, false, 8);
    frame.paneOutput().Flush();
    ok &= Save(frame, folder, QStringLiteral("dark-palette-4views"));
    frame.Dispatch(cmd::kVertical);
    for (int pane = 0; pane < 4; ++pane) frame.panes().ClearPane(pane);
    testing::FeedSampleTraffic(frame.panes(), 0, false, 8);
    frame.paneOutput().Flush();
    // All of pane 1 is selected, so the selection colours under the dark palette are in the
    // picture.
    frame.view(1)->edit()->selectAll();
    ok &= Save(frame, folder, QStringLiteral("dark-palette-vertical"));
  }
  QApplication::setPalette(desktop);
  return ok;
}

// The help window that shows a page when no browser opens.
bool ShootHelp(const QString& folder) {
  testing::WindowFixture fixture(false);
  CMainFrame& frame = fixture.frame();
  fixture.app().folders.help = LINTROVA_HELP_SOURCE;
  // The browser hook always reports failure, so OpenHelpPage falls back to its own window. A null
  // window counts as a failure, and the && skips Save for it.
  frame.SetHelpBrowser([](const QUrl&, const std::function<void()>&) { return false; });
  frame.show();
  bool ok = true;
  for (const auto& [context, name] : {std::pair{0, "help-contents"}, std::pair{82, "help-view-options"}}) {
    QDialog* help = frame.OpenHelpPage(context);
    ok &= help != nullptr && Save(*help, folder, QString::fromLatin1(name));
  }
  return ok;
}

// The find bar over the responses pane, the timing column (time between
// chunks and response latency) with the latency in the status bar, and the
// command line under the panes in hex mode.
bool ShootViewTools(const QString& folder) {
  testing::WindowFixture fixture(false);
  CMainFrame& frame = fixture.frame();
  frame.resize(1100, 720);
  frame.show();
  bool ok = true;

  Settings& settings = fixture.app().settings;
  // Chunk timing is switched on before the document is built and switched off again at the end.
  settings.chunkTiming = true;
  CLintrovaDoc doc(settings, {}, frame.panes());
  // The document is marked connected and given the frame for status, so the latency can reach the
  // status bar.
  doc.SetDisconnected(false);
  doc.SetWindowStatus(&frame);
  // The document reads time from this clock, which starts at zero and is advanced by afterMs
  // before each item. The column therefore shows fixed gaps: Vol arrives 38 ms after VOL=40, and
  // 40 arrives 11 ms after that.
  auto now = MonotonicClock::time_point{};
  doc.SetClockSource([&now] { return now; });
  const struct {
    int afterMs;
    bool command;
    const char* bytes;
  } traffic[] = {{0, true, "POWR1\r"},         {212, false, "Pwr1\r\n"},   {1480, true, "VOL=40\r"},
                 {38, false, "Vol"},           {11, false, "40\r\n"},      {2305, true, "ROUT?\r"},
                 {57, false, "Out1 In1 "},     {9, false, "Out2 In2\r\n"}, {950, true, "\x02PWR?\x03"},
                 {124, false, "\x02PWR1\x03"}, {3000, true, "MUTE?\r"},    {19, false, "Mut0\r\n"}};
  for (const auto& t : traffic) {
    now += std::chrono::milliseconds(t.afterMs);
    const std::string bytes = t.bytes;
    if (t.command) doc.EchoCommand(bytes.data(), bytes.size());
    else doc.ShowResponse(bytes.data(), bytes.size());
  }
  frame.paneOutput().Flush();
  QApplication::processEvents();
  ok &= Save(frame, folder, QStringLiteral("timing-column"));

  frame.activateWindow();
  (void)QTest::qWaitForWindowActive(&frame, 2000);
  frame.view(1)->edit()->setFocus();
  QApplication::processEvents();
  FindBar* bar = frame.OpenFind();
  // The search uses the bar's escape form, so it matches the PWR bytes framed by control
  // characters, and FindNext selects the first match.
  bar->field()->setText(QStringLiteral("%02PWR"));
  bar->FindNext();
  ok &= Save(frame, folder, QStringLiteral("find-bar"));
  bar->Close();

  testing::FakeTerminalInput input;
  input.last = {"\x02PWR?\x03"};
  frame.AttachTerminalInput(&input);
  frame.Dispatch(cmd::kCommandLine);
  frame.commandLine()->hexBox()->setChecked(true);
  frame.commandLine()->lineEndBox()->setCurrentIndex(static_cast<int>(LineEnd::CrLf));
  frame.commandLine()->field()->setText(QStringLiteral("02 50 57 52 03"));
  ok &= Save(frame, folder, QStringLiteral("command-line"));
  frame.Dispatch(cmd::kCommandLine);
  frame.AttachTerminalInput(nullptr);
  settings.chunkTiming = false;
  return ok;
}

}  // namespace
}  // namespace lintrova

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(folder);
  // The && chain stops at the first function that fails, so no later pictures are taken and the
  // exit code is 1.
  const bool ok = lintrova::ShootLayouts(folder) && lintrova::ShootDialogs(folder) && lintrova::ShootFlood(folder) &&
                  lintrova::ShootDarkPalette(folder) && lintrova::ShootHelp(folder) &&
                  lintrova::ShootPortList(folder) && lintrova::ShootViewTools(folder);
  return ok ? 0 : 1;
}
