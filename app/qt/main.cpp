// lintrova: the desktop program.
#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string_view>

#include "app/lintrova_app.h"
#include "app/session_commands.h"
#include "app/qt/main_frame.h"
#include "app/qt/terminal_session.h"
#include "app/window_commands.h"
#include "capture/qt/leftover_journal_offer.h"
#include "capture/session_journal.h"
#include "platform/qt/qt_user_prompt.h"
#include "app/qt/command_icons.h"
#include "ui/qt/application_icon.h"
#include "platform/version.h"
#include "settings/command_line.h"

namespace {

// "--version" and "--help" are answered on standard output before any
// window exists, so they work without a display (over ssh, in a package
// check). The program's own switches ("/HELP") keep their help box.
std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--version") {
      const lintrova::Version v = lintrova::ProgramVersion();
      std::printf("lintrova %d.%d.%d.%d\n", v.major, v.minor, v.patch, v.build);
      return 0;
    }
    if (arg == "--help" || arg == "-h") {
      std::printf(
          "usage: lintrova [SWITCH...] [SESSION FILE]\n"
          "  --help, -h   print this text and exit\n"
          "  --version    print the version and exit\n"
          "The switches (lintrova /help shows them in a window):\n\n%s",
          lintrova::HelpText().c_str());
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto code = AnswerWithoutWindow(argc, argv)) return *code;
  QApplication application(argc, argv);
  QApplication::setApplicationName("Lintrova");
  QApplication::setOrganizationName("Quoril");
  // The desktop entry's name, so that the desktop matches the windows to
  // the menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.quoril.Lintrova"));
  const QIcon icon = lintrova::ApplicationIcon();
  QApplication::setWindowIcon(icon.isNull() ? lintrova::DrawnCommandIcon(lintrova::cmd::kConnect) : icon);

  // The program's command line is its arguments joined with single blanks;
  // a session file among them (from the desktop or typed) is opened.
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  std::vector<std::string> words;
  for (const QString& a : arguments) words.push_back(a.toStdString());
  const lintrova::ProgramArguments split = lintrova::SplitProgramArguments(words);

  lintrova::ProfileStore profile(lintrova::ProfileStore::DefaultPath());
  lintrova::QtUserPrompt prompt;
  lintrova::RequestQueue requests;
  lintrova::CLintrovaApp app(profile, prompt, requests);
  app.sessionPath = split.sessionPath;
  if (!app.InitInstance(split.switches)) return app.commandLine.help ? 0 : 2;
  app.CreateDiscoveryControl();

  lintrova::CMainFrame frame(app);
  prompt.SetParent(&frame);
  lintrova::TerminalSession session(app, frame);
  frame.show();
  // Journals that earlier runs left behind are offered once the window shows.
  QTimer::singleShot(0, &frame, [&] {
    lintrova::OfferLeftoverJournals(session.capture(), app.prompt(), lintrova::SessionJournal::DefaultFolder(), &frame);
  });
  const int result = QApplication::exec();
  app.ExitInstance();
  return result;
}
