#include "app/qt/terminal_session.h"

#include "app/qt/main_frame.h"
#include "app/window_commands.h"
#include "connections/qt/dialog_connection_setup.h"
#include "connections/qt/dialog_connection_timeout.h"
#include "connections/qt/dialog_set_com_port.h"
#include "connections/serial_port_list.h"
#include "connections/set_com_port.h"
#include "connections/serial_port.h"

namespace lintrova {

TerminalSession::TerminalSession(CLintrovaApp& app, CMainFrame& frame)
    : app_(app),
      frame_(frame),
      doc_(app.settings, DocumentFlags::From(app.commandLine), frame.panes()),
      commands_(doc_),
      manager_(app.connection, {app.profile(), doc_, frame, app.prompt(), app.requests()}),
      entry_(manager_, doc_, app.prompt(), doc_.lastCommands()),
      password_(app.prompt(), &frame),
      telnet_(app.connection, {app.profile(), doc_, frame, app.prompt(), password_, app.requests(), manager_.state()}) {
  doc_.WatchDisconnectedFlag(manager_.state().disconnected);
  doc_.SetWindowStatus(&frame);
  doc_.SetConnection(app.connection);
  manager_.SetSocketLink(&telnet_);
  telnet_.SetPopupsOff(app.commandLine.noPopup);

  frame.AttachDocument(&commands_);
  frame.AttachTerminalInput(this);
  frame.AddRequestHandler([this](const Request& r) { return HandleRequest(r); });
  frame.SetStateSource([this](WindowState& s) {
    const ConnectionState& state = manager_.state();
    s.connected = state.connectionMade && !state.disconnected;
    s.scriptRunning = state.scriptRunning;
    s.commType = app_.connection.type;
    s.handshakeIndex = app_.connection.line.handshakeIndex;
    s.canReconnect = manager_.CanReconnect();
  });
  frame.SetFeatureHandler(cmd::kSetComPort, [this] { app_.requests().Post(UM_SHOW_SET_COM_PORT); });
  frame.SetFeatureHandler(cmd::kConnectionTimeout, [this] { app_.requests().Post(UM_SHOW_CONNECTION_TIMEOUT); });
  frame.SetFeatureHandler(cmd::kRtsLow, [this] { manager_.ToggleRtsLow(); });
  doc_.ReLayout();
}

TerminalSession::~TerminalSession() {
  // The readers and listeners stop before the document they write to goes.
  manager_.TearDown();
  manager_.SetSocketLink(nullptr);
  manager_.state().connectionMade = false;
}

bool TerminalSession::HandleRequest(const Request& request) {
  switch (request.message) {
    case UM_CONNECT:
      Connect(request);
      return true;
    case UM_CONNECTION_SETUP:
      RunConnectionSetup();
      return true;
    case UM_SHOW_SET_COM_PORT:
      ShowSetComPort();
      return true;
    case UM_SHOW_CONNECTION_TIMEOUT:
      ShowConnectionTimeout();
      return true;
    case UM_RESEND_LAST_LINE:
      entry_.SetCrToCrLf(app_.settings.crToCrLf);
      return entry_.HandleRequest(request);
    case UM_VIEW_NOTIFY:
      // Refreshing the views is the window's; the rest is the connection's.
      if (request.lParam == kNotifyRefreshViews) return false;
      manager_.HandleRequest(request);
      frame_.UpdateCommandUi();
      return true;
    default:
      return manager_.HandleRequest(request);
  }
}

void TerminalSession::Connect(const Request& request) {
  doc_.SetConnection(app_.connection);
  manager_.HandleRequest(request);
  doc_.SetConnection(app_.connection);
  doc_.ReLayout();  // the captions name the ports of a two-port connection
  frame_.UpdateCommandUi();
}

void TerminalSession::RunConnectionSetup() {
  if (settingUp_) return;  // a second request while the dialog is open adds nothing
  settingUp_ = true;
  CDialogConnectionSetup dialog(app_.SetupContext(), [this] { return ProbePorts(); }, &frame_);
  const bool ok = dialog.exec() == QDialog::Accepted;
  settingUp_ = false;
  if (!ok) return;
  manager_.TearDown();
  app_.requests().Post(UM_CONNECT, static_cast<std::intptr_t>(dialog.ChosenType()));
  app_.requests().Post(UM_VIEW_NOTIFY, 1, kNotifyRefreshViews);
}

std::vector<std::string> TerminalSession::ProbePorts() const { return ListSerialPorts(&app_.profile()); }

void TerminalSession::ShowSetComPort() {
  if (setComPort_) {
    setComPort_->raise();
    setComPort_->activateWindow();
    return;
  }
  const auto ports = ProbeComPorts(14, [this](const std::string& n) { return CSerial::CheckPort(n, &app_.profile()); });
  // What was sent is shown in the command pane like every other command.
  setComPort_ = new CDialogSetComPort(app_.profile(), ports, [this](const std::string& bytes) {
    if (!manager_.WriteBytes(bytes.data(), bytes.size())) return false;
    doc_.EchoCommand(bytes.data(), bytes.size());
    return true;
  }, &frame_);
  setComPort_->show();
}

void TerminalSession::ShowConnectionTimeout() {
  if (timeoutWindow_) {
    timeoutWindow_->raise();
    timeoutWindow_->activateWindow();
    return;
  }
  timeoutWindow_ = new CDialogConnectionTimeout(app_.profile(), [this](const std::string& command) {
    if (entry_.SendCommandString(command)) manager_.state().timeoutCommandSent = true;
  }, app_.folders.help, &frame_);
  timeoutWindow_->setAttribute(Qt::WA_DeleteOnClose);
  timeoutWindow_->show();
}

void TerminalSession::TypedChar(char ch) {
  entry_.SetCrToCrLf(app_.settings.crToCrLf);
  entry_.TypeChar(ch);
}

bool TerminalSession::SendCommandString(const std::string& text) { return entry_.SendCommandString(text); }

std::vector<std::string> TerminalSession::LastCommands() const { return doc_.lastCommands().NewestFirst(); }

void TerminalSession::SendLastCommand(int index) { entry_.SendLastCommand(index + 1); }

}  // namespace lintrova
