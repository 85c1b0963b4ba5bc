/*
 * Joins the main window to the document, the connection stack and the script controller. The
 * constructor registers a request handler, a window-state source and feature handlers on the
 * frame. Menu commands mostly post requests, which come back through HandleRequest: the script
 * controller sees each one first, then specific messages go to their dialogs, and the rest go to
 * the connection manager. Modeless windows are kept in QPointers and raised instead of duplicated,
 * while modal dialogs run through exec. The destructor tears the connection down before the
 * document and the journal it writes to are destroyed.
 */
#include "app/qt/terminal_session.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/error_sink.h"
#include "scripting/fleet_hosts.h"
#include "scripting/fleet_runner.h"
#include "scripting/qt/dialog_fleet_run.h"
#include "scripting/qt/report_file_dialog.h"

#include "platform/recent_folders.h"
#include "ui/qt/file_dialogs.h"

#include "settings/escapes.h"

#include "app/qt/main_frame.h"
#include "app/qt/modem_line_status.h"
#include "app/qt/status_panes.h"
#include "app/qt/session_menu.h"
#include "app/window_commands.h"
#include "commands/qt/dialog_send_hex_strings.h"
#include "commands/qt/dialog_shortcut_keys.h"
#include "connections/qt/dialog_connection_setup.h"
#include "connections/qt/dialog_connection_timeout.h"
#include "connections/qt/dialog_set_com_port.h"
#include "connections/serial_port_list.h"
#include "connections/set_com_port.h"
#include "connections/serial_port.h"
#include "connections/messages.h"

#include <algorithm>
#include <QClipboard>
#include <QFileDialog>
#include <QApplication>
#include <QGuiApplication>

#include "scripting/create_script.h"
#include "scripting/qt/dialog_create_script.h"
#include "scripting/qt/dialog_loop_generator.h"
#include "scripting/qt/open_in_editor.h"
#include "scripting/script_file.h"
#include "scripting/script_report.h"
#include "persistence/shortcut_key_file.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/rich_edit_comm.h"
#include <filesystem>

namespace lintrova {

TerminalSession::TerminalSession(CLintrovaApp& app, CMainFrame& frame)
    : app_(app),
      frame_(frame),
      doc_(app.settings, DocumentFlags::From(app.commandLine), frame.panes()),
      commands_(doc_),
      password_(app.prompt(), &frame),
      errors_(app.prompt()),
      stack_(
          {app.profile(), app.connection, doc_, doc_, frame, errors_, password_, app.requests(), doc_.lastCommands()}),
      scriptLog_([this] { return capture_.get(); }),
      scriptErrors_(app.prompt()),
      script_({app.connection, manager_, entry_, doc_, app.settings, scriptLog_, scriptErrors_, app.requests(),
               app.profile(),
               [this](int kind) {
                 // A connect asked for by a script goes through the same Connect as the window's
                 // own request, so the document picks up the parameters in the same way.
                 Connect(Request{UM_CONNECT, kind, 0, {}});
               },
               AskThrough(app.prompt())}) {
  doc_.WatchDisconnectedFlag(manager_.state().disconnected);
  doc_.SetWindowStatus(&frame);
  doc_.SetConnection(app.connection);
  telnet_.SetPopupsOff(app.commandLine.noPopup);

  frame.AttachDocument(&commands_);
  frame.AttachTerminalInput(this);
  frame.AddRequestHandler([this](const Request& r) { return HandleRequest(r); });
  // Called whenever the window refreshes its commands; everything is read fresh from the manager,
  // the script and the first port.
  frame.SetStateSource([this](WindowState& s) {
    const ConnectionState& state = manager_.state();
    s.connected = state.connectionMade && !state.disconnected;
    s.scriptRunning = state.scriptRunning;
    s.scriptPaused = script_.Paused();
    s.scriptStepping = script_.Stepping();
    // View 0 is the command pane; its selection is what Export as Script writes.
    s.commandPaneSelection = frame_.view(0)->edit()->textCursor().hasSelection();
    s.commType = app_.connection.type;
    s.handshakeIndex = app_.connection.line.handshakeIndex;
    s.canReconnect = manager_.CanReconnect();
    s.serialOpen = SerialOpen();
    s.dtrRaised = manager_.FirstPort().DtrRaised();
    s.rtsRaised = manager_.FirstPort().RtsRaised();
    // The state is read again after every connect and teardown.
    if (modemLines_) modemLines_->Follow();
    // capture_ is created only by AttachCapture below, so a call before that leaves the logging
    // fields as they are.
    if (!capture_) return;
    s.logging = capture_->Logging();
    s.lastLogPath = capture_->HasLastLog();
    s.lastHtmlPath = capture_->HasLastHtml();
    s.lastTextPath = capture_->HasLastText();
  });
  // Capture comes before the other handlers; the state source above depends on capture_ once it
  // exists.
  AttachCapture();
  frame.SetFeatureHandler(cmd::kSetComPort, [this] { app_.requests().Post(UM_SHOW_SET_COM_PORT); });
  frame.SetFeatureHandler(cmd::kConnectionTimeout, [this] { app_.requests().Post(UM_SHOW_CONNECTION_TIMEOUT); });
  frame.SetFeatureHandler(cmd::kRtsLow, [this] { manager_.ToggleRtsLow(); });
  AttachModemLines();
  frame.SetFeatureHandler(cmd::kSendHexStrings, [this] { app_.requests().Post(UM_SHOW_HEX_STRINGS); });
  frame.SetFeatureHandler(cmd::kShortcutKeys, [this] { RunShortcutKeysDialog(); });
  // SessionMenu is built only after the frame has the document, the request handler and the state
  // source.
  sessions_ = std::make_unique<SessionMenu>(app, frame, doc_);
  AttachScriptCommands();
  // Runs last, so the layout sees every attachment above.
  doc_.ReLayout();
}

bool TerminalSession::SerialOpen() {
  const ConnectionState& state = manager_.state();
  const CommType kind = manager_.Parameters().type;
  // Example: a TCP/IP connection gives false even if the first port object is open; only the two
  // RS-232 types count.
  return state.connectionMade && !state.disconnected && (kind == CommType::Rs232 || kind == CommType::RaruraRs232) &&
         manager_.FirstPort().IsOpen();
}

void TerminalSession::AttachModemLines() {
  using Action = ConnectionManager::ModemAction;
  // The callback returns the refusal when the line cannot be driven; otherwise the status names
  // the port, e.g. "Break sent on COM3" when comPort is "COM3".
  auto drive = [this](Action action, std::string done) {
    const auto refused = manager_.DriveModemLine(action);
    frame_.SetStatusText(0, refused ? refused->Message() : done + " on " + manager_.Parameters().comPort);
  };
  frame_.SetFeatureHandler(cmd::kSendBreak, [drive] { drive(Action::Break, "Break sent"); });
  frame_.SetFeatureHandler(cmd::kDtr, [this, drive] {
    // A toggle: DTR is raised when it is currently low and lowered when high; RTS below works the
    // same way.
    const bool raise = !manager_.FirstPort().DtrRaised();
    drive(raise ? Action::DtrOn : Action::DtrOff, raise ? "DTR raised" : "DTR lowered");
  });
  frame_.SetFeatureHandler(cmd::kRts, [this, drive] {
    const bool raise = !manager_.FirstPort().RtsRaised();
    drive(raise ? Action::RtsOn : Action::RtsOff, raise ? "RTS raised" : "RTS lowered");
  });
  // The Port callbacks are called when needed, so ModemLineStatus always sees the current
  // connection and port name rather than those of this moment.
  modemLines_ = std::make_unique<ModemLineStatus>(
      frame_.statusPanes(), [this](const std::string& text) { frame_.SetStatusText(0, text); },
      ModemLineStatus::Port{[this] { return SerialOpen(); }, [this] { return manager_.Parameters().comPort; },
                            [this](int* lines) { return manager_.FirstPort().GetModemLines(lines); }});
}

void TerminalSession::AttachCapture() {
  // The session journal keeps the whole session for Save; it is removed
  // when the window closes.
  std::string error;
  const int megabytes = GetSetting(app_.profile(), settings::SfJournalLimitMB);
  journal_ = SessionJournal::Create(SessionJournal::DefaultFolder(),
                                    static_cast<std::uint64_t>(std::max(megabytes, 1)) << 20, &error);
  // Without a journal the document keeps only its own records, which the status message tells the
  // user.
  if (journal_) doc_.SetRecordJournal(journal_.get());
  else frame_.SetStatusText(0, error + "; Save holds only the last records");
  // journal_.get() may be null here when Create failed.
  capture_ = std::make_unique<CaptureCommands>(CaptureContext{
      app_.profile(), app_.prompt(), doc_, frame_, app_.settings, app_.folders.data, app_.commandLine.maker, &frame_,
      [this] { frame_.UpdateCommandUi(); }, journal_.get(), [this] { frame_.MarkTrafficKept(); }});
  // The handlers hold a reference to the object capture_ owns, not to the pointer.
  CaptureCommands& c = *capture_;
  frame_.SetFeatureHandler(cmd::kLogToFile, [&c] { c.LogToFile(); });
  frame_.SetFeatureHandler(cmd::kLog, [&c] { c.ToggleLog(); });
  frame_.SetFeatureHandler(cmd::kOpenLastLog, [&c] { c.OpenLastLog(); });
  frame_.SetFeatureHandler(cmd::kSave, [&c] { c.Save(); });
  frame_.SetFeatureHandler(cmd::kOpenLastHtml, [&c] { c.OpenLastHtml(); });
  frame_.SetFeatureHandler(cmd::kOpenLastText, [&c] { c.OpenLastText(); });
}

TerminalSession::~TerminalSession() {
  // The readers and listeners stop before the document they write to goes.
  manager_.TearDown();
  // With connectionMade cleared, any later state read reports the session as not connected.
  manager_.state().connectionMade = false;
  // Members are destroyed in reverse order, so journal_ goes before doc_; the document must drop
  // its pointer first.
  doc_.SetRecordJournal(nullptr);
}

void TerminalSession::AttachScriptCommands() {
  frame_.SetFeatureHandler(cmd::kSendScriptFile, [this] { app_.requests().Post(UM_SEND_SCRIPT_FILE); });
  frame_.SetFeatureHandler(cmd::kPlay, [this] { script_.Play(); });
  frame_.SetFeatureHandler(cmd::kPause, [this] { script_.Pause(); });
  frame_.SetFeatureHandler(cmd::kSingleStep, [this] { script_.SingleStep(); });
  frame_.SetFeatureHandler(cmd::kStopScript, [this] { script_.Stop(); });
  frame_.SetFeatureHandler(cmd::kCreateNewScript, [this] { CreateNewScript(); });
  frame_.SetFeatureHandler(cmd::kExportAsScript, [this] { ExportAsScript(); });
  frame_.SetFeatureHandler(cmd::kSaveReport, [this] { SaveReport(); });
  frame_.SetFeatureHandler(cmd::kRunOnSeveral, [this] { RunOnSeveralInterfaces(); });
  frame_.SetFeatureHandler(cmd::kLoopGenerator, [this] { app_.requests().Post(UM_SHOW_LOOP_GENERATOR); });
  // The outcome itself is not used here; SaveReport reads it from the controller.
  script_.SetEndedHandler([this](ScriptOutcome) {
    // A run that checked answers (EXPECT) leaves its summary in the status
    // line, as in the panes.
    if (!script_.Checks().empty()) frame_.SetStatusText(0, CheckSummary(script_.Checks()));
    frame_.UpdateCommandUi();
  });
}

bool TerminalSession::HandleRequest(const Request& request) {
  // A request the script controller takes never reaches the cases below.
  if (script_.HandleRequest(request)) {
    frame_.UpdateCommandUi();
    return true;
  }
  switch (request.message) {
    case UM_SEND_SCRIPT_FILE: ChooseAndSendScript(); return true;
    case UM_SHOW_LOOP_GENERATOR: ShowLoopGenerator(); return true;
    case UM_CONNECT: Connect(request); return true;
    case UM_CONNECTION_SETUP: RunConnectionSetup(); return true;
    case UM_SHOW_SET_COM_PORT: ShowSetComPort(); return true;
    case UM_SHOW_CONNECTION_TIMEOUT: ShowConnectionTimeout(); return true;
    case UM_SHOW_HEX_STRINGS: ShowHexStrings(); return true;
    case WM_HOTKEY: return keys_.HandleRequest(request);
    // The CR-to-CRLF setting is copied into the entry before each resend, because settings can
    // change between sends.
    case UM_RESEND_LAST_LINE: entry_.SetCrToCrLf(app_.settings.crToCrLf); return entry_.HandleRequest(request);
    case UM_USB_EVENT:
      manager_.HandleRequest(request);
      frame_.UpdateCommandUi();  // an unplugged device offers Reconnect
      return true;
    case UM_VIEW_NOTIFY:
      // Refreshing the views is the window's; the rest is the connection's.
      if (request.lParam == kNotifyRefreshViews) return false;
      manager_.HandleRequest(request);
      frame_.UpdateCommandUi();
      return true;
    // The manager's answer is passed on, so a request nobody here handles is reported as not
    // handled.
    default: return manager_.HandleRequest(request);
  }
}

void TerminalSession::Connect(const Request& request) {
  // The document gets the parameters before the manager connects and again afterwards, so it also
  // holds any change the handling made to app_.connection.
  doc_.SetConnection(app_.connection);
  manager_.HandleRequest(request);
  doc_.SetConnection(app_.connection);
  doc_.ReLayout();  // the captions name the ports of a two-port connection
  frame_.UpdateCommandUi();
}

// Send Script File: the open dialog, then validation and the run.
void TerminalSession::ChooseAndSendScript() {
  // Only one script runs at a time; a second Send Script File only warns.
  if (script_.Running()) {
    app_.prompt().Show(
        MakePrompt(messages::kScriptRunning, std::string(messages::kScriptRunning.text), PromptIcon::Warning));
    return;
  }
  QFileDialog dialog(&frame_, QStringLiteral("Send Script File"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Text (*.txt)"), QStringLiteral("All Files (*)")});
  dialog.selectFile(QStringLiteral("*.txt"));
  // The dialog opens in the last script's folder, or else in the remembered scripts folder with
  // the data folder as fallback.
  if (!script_.ScriptPath().empty())
    dialog.setDirectory(QString::fromStdString(std::filesystem::path(script_.ScriptPath()).parent_path().string()));
  else dialog.setDirectory(QString::fromStdString(FolderFor(app_.profile(), FileKind::Scripts, DataFolder()).string()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // The folder is remembered before the run starts, even if the script later fails to validate.
  RememberFolder(app_.profile(), FileKind::Scripts, dialog.selectedFiles().first().toStdString());
  script_.Start(dialog.selectedFiles().first().toStdString());
  frame_.UpdateCommandUi();
}

std::string TerminalSession::DataFolder() const {
  std::string folder = app_.folders.data.string();
  // Example: "/home/u/data" becomes "/home/u/data/"; an empty folder stays empty rather than
  // becoming "/".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Create New Script: the maker's question first, then the dialog; the file
// written opens in the text editor.
void TerminalSession::CreateNewScript() {
  CreateScriptContext context{app_.folders.install.string(), DataFolder(), doc_.lastCommands().NewestFirst(), false,
                              &app_.profile()};
  // Only in maker mode is the template question asked; the default answer No keeps the current
  // template.
  if (app_.commandLine.maker) {
    PromptMessage ask;
    ask.text = "Will the script be used in Lintrova prior to v1.1.1.4?";
    ask.icon = PromptIcon::Question;
    ask.buttons = PromptButtons::YesNo;
    ask.defaultAnswer = PromptAnswer::No;
    context.oldTemplate = app_.prompt().Show(ask) == PromptAnswer::Yes;
  }
  const Settings& st = app_.settings;
  CreateScriptForm form = NewCreateScriptForm(context.dataFolder, st.lowCharMap, st.stdCharMap, st.highCharMap);
  // scriptFolder_ is empty until a first Create New Script writes a file.
  form.filePath = scriptFolder_;
  CDialogCreateScript dialog(
      form, context, app_.prompt(), app_.commandLine.maker, [this](int globalWait) { ShowLoopGenerator(globalWait); },
      &frame_);
  // A cancelled dialog or one that wrote no file changes neither the folder nor the settings.
  if (dialog.exec() != QDialog::Accepted || !dialog.Written()) return;
  const CreateScriptForm chosen = dialog.Form();
  scriptFolder_ = chosen.filePath;
  // Only the Mapping data format writes its three character maps back into the settings.
  if (chosen.dataFormat == CreateScriptForm::DataFormat::Mapping)
    doc_.ApplySettings([&](Settings& s) {
      s.lowCharMap = chosen.low;
      s.stdCharMap = chosen.standard;
      s.highCharMap = chosen.high;
    });
  OpenInEditor(*dialog.Written(), app_.prompt());
}

// Script > Save Report...: the last run's checks, as lintrova-cli --report
// writes them.
void TerminalSession::SaveReport() {
  const auto& checks = script_.Checks();
  // Without EXPECT checks there is nothing to report, so no file dialog is shown.
  if (checks.empty()) {
    app_.prompt().Show(MakePrompt(MessageText{0, ""},
                                  "The last script run made no checks.\n\nEXPECT lines in a script check the "
                                  "device's answers; their results can then be saved as a report.",
                                  PromptIcon::Information));
    return;
  }
  const auto chosen = AskReportPath(&frame_, &app_.profile(), DataFolder());
  // AskReportPath gives no value when the user cancels.
  if (!chosen) return;
  const std::string& path = *chosen;
  ScriptReport report;
  report.script = script_.ScriptPath();
  const ConnectionParameters& c = app_.connection;
  report.device = c.type == CommType::TcpIp || c.type == CommType::RaruraTcpIp
                      ? c.address + ":" + std::to_string(c.telnetPort)
                      : (c.type == CommType::Usb ? std::string("USB") : c.comPort);
  report.started = script_.StartedAt();
  // Any outcome other than Completed or Stopped is reported as "failed".
  report.outcome = script_.LastOutcome() == ScriptOutcome::Completed ? "completed"
                   : script_.LastOutcome() == ScriptOutcome::Stopped ? "stopped"
                                                                     : "failed";
  report.checks = checks;
  if (const auto error = WriteScriptReport(path, report))
    app_.prompt().Show(MakePrompt(MessageText{0, ""}, *error, PromptIcon::Error));
}

// Script > Run on Several Interfaces...: the interfaces from the discovery
// control's Select several dialog or from a hosts file, then the script, then
// the run in its own dialog (scripting/qt/dialog_fleet_run.h).
void TerminalSession::RunOnSeveralInterfaces() {
  // The helper returns void, so `return show(...)` both shows the box and leaves the method.
  const auto show = [this](const std::string& text, PromptIcon icon) {
    app_.prompt().Show(MakePrompt(MessageText{0, ""}, text, icon));
  };
  QMessageBox choose(QMessageBox::Question, QStringLiteral("Run on Several Interfaces"),
                     QStringLiteral("Run a script on several Ovalis interfaces at once, each in a session of its own "
                                    "with its own checks.\n\nChoose the interfaces among those the discovery finds, "
                                    "or from a hosts file (one address[,port[,password]] a line, or a device list "
                                    "the Ovalis Device Manager exported)."),
                     QMessageBox::Cancel, &frame_);
  QPushButton* discover = choose.addButton(QStringLiteral("&Discover..."), QMessageBox::AcceptRole);
  QPushButton* file = choose.addButton(QStringLiteral("&Hosts File..."), QMessageBox::AcceptRole);
  choose.setDefaultButton(discover);
  choose.exec();
  HostsList hosts;
  // Cancel or closing the box matches neither button and ends in the final else.
  if (choose.clickedButton() == discover) {
    std::string reason;
    const auto chosen = app_.SelectSeveralOvalisInterfaces(&reason);
    // No value means the device manager cannot be used at all; an empty list means the user
    // cancelled.
    if (!chosen) return show("The Ovalis Device Manager cannot be used: " + reason, PromptIcon::Error);
    if (chosen->empty()) return;  // cancelled
    hosts = ParseHostsText(*chosen);
    if (!hosts.error.empty()) return show("The chosen interfaces cannot be read: " + hosts.error, PromptIcon::Error);
  } else if (choose.clickedButton() == file) {
    const QString path = ChooseFile(&frame_, &app_.profile(),
                                    {FileKind::HostLists,
                                     false,
                                     QStringLiteral("Hosts File"),
                                     QStringLiteral("Hosts lists and device lists (*.txt *.csv *.xml);;All files (*)"),
                                     {},
                                     DataFolder()});
    if (path.isEmpty()) return;
    hosts = ReadHostsFile(path.toStdString());
    if (!hosts.error.empty()) return show(hosts.error, PromptIcon::Error);
  } else {
    return;
  }
  // A hosts file or selection can be read without error yet name no interface.
  if (hosts.hosts.empty()) return show("No interface was chosen.", PromptIcon::Information);
  const QString scriptPath = ChooseFile(&frame_, &app_.profile(),
                                        {FileKind::Scripts,
                                         false,
                                         QStringLiteral("Script to Run"),
                                         QStringLiteral("Scripts (*.txt);;All files (*)"),
                                         {},
                                         DataFolder()});
  if (scriptPath.isEmpty()) return;
  DiskScriptFiles files;
  const FleetScriptLoad load = LoadFleetScript(scriptPath.toStdString(), files, AskThrough(app_.prompt()));
  // A failed load shows its message only when it has one; otherwise it ends quietly.
  if (!load.script) {
    if (load.message) app_.prompt().Show(*load.message);
    return;
  }
  CDialogFleetRun dialog(std::move(hosts.hosts), *load.script, app_.prompt(), DataFolder(), &app_.profile(), &frame_);
  // Start comes before exec, so the runs are under way as the modal dialog appears.
  dialog.Start();
  dialog.exec();
}

// Export as Script: the selected lines of the command pane as QIRC lines.
void TerminalSession::ExportAsScript() {
  QString selection = frame_.view(0)->edit()->textCursor().selectedText();
  // selectedText marks line breaks with U+2029 (paragraph separator), which is turned into '\n' so
  // the script gets real lines.
  selection.replace(QChar(0x2029), QLatin1Char('\n'));
  if (selection.isEmpty()) return;
  QFileDialog dialog(&frame_, QStringLiteral("Export As Script"),
                     QString::fromStdString(FolderFor(app_.profile(), FileKind::Exports, DataFolder()).string()));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Qt's own overwrite question would check the name as typed; the question below checks the path
  // that ExportPath actually returns.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters({QStringLiteral("Text (*.txt)"), QStringLiteral("All Files (*)")});
  dialog.selectFile(QStringLiteral("*.txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string path = ExportPath(dialog.selectedFiles().first().toStdString());
  RememberFolder(app_.profile(), FileKind::Exports, path);
  std::error_code ec;
  // With the error_code overload, a failed check counts as "does not exist" instead of throwing.
  if (std::filesystem::exists(path, ec)) {
    PromptMessage ask;
    ask.text = "File " + path + " already exists.  Do you want to replace it?";
    ask.icon = PromptIcon::Question;
    ask.buttons = PromptButtons::YesNo;
    ask.defaultAnswer = PromptAnswer::Yes;
    if (app_.prompt().Show(ask) != PromptAnswer::Yes) return;
  }
  // The selection goes to the clipboard even when writing the file then fails.
  QGuiApplication::clipboard()->setText(selection);
  if (const auto error = WriteScriptFile(path, ExportScriptText(path, selection.toStdString()))) {
    app_.prompt().Show(MakePrompt(MessageText{0, ""},
                                  path + "\n\nCannot be created.  Please try again.\n\n(" + error->Reason() + ")",
                                  PromptIcon::Error));
    return;
  }
  OpenInEditor(path, app_.prompt());
}

// The loop generator: one window at most.
void TerminalSession::ShowLoopGenerator(std::optional<int> globalWait) {
  LoopGeneratorHooks hooks;
  hooks.scriptRunning = [this] { return script_.Running(); };
  hooks.startLines = [this](std::vector<std::string> lines) {
    const bool started = script_.StartLines(std::move(lines));
    frame_.UpdateCommandUi();
    return started;
  };
  hooks.hexView = [this] { return app_.settings.viewType == 1; };
  hooks.timeStamps = [this] { return doc_.TimeStampOn(); };
  hooks.openFile = [this](const std::string& path) { OpenInEditor(path, app_.prompt()); };
  // In this mode the hooks go to a temporary dialog that is destroyed on return; loopGenerator_ is
  // untouched.
  if (globalWait) {
    // Over the modal Create New Script dialog, so it takes input; Start Loop
    // writes the loop section and closes it.
    CDialogLoopGenerator section(app_.profile(), DataFolder(), app_.prompt(), std::move(hooks),
                                 QApplication::activeModalWidget());
    section.SetScriptSectionMode(*globalWait);
    section.exec();
    return;
  }
  // WA_DeleteOnClose deletes the window on close and the QPointer then reads null, so the next
  // call builds a new one; the hooks are used only when one is built.
  if (!loopGenerator_) {
    loopGenerator_ = new CDialogLoopGenerator(app_.profile(), DataFolder(), app_.prompt(), std::move(hooks), &frame_);
    loopGenerator_->setAttribute(Qt::WA_DeleteOnClose);
  }
  loopGenerator_->show();
  loopGenerator_->raise();
  loopGenerator_->activateWindow();
}

void TerminalSession::RunConnectionSetup() {
  if (settingUp_) return;  // a second request while the dialog is open adds nothing
  settingUp_ = true;
  ConnectionSetupContext context = app_.SetupContext();
  context.usbDevices = &usb_;
  CDialogConnectionSetup dialog(
      context, [this] { return ProbePorts(); }, &frame_);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // The flag is cleared before the early return, so a cancelled dialog does not block the next
  // request.
  settingUp_ = false;
  if (!ok) return;
  // The old connection is torn down at once; the new connect and the view refresh are posted and
  // come back through HandleRequest to Connect and to the window.
  manager_.TearDown();
  app_.requests().Post(UM_CONNECT, static_cast<std::intptr_t>(dialog.ChosenType()));
  app_.requests().Post(UM_VIEW_NOTIFY, 1, kNotifyRefreshViews);
}

std::vector<SerialPortEntry> TerminalSession::ProbePorts() const { return ProbeSerialPorts(&app_.profile()); }

void TerminalSession::ShowSetComPort() {
  if (setComPort_) {
    setComPort_->raise();
    setComPort_->activateWindow();
    return;
  }
  // The ports that probing offers, with their labels where the port list
  // knows them; over telnet the interface's own ports, unprobed.
  const CommType type = app_.connection.type;
  const bool overTelnet = type == CommType::TcpIp || type == CommType::RaruraTcpIp;
  // Over telnet nothing local is probed; the names come from SetComPortNames alone.
  const auto described = overTelnet ? std::vector<SerialPortEntry>{} : ProbeSerialPorts(&app_.profile(), 14);
  std::vector<SerialPortEntry> ports;
  for (const std::string& name : SetComPortNames(
           overTelnet, 14, [this](const std::string& n) { return CSerial::CheckPort(n, &app_.profile()); })) {
    // Each name keeps the probed entry with its label when probing found it by the same name, or
    // else a bare entry.
    const auto known = std::find_if(described.begin(), described.end(), [&](const auto& e) { return e.name == name; });
    ports.push_back(known != described.end() ? *known : SerialPortEntry(name));
  }
  // What was sent is shown in the command pane like every other command.
  setComPort_ = new CDialogSetComPort(
      app_.profile(), ports,
      [this](const std::string& bytes) {
        // Only bytes the manager accepted are echoed; a refused write returns false to the dialog.
        if (!manager_.WriteBytes(bytes.data(), bytes.size())) return false;
        doc_.EchoCommand(bytes.data(), bytes.size());
        return true;
      },
      &frame_);
  setComPort_->show();
}

void TerminalSession::ShowConnectionTimeout() {
  if (timeoutWindow_) {
    timeoutWindow_->raise();
    timeoutWindow_->activateWindow();
    return;
  }
  timeoutWindow_ = new CDialogConnectionTimeout(
      app_.profile(),
      [this](const std::string& command) {
        // timeoutCommandSent is set only when the entry actually sent the command.
        if (entry_.SendCommandString(command)) manager_.state().timeoutCommandSent = true;
      },
      app_.folders.help, &frame_);
  timeoutWindow_->setAttribute(Qt::WA_DeleteOnClose);
  timeoutWindow_->show();
}

// Send Hex Strings: one window at most, brought to the front when it exists.
void TerminalSession::ShowHexStrings() {
  if (!hexStrings_) {
    // The window keeps using the manager's state and the command entry for as long as it is open.
    hexStrings_ = new CDialogSendHexStrings(app_.profile(), entry_, manager_.state(), app_.prompt(), &frame_);
    hexStrings_->setAttribute(Qt::WA_DeleteOnClose);
  }
  hexStrings_->show();
  hexStrings_->raise();
  hexStrings_->activateWindow();
}

// Shortcut Keys: on OK the tool bars show the new labels.
void TerminalSession::RunShortcutKeysDialog() {
  UserPrompt& prompt = app_.prompt();
  ShortcutKeyFileActions files;
  files.importFile = [](const std::string& path) { return ImportShortcutKeyFile(path); };
  files.exportFile = [](const std::string& path, const ShortcutKeySet& keys) {
    // Exports get the key-file extension added; imports read the path as chosen.
    return ExportShortcutKeyFile(WithKeyFileExtension(path), keys);
  };
  CDialogShortcutKeys dialog(app_.profile(), prompt, std::move(files), &frame_);
  if (dialog.exec() != QDialog::Accepted) return;
  // Labels are reloaded only after OK; Cancel leaves the tool bars as they were.
  frame_.LoadShortcutLabels();
  frame_.UpdateCommandUi();
}

void TerminalSession::TypedChar(char ch) {
  // The CR-to-CRLF setting is copied in before every character, so a changed setting applies to
  // the next keystroke.
  entry_.SetCrToCrLf(app_.settings.crToCrLf);
  entry_.TypeChar(ch);
}

bool TerminalSession::SendCommandString(const std::string& text) { return entry_.SendCommandString(text); }

bool TerminalSession::SendCommandLine(const std::string& text) {
  if (!entry_.SendCommandString(text)) return false;
  doc_.lastCommands().Add(ExpandEscapes(text));  // the bytes that went, as the menu resends them
  return true;
}

std::vector<std::string> TerminalSession::LastCommands() const { return doc_.lastCommands().NewestFirst(); }

// LastCommands' index 0, the newest command, is passed to the entry as 1.
void TerminalSession::SendLastCommand(int index) { entry_.SendLastCommand(index + 1); }

}  // namespace lintrova
