// The terminal view's work behind the main window: it owns the document, the
// connection stack (serial ports, telnet sockets, the USB device manager,
// command entry and shortcut keys; connections/connection_stack.h) and the
// windows that set a connection up. It answers the terminal view's requests
// on the window thread (connect, serial data, disconnect, the set-up dialog,
// Set Com Port, the connection time-out window, scripts), takes what is
// typed into the panes, and tells the window which commands the connection
// and a running script allow.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "connections/serial_port_list.h"
#include "app/lintrova_app.h"
#include "app/qt/window_script_log.h"
#include "capture/qt/capture_commands.h"
#include "settings/settings_table.h"
#include "commands/command_entry.h"
#include "commands/shortcut_keys.h"
#include "commands/terminal_input.h"
#include "connections/connection_stack.h"
#include "connections/qt/qt_password_prompt.h"
#include "capture/log_file.h"
#include "platform/error_sink.h"
#include "scripting/script_controller.h"
#include "scripting/script_log.h"
#include "traffic/document_commands_of_doc.h"
#include "traffic/lintrova_doc.h"

namespace lintrova {

class CMainFrame;
class CDialogSetComPort;
class CDialogConnectionTimeout;
class SessionMenu;
class ModemLineStatus;
class CDialogLoopGenerator;
class CDialogSendHexStrings;

class TerminalSession final : public QObject, public TerminalInput {
  Q_OBJECT

 public:
  TerminalSession(CLintrovaApp& app, CMainFrame& frame);
  ~TerminalSession() override;

  CLintrovaDoc& doc() { return doc_; }
  CaptureCommands& capture() { return *capture_; }
  ConnectionManager& connection() { return manager_; }
  SessionMenu& sessions() { return *sessions_; }
  ScriptController& script() { return script_; }
  ModemLineStatus& modemLines() { return *modemLines_; }

  // TerminalInput.
  void TypedChar(char ch) override;
  bool SendCommandString(const std::string& text) override;
  bool SendCommandLine(const std::string& text) override;
  std::vector<std::string> LastCommands() const override;
  void SendLastCommand(int index) override;

  // The serial ports the set-up dialogs offer.
  std::vector<SerialPortEntry> ProbePorts() const;

 private:
  bool HandleRequest(const Request& request);
  void AttachCapture();
  void AttachModemLines();
  bool SerialOpen();
  void RunConnectionSetup();
  void ShowSetComPort();
  void ShowConnectionTimeout();
  void ShowHexStrings();
  void RunShortcutKeysDialog();
  void Connect(const Request& request);
  void ChooseAndSendScript();
  void AttachScriptCommands();
  void CreateNewScript();
  void ExportAsScript();
  void SaveReport();
  void RunOnSeveralInterfaces();
  // `globalWait` set: opened by "Edit..." of Create New Script.
  void ShowLoopGenerator(std::optional<int> globalWait = std::nullopt);
  std::string DataFolder() const;

  CLintrovaApp& app_;
  CMainFrame& frame_;
  CLintrovaDoc doc_;
  DocumentCommandsOfDoc commands_;
  QtPasswordPrompt password_;
  PromptErrorSink errors_;  // the connection's errors, shown as boxes
  ConnectionStack stack_;   // the connection, command entry and shortcut keys
  ConnectionManager& manager_ = stack_.manager();
  CommandEntry& entry_ = stack_.entry();
  ShortcutKeySender& keys_ = stack_.keys();
  TelnetLink& telnet_ = stack_.telnet();
  UsbConnection& usb_ = stack_.usb();
  WindowScriptLog scriptLog_;     // the Log to File dialog's log, through capture_
  PromptErrorSink scriptErrors_;  // the script's messages, in message boxes
  ScriptController script_;       // after the connection: its runner stops first
  QPointer<CDialogSetComPort> setComPort_;
  QPointer<CDialogLoopGenerator> loopGenerator_;
  std::string scriptFolder_;  // the folder last chosen in Create New Script
  QPointer<CDialogConnectionTimeout> timeoutWindow_;
  QPointer<CDialogSendHexStrings> hexStrings_;
  bool settingUp_ = false;
  std::unique_ptr<ModemLineStatus> modemLines_;  // the line states while a serial port is open
  std::unique_ptr<SessionMenu> sessions_;        // session files and Import/Export
  std::unique_ptr<SessionJournal> journal_;      // the whole session, for saves
  std::unique_ptr<CaptureCommands> capture_;     // goes first: it detaches the log from the document
};

}  // namespace lintrova
