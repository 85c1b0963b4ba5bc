/*
 * The commands for logging to a file, saving the captured record and opening the files it leaves
 * behind. CaptureCommands owns a CFileUtil that the document writes log lines into. Its warning
 * and stop sinks may be called from the writer thread, or with the document's lock held, so they
 * only post to this object's thread, where OnLogWarning and OnLogStopped run. StartLog opens the
 * file before it turns the document's logging on, and StopLog turns it off before it closes the
 * file. A save runs SaveCapture on a worker thread while a local event loop keeps the window
 * drawing, and each saved path is remembered in log_ slot 1 or 2 and in the profile.
 */
#include "capture/qt/capture_commands.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QPointer>
#include <QProgressDialog>
#include <QUrl>
#include <atomic>
#include <thread>

#include "platform/error_sink.h"
#include "settings/messages.h"
#include "settings/settings_table.h"
#include "capture/capture_dialog_model.h"
#include "capture/capture_messages.h"
#include "capture/qt/capture_file_dialog.h"
#include "platform/error_prompt.h"
#include "ui/qt/help.h"

namespace lintrova {

namespace t = capture_texts;

namespace {

// Content 0 is commands, 1 is responses, and any other value is both; the result is used only in
// the status text.
std::string_view ContentName(int content) {
  return content == 0 ? t::kLoggingCommands : content == 1 ? t::kLoggingResponses : t::kLoggingBoth;
}

// Multiplies the LfRollOverMB setting: a setting of 64 gives 64 << 20 = 67108864 bytes.
constexpr std::uintmax_t kMegabyte = std::uintmax_t{1} << 20;

}  // namespace

namespace {

// Where the last saved pages are remembered between runs (keys of ours).
constexpr const char* kLastSavedSection = "SaveToFile";
// Index 1 is the HTML page and any other index is the text file, matching log_'s path slots 1 and
// 2.
const char* LastSavedKey(int index) { return index == 1 ? "LastHtmlFile" : "LastTextFile"; }

}  // namespace

CaptureCommands::CaptureCommands(CaptureContext context)
    : context_(std::move(context)), log_([this](const SystemError& warning) {
        // Queued, so the sink never blocks the thread that reports. The warning is copied into the
        // lambda, which may run after the reporting call has returned.
        QMetaObject::invokeMethod(
            this, [this, warning] { OnLogWarning(warning); }, Qt::QueuedConnection);
      }) {
  // Called with the document's lock held, so it must only queue.
  log_.SetStopSink([this](const SystemError& error) {
    QMetaObject::invokeMethod(
        this, [this, error] { OnLogStopped(error); }, Qt::QueuedConnection);
  });
  // The document hands lines to log_ only after this. The destructor undoes it before log_ is
  // destroyed.
  context_.doc.SetLogWriter(&log_);
  // The last saved pages outlive the run, as long as their files do.
  for (int index : {1, 2}) {
    const std::string last = context_.profile.GetProfileString(kLastSavedSection, LastSavedKey(index), "");
    std::error_code ec;
    // A remembered path is restored only while it still names a regular file. Otherwise the slot
    // stays empty, and opening it says there is nothing to open.
    if (!last.empty() && std::filesystem::is_regular_file(last, ec)) log_.SetPath(index, last);
  }
  statusTimer_.setInterval(1000);
  // Path 0 changes on the writer thread when the log rolls over to a continuation file. Polling
  // once a second keeps the shown name current.
  connect(&statusTimer_, &QTimer::timeout, this, [this] {
    if (Logging() && log_.Path(0) != shownLogPath_) ShowLoggingStatus();
  });
}

CaptureCommands::~CaptureCommands() {
  // The document may outlive this object: it must not write to a log that is gone.
  context_.doc.SetLogging({});
  // Logging is off and the writer is detached before LogClose queues the close, so no line reaches
  // a closing log.
  context_.doc.SetLogWriter(nullptr);
  log_.LogClose();
}

// Both parts are needed. After a write error, logging_.on stays true until the queued OnLogStopped
// runs, while IsOpen is already false.
bool CaptureCommands::Logging() const { return logging_.on && log_.IsOpen(); }

// --- Log ---------------------------------------------------------------------

QDialog* CaptureCommands::LogToFile(bool modal) {
  StopLog();  // an active log is closed first
  auto model = std::make_shared<CaptureDialogModel>(CaptureKind::Log, context_.profile, promptErrors_,
                                                    AskThrough(context_.prompt), context_.dataFolder, context_.maker,
                                                    TodayForFileName());
  auto* dialog = new CDialogCaptureFile(*model, context_.window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The model is captured by shared pointer so it stays alive for as long as this connection can
  // fire.
  connect(dialog, &QDialog::accepted, this, [this, model, dialog] {
    const CaptureChoice& c = *dialog->Choice();
    if (!StartLog(c.path, c.content, c.append, c.dataOnly, c.bothForms)) model->LogOpenFailed();
  });
  if (!modal) {
    dialog->show();
    return dialog;
  }
  // Returns nullptr because WA_DeleteOnClose deletes the dialog once exec returns.
  dialog->exec();
  return nullptr;
}

void CaptureCommands::ToggleLog() {
  if (Logging()) StopLog();
  else LogToFile();
}

bool CaptureCommands::StartLog(const std::string& path, int content, bool append, bool dataOnly, bool bothForms) {
  StopLog();
  const int megabytes = GetSetting(context_.profile, settings::LfRollOverMB);
  // A zero or negative setting becomes 1 MB.
  log_.SetRollOverSize(static_cast<std::uintmax_t>(std::max(megabytes, 1)) * kMegabyte);
  // On failure, document logging stays off, because StopLog above cleared it.
  if (const auto error = log_.LogOpen(path, append)) {
    context_.prompt.Show(ToPrompt(*error));
    if (context_.changed) context_.changed();
    return false;
  }
  // Both forms are logged only when context_.maker is set.
  logging_ = {true, content, context_.maker && bothForms, dataOnly};
  context_.doc.SetLogging(logging_);
  ShowLoggingStatus();
  statusTimer_.start();
  emit LogStateChanged();
  if (context_.changed) context_.changed();
  return true;
}

void CaptureCommands::StopLog() {
  // Calls made as a precaution (LogToFile, StartLog) when no log is on change no status and emit
  // nothing.
  const bool wasLogging = logging_.on;
  logging_ = {};
  context_.doc.SetLogging(logging_);
  // The document stops handing lines before the close is queued. LogClose does nothing when the
  // log is not open.
  log_.LogClose();
  statusTimer_.stop();
  if (!wasLogging) return;
  shownLogPath_.clear();
  context_.status.SetStatusText(0, kReadyText);
  emit LogStateChanged();
  if (context_.changed) context_.changed();
}

void CaptureCommands::ShowLoggingStatus() {
  // Remembered so the status timer can notice a roll-over.
  shownLogPath_ = log_.Path(0);
  const std::string name = std::filesystem::path(shownLogPath_).filename().string();
  context_.status.SetStatusText(0, FormatMessage(t::kLoggingStatus, ContentName(logging_.content)) + " to " + name);
}

// A write error closed the log: logging is off, and the user is told once,
// in the status bar and in a message.
void CaptureCommands::OnLogStopped(const SystemError& error) {
  // A report that arrives after StopLog has already run is ignored.
  if (!logging_.on) return;
  logging_ = {};
  context_.doc.SetLogging(logging_);
  statusTimer_.stop();
  const std::string text = FormatMessage(t::kLogStopped, error.Message());
  context_.status.SetStatusText(0, text);
  emit LogStateChanged();
  if (context_.changed) context_.changed();
  Tell(text + ".", PromptIcon::Error);
}

void CaptureCommands::OnLogWarning(const SystemError& warning) {
  // An Error report always comes with a stop report, so the user is told once, not twice.
  if (warning.severity == ErrorSeverity::Error) return;  // logging stopped: OnLogStopped tells the user
  const std::string text = warning.Message();
  context_.status.SetStatusText(0, text);
  Tell(text + ".", PromptIcon::Warning);
}

void CaptureCommands::OpenLastLog() {
  // Nothing happens while logging, because the file is still being written.
  if (!Logging()) OpenFile(log_.Path(0), true);
}

// --- Save --------------------------------------------------------------------

SaveRecord CaptureCommands::CurrentRecord() const {
  // With a journal, a snapshot of it is saved. Without one, the document's command, response and
  // combined records are saved, with no source.
  if (context_.journal != nullptr) {
    SaveRecord record;
    record.source = context_.journal->Snapshot();
    return record;
  }
  return {context_.doc.CommandRecords(), context_.doc.ResponseRecords(), context_.doc.AllRecords(), nullptr};
}

QDialog* CaptureCommands::Save(bool modal) {
  // The record as it is now is what gets saved, whatever arrives meanwhile.
  return SaveDialog(std::make_shared<SaveRecord>(CurrentRecord()), {}, modal);
}

QDialog* CaptureCommands::SaveLeftover(const std::string& sessionFolder, bool modal) {
  std::string error;
  auto record = std::make_shared<SaveRecord>();
  record->source = SessionJournal::OpenLeftover(sessionFolder, &error);
  if (!record->source) {
    Tell(error, PromptIcon::Error);
    return nullptr;
  }
  return SaveDialog(
      record,
      [this, sessionFolder](bool saved) {
        std::string reason;
        // The leftover session folder is removed only after a successful save. A failed removal is
        // only a warning.
        if (saved && !SessionJournal::RemoveFolder(sessionFolder, &reason)) Tell(reason, PromptIcon::Warning);
      },
      modal);
}

QDialog* CaptureCommands::SaveDialog(std::shared_ptr<SaveRecord> record, std::function<void(bool)> done, bool modal) {
  auto model = std::make_shared<CaptureDialogModel>(CaptureKind::Save, context_.profile, promptErrors_,
                                                    AskThrough(context_.prompt), context_.dataFolder, context_.maker,
                                                    TodayForFileName());
  auto* dialog = new CDialogCaptureFile(*model, context_.window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, model, record, dialog, done] {
    const CaptureChoice& c = *dialog->Choice();
    SaveRequest request;
    request.content = static_cast<SaveContent>(c.content);
    request.html = c.html;
    request.pathShown = c.path;
    request.settings = context_.settings;
    // Queued: the dialog closes before the save starts.
    QMetaObject::invokeMethod(
        this,
        [this, request, record, c, done] {
          // A leftover save passes panes as false, so context_.saved is not told about a record
          // from another session.
          const bool saved = RunSaveOf(request, *record, c.path, c.append, !done);
          if (done) done(saved);
        },
        Qt::QueuedConnection);
  });
  if (!modal) {
    dialog->show();
    return dialog;
  }
  dialog->exec();
  return nullptr;
}

bool CaptureCommands::RunSave(const SaveRequest& request, const std::string& path, bool append) {
  return RunSaveOf(request, CurrentRecord(), path, append);
}

// The save runs on a thread of its own; the window keeps drawing, and a
// progress dialog with Cancel appears when it takes longer than half a second.
bool CaptureCommands::RunSaveOf(const SaveRequest& request, const SaveRecord& record, const std::string& path,
                                bool append, bool panes) {
  // loop.exec below re-enters the event loop, so the user could start a second save while one
  // runs. That second save is refused.
  if (saveRunning_) {
    context_.status.SetStatusText(0, "A save is running; " + path + " was not saved");
    return false;
  }
  saveRunning_ = true;
  // Shared with the worker: Cancel sets cancel, and the progress callback sets perMille.
  std::atomic<bool> cancel{false};
  std::atomic<int> perMille{0};
  QProgressDialog progress(tr("Saving %1 ...").arg(QString::fromStdString(path)), tr("Cancel"), 0, 1000,
                           context_.window);
  progress.setWindowTitle(tr("Save"));
  progress.setWindowModality(Qt::WindowModal);
  // The dialog appears only after 500 ms. With auto close and reset off, reaching 1000 does not
  // hide it before the loop ends.
  progress.setMinimumDuration(500);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  connect(&progress, &QProgressDialog::canceled, this, [&cancel] { cancel = true; });
  QEventLoop loop;
  SaveOutcome outcome;
  std::thread worker([&] {
    outcome = SaveCapture(request, record, path, append, &cancel, [&perMille](size_t done, size_t total) {
      // For example, 250 of 1000 done gives 250. A total of 0 gives 1000.
      perMille = total == 0 ? 1000 : static_cast<int>(done * 1000 / total);
    });
    // The quit is queued, so it still ends the loop if the worker finishes before loop.exec
    // starts.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QTimer tick;
  // The dialog is updated only on this thread, polling perMille every 100 ms.
  connect(&tick, &QTimer::timeout, this, [&] { progress.setValue(perMille.load()); });
  tick.start(100);
  progress.setValue(0);
  loop.exec();
  // The worker captured locals by reference, so it must finish before they go out of scope.
  worker.join();
  progress.reset();
  saveRunning_ = false;

  if (outcome.ok) {
    // Slot 1 holds the HTML page and slot 2 the text file, as LastSavedKey does.
    log_.SetPath(request.html ? 1 : 2, path);
    context_.profile.WriteProfileString(kLastSavedSection, LastSavedKey(request.html ? 1 : 2), path);
    if (panes && context_.saved) context_.saved();
  } else if (outcome.cancelled) {
    context_.status.SetStatusText(0, "Save cancelled; " + path + " was left as it was");
  } else {
    Tell(SaveFailureText(path, outcome.reason), PromptIcon::Error);
  }
  if (context_.changed) context_.changed();
  return outcome.ok;
}

void CaptureCommands::OpenLastHtml() { OpenFile(log_.Path(1), false); }
void CaptureCommands::OpenLastText() { OpenFile(log_.Path(2), true); }

// --- Opening files -------------------------------------------------------------

// With the desktop's application for the file's type; for text, when the
// desktop has none, with the user's $VISUAL or $EDITOR. Never through a
// shell: the path is one argument.
void CaptureCommands::OpenFile(const std::string& path, bool textEditor) {
  if (path.empty()) {
    Tell(std::string(t::kNothingToOpen), PromptIcon::Information);
    return;
  }
  // The desktop's opener is watched: when it fails (even after this has
  // returned), a saved page shows in the program's own window and a text
  // file goes to $VISUAL or $EDITOR.
  QPointer<CaptureCommands> self(this);
  // The fallback may run after this object is destroyed. The QPointer makes it do nothing then.
  OpenWithDesktop(path, [self, path, textEditor] {
    if (self) self->OpenWithoutDesktop(path, textEditor);
  });
}

void CaptureCommands::OpenWithoutDesktop(const std::string& path, bool textEditor) {
  const QString file = QString::fromStdString(path);
  if (textEditor) {
    for (const char* variable : {"VISUAL", "EDITOR"}) {
      // Splitting lets a value such as an editor with options work. Program and arguments go to
      // the process directly.
      QStringList command = QProcess::splitCommand(qEnvironmentVariable(variable));
      if (command.isEmpty()) continue;
      const QString program = command.takeFirst();
      // The first variable that starts a process wins. If neither does, the error below is shown.
      if (QProcess::startDetached(program, command << file)) return;
    }
  } else {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      CHelpWindow::ShowFile(path, context_.window);
      return;
    }
  }
  Tell(FormatMessage(t::kCannotOpenFile, path), PromptIcon::Error);
}

void CaptureCommands::Tell(const std::string& text, PromptIcon icon) {
  PromptMessage message;
  message.text = text;
  message.icon = icon;
  context_.prompt.Show(message);
}

}  // namespace lintrova
