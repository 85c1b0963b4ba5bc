// lintrova: the desktop program.
#include <QApplication>
#include <QStringList>

#include "app/lintrova_app.h"
#include "app/session_commands.h"
#include "app/qt/main_frame.h"
#include "app/qt/terminal_session.h"
#include "app/window_commands.h"
#include "platform/qt/qt_user_prompt.h"
#include "app/qt/command_icons.h"
#include "ui/qt/application_icon.h"

int main(int argc, char** argv) {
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
  const int result = QApplication::exec();
  app.ExitInstance();
  return result;
}
