// The terminal view's work behind the main window: it owns the document, the
// connection (serial ports and telnet sockets), command entry and the
// windows that set a connection up. It answers the terminal view's requests
// on the window thread (connect, serial data, disconnect, the set-up dialog,
// Set Com Port, the connection time-out window), takes what is typed into
// the panes, and tells the window which commands the connection allows.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "capture/qt/capture_commands.h"
#include "app/lintrova_app.h"
#include "commands/command_entry.h"
#include "commands/terminal_input.h"
#include "connections/connection_manager.h"
#include "connections/qt/qt_password_prompt.h"
#include "connections/telnet_link.h"
#include "traffic/document_commands_of_doc.h"
#include "traffic/lintrova_doc.h"

namespace lintrova {

class CMainFrame;
class CDialogSetComPort;
class CDialogConnectionTimeout;

class TerminalSession final : public QObject, public TerminalInput {
  Q_OBJECT

 public:
  TerminalSession(CLintrovaApp& app, CMainFrame& frame);
  ~TerminalSession() override;

  CLintrovaDoc& doc() { return doc_; }
  CaptureCommands& capture() { return *capture_; }
  ConnectionManager& connection() { return manager_; }

  // TerminalInput.
  void TypedChar(char ch) override;
  bool SendCommandString(const std::string& text) override;
  std::vector<std::string> LastCommands() const override;
  void SendLastCommand(int index) override;

  // The serial ports the set-up dialogs offer.
  std::vector<std::string> ProbePorts() const;

 private:
  bool HandleRequest(const Request& request);
  void AttachCapture();
  void RunConnectionSetup();
  void ShowSetComPort();
  void ShowConnectionTimeout();
  void Connect(const Request& request);

  CLintrovaApp& app_;
  CMainFrame& frame_;
  CLintrovaDoc doc_;
  DocumentCommandsOfDoc commands_;
  ConnectionManager manager_;
  CommandEntry entry_;
  QtPasswordPrompt password_;
  TelnetLink telnet_;
  QPointer<CDialogSetComPort> setComPort_;
  QPointer<CDialogConnectionTimeout> timeoutWindow_;
  bool settingUp_ = false;
  std::unique_ptr<CaptureCommands> capture_;  // goes first: it detaches the log from the document
};

}  // namespace lintrova
