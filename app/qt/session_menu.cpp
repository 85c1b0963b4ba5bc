/*
 * Connects the session commands to the main window. The constructor registers the Open Session,
 * Save Session and Import/Export handlers with the frame. It also finds the File menu through the
 * Exit action and keeps numbered recent-session entries just above Exit, rebuilt each time that
 * menu is about to show. SessionCommands works through hooks that route settings changes through
 * the document's ApplySettings and set the time stamp by toggling. Its opened hook calls
 * ShowSessionName, which refreshes the title, status, font, shortcut labels and the document's
 * connection. Errors from opening, saving and import/export are shown as prompts.
 */
#include "app/qt/session_menu.h"

#include "platform/recent_folders.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include "app/qt/main_frame.h"
#include "app/window_commands.h"
#include "persistence/qt/import_export_dialog.h"
#include "persistence/session_file.h"
#include "platform/error_prompt.h"
#include "settings/messages.h"
#include "settings/settings_table.h"
#include "traffic/lintrova_doc.h"

namespace lintrova {

namespace {

constexpr const char* kSessionFilter = "Quoril Lintrova Session (*.qts);;All Files (*)";

// The document offers only a toggle, so setTimeStamp toggles just when the state differs.
// Disconnect goes through Dispatch, so the menus refresh afterwards.
SessionHooks HooksFor(CMainFrame& frame, CLintrovaDoc& doc, const std::function<void()>& opened) {
  SessionHooks hooks;
  hooks.changeSettings = [&doc](const std::function<void(Settings&)>& change) { doc.ApplySettings(change); };
  hooks.timeStamp = [&doc] { return doc.TimeStampOn(); };
  hooks.setTimeStamp = [&doc](bool on) {
    if (doc.TimeStampOn() != on) doc.ToggleTimeStamp();
  };
  hooks.disconnect = [&frame] { frame.Dispatch(cmd::kDisconnect); };
  hooks.opened = opened;
  return hooks;
}

}  // namespace

SessionMenu::SessionMenu(CLintrovaApp& app, CMainFrame& frame, CLintrovaDoc& doc)
    : app_(app), frame_(frame), doc_(doc), commands_(app, HooksFor(frame, doc, [this] { ShowSessionName(); })) {
  frame.SetFeatureHandler(cmd::kOpenSession, [this] { ChooseAndOpen(); });
  frame.SetFeatureHandler(cmd::kSaveSession, [this] { ChooseAndSave(); });
  frame.SetFeatureHandler(cmd::kImportExport, [this] { OpenImportExport(); });
  // The recent entries stand in the File menu before Exit.
  if (QAction* exit = frame.action(cmd::kExit)) {
    // Exit may belong to several widgets; the last menu among them is taken as the File menu.
    for (QObject* owner : exit->associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(owner)) fileMenu_ = menu;
    recentAnchor_ = exit;
  }
  // Without a File menu, no recent entries are ever shown.
  if (fileMenu_) connect(fileMenu_, &QMenu::aboutToShow, this, &SessionMenu::RebuildRecentEntries);
  RebuildRecentEntries();
  // A session loaded at start-up: its time stamps and its name.
  if (app.sessionTimeStamp && doc.TimeStampOn() != *app.sessionTimeStamp) doc.ToggleTimeStamp();
  if (!app.connection.label.empty()) ShowSessionName();
}

void SessionMenu::RebuildRecentEntries() {
  if (!fileMenu_) return;
  // The old entries and their separator are removed first. deleteLater is used because one of them
  // may be the entry whose trigger led here, through Open and the opened hook.
  for (QAction* a : recent_) {
    fileMenu_->removeAction(a);
    a->deleteLater();
  }
  recent_.clear();
  const std::vector<std::string> paths = commands_.RecentSessions();
  int n = 0;
  for (const std::string& path : paths) {
    const QString full = QString::fromStdString(path);
    // Entries are numbered from 1 as mnemonics (&1, &2, ...) and show only the file name; the full
    // path is in the tips.
    auto* a = new QAction(QStringLiteral("&%1 %2").arg(++n).arg(QFileInfo(full).fileName()), fileMenu_);
    a->setToolTip(full);
    a->setStatusTip(tr("Open the session %1").arg(full));
    // Paths from the recent list are opened without the extension check, unlike paths chosen in
    // the file dialog.
    connect(a, &QAction::triggered, this, [this, path] { Open(path, false); });
    fileMenu_->insertAction(recentAnchor_, a);
    recent_.push_back(a);
  }
  // The separator goes into recent_ too, so the next rebuild removes it along with the entries.
  if (!recent_.empty()) {
    auto* separator = new QAction(fileMenu_);
    separator->setSeparator(true);
    fileMenu_->insertAction(recentAnchor_, separator);
    recent_.push_back(separator);
  }
}

void SessionMenu::ChooseAndOpen() {
  const QString path = QFileDialog::getOpenFileName(
      &frame_, tr("Open Session"),
      QString::fromStdString(FolderFor(app_.profile(), FileKind::Sessions, app_.folders.sessions).string()),
      tr(kSessionFilter));
  // Cancelling gives an empty path and changes nothing, not even the remembered folder.
  if (path.isEmpty()) return;
  RememberFolder(app_.profile(), FileKind::Sessions, path.toStdString());
  Open(path.toStdString(), true);
}

void SessionMenu::ChooseAndSave() {
  const QString path = QFileDialog::getSaveFileName(
      &frame_, tr("Save Session"),
      QString::fromStdString(FolderFor(app_.profile(), FileKind::Sessions, app_.folders.sessions).string()),
      tr(kSessionFilter));
  if (path.isEmpty()) return;
  RememberFolder(app_.profile(), FileKind::Sessions, path.toStdString());
  Save(path.toStdString());
}

bool SessionMenu::Open(const std::string& path, bool checkExtension) {
  const auto error = commands_.Open(path, checkExtension);
  if (error) app_.prompt().Show(ToPrompt(*error));
  return !error;
}

bool SessionMenu::Save(const std::string& path) {
  const auto error = commands_.Save(path);
  if (error) app_.prompt().Show(ToPrompt(*error));
  return !error;
}

// Runs at start-up and through the opened hook. The recent list is rebuilt because opening a
// session may have changed it.
void SessionMenu::ShowSessionName() {
  const std::string& name = app_.connection.label;
  frame_.SetStatusText(0, name);
  frame_.SetTitle(FormatMessage(messages::kTitleFormat.text, name));
  frame_.ApplyPaneFont();
  frame_.LoadShortcutLabels();
  doc_.SetConnection(app_.connection);
  doc_.ReLayout();
  RebuildRecentEntries();
}

CDialogImportExport* SessionMenu::OpenImportExport(bool modal) {
  // The defaults come from the data folder and the IPaddress1 setting.
  const ImportExportChoice defaults =
      DefaultImportExportChoice(app_.folders.data, GetSetting(app_.profile(), settings::IPaddress1));
  auto* dialog = new CDialogImportExport(defaults, app_.prompt(), &frame_);
  dialog->UseFolders(app_.profile());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The choice is read in the accepted handler, while the dialog still exists.
  connect(dialog, &QDialog::accepted, this, [this, dialog] { RunImportExport(dialog->Choice()); });
  if (modal) dialog->exec();
  else dialog->show();
  return modal ? nullptr : dialog;
}

void SessionMenu::RunImportExport(const ImportExportChoice& choice) {
  ImportExportHooks hooks;
  hooks.allRecords = [this] { return doc_.AllRecords(); };
  hooks.importRecord = [this](const TrafficRecord& record) { doc_.ImportRecord(record); };
  hooks.exportSettings = [this](const std::string& path) -> std::optional<SystemError> {
    const SessionSources sources{app_.settings, app_.connection, app_.profile(), doc_.TimeStampOn()};
    auto error = SaveSessionFile(path, sources, SessionScope::DisplayOnly);
    // The message's last paragraph names the file and what failed.
    if (error) error->detail = error->Message();
    return error;
  };
  hooks.importSettings = [this](const std::string& path) -> std::optional<SystemError> {
    const auto root = ReadSessionFile(path);
    if (!root) return root.error();
    SessionApplied applied;
    // The session is applied under the document's lock, display settings only. The time stamp is
    // then set by toggling, and the font is applied after that.
    doc_.ApplySettings([&](Settings& settings) {
      SessionTargets targets{settings, app_.connection, app_.profile(), app_.commandLine.maker};
      applied = ApplySession(**root, targets, SessionScope::DisplayOnly);
    });
    if (applied.timeStamp && doc_.TimeStampOn() != *applied.timeStamp) doc_.ToggleTimeStamp();
    frame_.ApplyPaneFont();
    return std::nullopt;
  };
  // Asked before a hex file is replaced; only Yes allows it.
  hooks.replaceHexFile = [this](const std::string& path) {
    return app_.prompt().Show(ReplaceHexFileQuestion(path)) == PromptAnswer::Yes;
  };
  // Every error the run returns is shown through the prompt.
  ShowErrors(app_.prompt(), ::lintrova::RunImportExport(choice, hooks));
}

}  // namespace lintrova
