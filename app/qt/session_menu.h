// The window's side of session files and the Import/Export dialog: the
// file dialogs of Open Session and Save Session, the "Recent Session"
// entries of the File menu, and how the document and the connection take
// part (hooks of SessionCommands). The rules themselves are in
// app/session_commands.h.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "app/session_commands.h"
#include "persistence/import_export.h"

class QAction;
class QMenu;

namespace lintrova {

class CMainFrame;
class CLintrovaDoc;
class CDialogImportExport;

class SessionMenu : public QObject {
  Q_OBJECT

 public:
  SessionMenu(CLintrovaApp& app, CMainFrame& frame, CLintrovaDoc& doc);

  SessionCommands& commands() { return commands_; }
  // Open Session and Save Session once the path is known: what goes wrong
  // is shown in a message box. True when the session was read or written.
  bool Open(const std::string& path, bool checkExtension);
  bool Save(const std::string& path);
  // The recent entries now in the File menu, newest first.
  std::vector<QAction*> RecentActions() const { return recent_; }
  void RebuildRecentEntries();
  // Opens the Import/Export dialog; modal ones run it and carry out OK.
  CDialogImportExport* OpenImportExport(bool modal = true);
  void RunImportExport(const ImportExportChoice& choice);

 private:
  void ChooseAndOpen();
  void ChooseAndSave();
  void ShowSessionName();

  CLintrovaApp& app_;
  CMainFrame& frame_;
  CLintrovaDoc& doc_;
  SessionCommands commands_;
  QMenu* fileMenu_ = nullptr;
  QAction* recentAnchor_ = nullptr;  // the entries go before it
  std::vector<QAction*> recent_;
};

}  // namespace lintrova
