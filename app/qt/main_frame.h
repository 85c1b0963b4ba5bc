// The main window: the splitter with the four views, the menus and the four
// tool bars, the status bar, the title. It dispatches every command: the
// document's view commands go to DocumentCommands, what the terminal view
// does is posted to the request queue, typed characters go to TerminalInput,
// and the commands of later features call the handler attached for them.
//
// Everything here runs on the window thread, except SetStatusText and
// SetTitle (WindowStatus), which may be called from any thread and are
// queued to it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/command_rules.h"
#include "app/lintrova_app.h"
#include "app/startup_connection.h"
#include "app/unsaved_capture.h"
#include "commands/terminal_input.h"
#include "traffic/document_commands.h"
#include "traffic/pane_output.h"
#include "ui/qt/help.h"

namespace lintrova {

class CPaneView;
class CSplitterWndExt;
class CommandActions;
class QtPaneOutput;
class StatusPanes;
class CLintrovaDoc;
class DocumentCommandsOfDoc;
class CDialogAsciiChart;
class CommandLineBar;
class FindBar;

class CMainFrame : public QMainWindow, public WindowStatus {
  Q_OBJECT

 public:
  explicit CMainFrame(CLintrovaApp& app, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Collaborators attached by the parts that provide them; until then the
  // window's own document keeps the display settings and typing goes nowhere.
  void AttachDocument(DocumentCommands* document);
  void AttachTerminalInput(TerminalInput* input) { input_ = input; }
  // The handler of a command whose feature comes with a later part; the
  // command is enabled from then on.
  void SetFeatureHandler(int commandId, std::function<void()> handler);
  // Fills in the connection and script flags of the state snapshot.
  void SetStateSource(std::function<void(WindowState&)> source) { stateSource_ = std::move(source); }
  // Sees every request taken from the queue, in order; returns true when it
  // handled it.
  void AddRequestHandler(std::function<bool(const Request&)> handler);
  // Takes the queued requests now (the queue's wake-up does it later).
  void DrainRequests();

  // What the document writes to.
  PaneOutput& panes();
  QtPaneOutput& paneOutput() { return *paneOutput_; }
  CPaneView* view(int pane) const { return views_[pane]; }
  CSplitterWndExt& splitter() const { return *splitter_; }
  StatusPanes& statusPanes() const { return *status_; }
  CommandActions& commands() const { return *actions_; }
  QAction* action(int commandId) const;

  // The state the menus show, and the enabling and checks from it.
  WindowState CurrentState() const;
  void UpdateCommandUi();
  // Whether the menus and tool bars are being brought up to date on a timer
  // just now: only while something happens in the window (see uiTimer_).
  bool CommandUiPolling() const { return uiTimer_.isActive(); }
  // Runs a command as its menu item would (tests and tool bars use it).
  void Dispatch(int commandId);

  // Auto-scroll: off when the user scrolls a pane, on again with Tab.
  void SetAutoScroll(bool on);
  bool AutoScroll() const;
  // Applies the pane font and the colours after a dialog changed them.
  void ApplyPaneFont();
  // Relabels the shortcut buttons from the stored labels.
  void LoadShortcutLabels();
  // The pane context menu (Clear Pane, clipboard, Last Commands), for tests.
  QMenu* BuildPaneMenu(int pane);
  QString CopyBuffer() const { return copyBuffer_; }
  // The bars' context menu: "Control" and "Shift".
  QMenu* createPopupMenu() override;

  // WindowStatus; any thread.
  void SetStatusText(int part, std::string_view text) override;
  void SetTitle(std::string_view title) override;

  // Dialog openers; each returns the open dialog so tests can drive it.
  // Modal ones run with exec() unless `modal` is false.
  QDialog* OpenViewOptions(bool modal = true);
  QDialog* OpenCharacterMapping(bool modal = true);
  QDialog* OpenStringFilters(bool modal = true);
  QDialog* OpenAbout(bool modal = true);
  QDialog* OpenAsciiChart();
  // Edit > Find: the find bar over the pane that had the focus last.
  FindBar* OpenFind();
  FindBar* findBar() const { return findBar_; }
  // View > Command Line; remembered in the profile.
  void ShowCommandLine(bool shown);
  CommandLineBar* commandLine() const { return commandLine_; }
  // The help page of a context number (0: the contents) for the window or
  // the dialog `from`; returns our own help window when no browser took it.
  QDialog* OpenHelpPage(int context, QWidget* from = nullptr);
  // How help pages reach the browser (tests replace it).
  void SetHelpBrowser(BrowserFn browser) { helpBrowser_ = std::move(browser); }
  // The traffic shown so far was saved: Clear All and Exit need not ask.
  void MarkTrafficKept() { unsaved_.Kept(document().NewestRecord()); }
  // Asks before Clear All or Exit throws away traffic neither logged nor
  // saved; true when it may go.
  bool ConfirmDiscardingTraffic(DiscardReason reason);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateViews();
  void CreateBars();
  void CreateCentre();
  void ConnectPane(CPaneView* view);
  void RestorePlacement();
  void SavePlacement();
  void RestoreBarLayout();
  void SaveBarLayout();

  void OnFirstPaint();
  // Something happened that may change what the menus show: the command
  // state is polled again for a while.
  void NoteActivity();
  void OnTab();
  void OnCharacter(char ch);
  void SetSplit(int splitType);
  void RunLayoutCommand(int commandId);
  bool RunDisplayCommand(int commandId);
  bool RunFrameCommand(int commandId);
  bool HandleRequest(const Request& request);
  void TakeSelectionAsCopyBuffer();
  void CopySelectionToClipboard();
  void PasteAndSend();
  void ToggleAlwaysOnTop();
  void UpdateIndicators();
  void OpenHelp();
  void AddHelpKey(QDialog* dialog, int context);
  DocumentCommands& document() const;

  CLintrovaApp& app_;
  std::array<CPaneView*, 4> views_{};
  CSplitterWndExt* splitter_ = nullptr;
  FindBar* findBar_ = nullptr;
  UnsavedCapture unsaved_;
  CommandLineBar* commandLine_ = nullptr;
  int focusedPane_ = 0;  // the pane that had the focus last
  std::unique_ptr<QtPaneOutput> paneOutput_;
  std::unique_ptr<CLintrovaDoc> ownDoc_;
  std::unique_ptr<DocumentCommandsOfDoc> ownCommands_;
  DocumentCommands* document_ = nullptr;
  TerminalInput* input_ = nullptr;
  CommandActions* actions_ = nullptr;
  StatusPanes* status_ = nullptr;
  StartupConnection startup_;
  std::map<int, std::function<void()>> featureHandlers_;
  std::function<void(WindowState&)> stateSource_;
  std::vector<std::function<bool(const Request&)>> requestHandlers_;
  QString copyBuffer_;
  // Whether the clipboard holds text, updated when it changes: asking the
  // clipboard's owner four times a second could stall on a slow owner.
  bool clipboardHasText_ = false;
  // Polls the command state (menus, tool bars, indicators) every 250 ms
  // while the window is busy: a script's flags and the connection change on
  // other threads without telling the window. It starts again on any sign
  // of activity (requests, traffic, commands, input) and stops after a few
  // quiet polls, so an idle window wakes no timer.
  QTimer uiTimer_;
  int quietPolls_ = 0;
  QPointer<CDialogAsciiChart> asciiChart_;
  BrowserFn helpBrowser_ = DesktopBrowser();
};

}  // namespace lintrova
