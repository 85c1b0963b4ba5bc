/*
 * Implements the main window. The constructor builds the four pane views, the splitter with the
 * command line, the bars and status panes, restores placement and bar layout from the profile, and
 * routes the request queue's wake-up to DrainRequests on the window thread. Menus and tool bars
 * follow UpdateCommandUi, which runs at once after changes and also on uiTimer_. NoteActivity
 * restarts that timer on input, focus changes, applied frames and drained requests. Until a
 * document is attached, document() answers with the window's own document writing to the pane
 * output. Drained requests go first to the added handlers in order, then to the window's own
 * cases.
 */
#include "app/qt/main_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include "settings/messages.h"
#include "app/qt/command_actions.h"
#include "app/qt/splitter_wnd_ext.h"
#include "app/qt/status_panes.h"
#include "commands/qt/command_line_bar.h"
#include "traffic/chunk_timing.h"
#include "traffic/qt/find_bar.h"
#include "settings/settings_table.h"
#include "settings/window_texts.h"
#include "traffic/qt/pane_font.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/qt_pane_output.h"
#include "traffic/document_commands_of_doc.h"
#include "ui/qt/ascii_chart_dialog.h"

namespace lintrova {

namespace s = settings;

namespace {

// Uses the explicit size, so a string_view that is not null-terminated converts correctly.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// The poll interval; with kQuietPollsBeforeStop it sets how long the menus keep tracking state
// after the last activity.
constexpr int kCommandUiIntervalMs = 250;
// Polls after the last sign of activity before the poll stops (2 s).
constexpr int kQuietPollsBeforeStop = 8;

// Input events that may change what the menus show (a selection, the focus,
// typing), seen for the whole application.
class InputActivityFilter : public QObject {
 public:
  // Installed application-wide by the constructor, so noted_ runs for matching events on any
  // object, not only this window's.
  InputActivityFilter(QObject* parent, std::function<void()> noted) : QObject(parent), noted_(std::move(noted)) {}
  // Returns false for every event, so the filter only observes and never consumes input.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::Wheel:
      case QEvent::ApplicationStateChange: noted_(); break;
      default: break;
    }
    return false;
  }

 private:
  std::function<void()> noted_;
};
// Code that addresses the latency part by the shared constant must reach the same pane; a mismatch
// fails the build.
static_assert(StatusPanes::kLatency == kLatencyStatusPart);

}  // namespace

// SetAutoScroll writes to status_ and paneOutput_, so it must come after CreateViews and
// CreateBars.
CMainFrame::CMainFrame(CLintrovaApp& app, QWidget* parent) : QMainWindow(parent), app_(app) {
  setObjectName(QStringLiteral("Lintrova"));
  setWindowTitle(QString::fromStdString(FormatMessage(messages::kTitleFormat.text, "")));
  CreateViews();
  CreateBars();
  // The wake-up may fire on any thread. The queued call makes DrainRequests run on the window
  // thread, and the destructor clears the wake-up before the window goes.
  app_.requests().SetWakeup(
      [this] { QMetaObject::invokeMethod(this, &CMainFrame::DrainRequests, Qt::QueuedConnection); });
  RestorePlacement();
  RestoreBarLayout();
  SetSplit(app_.settings.splitType);
  ApplyPaneFont();
  SetAutoScroll(true);
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A null mimeData or empty text counts as no text. The flag is read once now and again on each
  // dataChanged signal.
  auto readClipboard = [this, clipboard] {
    const QMimeData* held = clipboard->mimeData();
    clipboardHasText_ = held != nullptr && held->hasText() && !held->text().isEmpty();
  };
  readClipboard();
  connect(clipboard, &QClipboard::dataChanged, this, readClipboard);
  uiTimer_.setInterval(kCommandUiIntervalMs);
  // Each tick refreshes the command UI and counts one quiet poll. When NoteActivity has not reset
  // the count for kQuietPollsBeforeStop ticks, the timer stops.
  connect(&uiTimer_, &QTimer::timeout, this, [this] {
    UpdateCommandUi();
    if (++quietPolls_ >= kQuietPollsBeforeStop) uiTimer_.stop();
  });
  connect(paneOutput_.get(), &QtPaneOutput::frameApplied, this, &CMainFrame::NoteActivity);
  // Input also reaches the pane output through NoteInput before polling restarts. The filter is
  // parented to the window, and the destructor deletes it early.
  qApp->installEventFilter(new InputActivityFilter(this, [this] {
    paneOutput_->NoteInput();
    NoteActivity();
  }));
  NoteActivity();
  UpdateCommandUi();
}

// Resetting the count keeps polling for another full run of ticks. The timer is started only when
// idle because start() on a running timer restarts its interval, so steady input would keep it
// from ever firing.
void CMainFrame::NoteActivity() {
  quietPolls_ = 0;
  if (!uiTimer_.isActive()) uiTimer_.start();
}

CMainFrame::~CMainFrame() {
  // Cleared first, so other threads can no longer queue DrainRequests to a window being destroyed.
  app_.requests().SetWakeup({});
  // Closing the window (in ~QWidget, after the members are gone) moves the
  // focus and sends input events: nothing may note activity any more.
  disconnect(qApp, nullptr, this, nullptr);
  const QObjectList kids = children();  // a copy: deleting changes the list
  // Deleting the filter takes it out of the application, so input during the rest of destruction
  // no longer reaches this window.
  for (QObject* child : kids)
    if (auto* filter = dynamic_cast<InputActivityFilter*>(child)) delete filter;
  uiTimer_.stop();
}

void CMainFrame::CreateViews() {
  RequestQueue& requests = app_.requests();
  // Every view shares the app's request queue. The index into views_ is the pane number used
  // everywhere else: top left, top right, bottom left, bottom right.
  views_ = {new CTopLeftView(requests), new CTopRightView(requests), new CBottomLeftView(requests),
            new CBottomRightView(requests)};
  splitter_ = new CSplitterWndExt({views_[0], views_[1], views_[2], views_[3]});
  CreateCentre();
  paneOutput_ = std::make_unique<QtPaneOutput>(views_);
  // The stored line count is clamped to 1000 to 1000000, so 50 becomes 1000 and zero still gives a
  // usable limit.
  paneOutput_->SetScrollbackLines(std::clamp(GetSetting(app_.profile(), s::ScrollbackLines), 1000, 1000000));
  // The window's own document until the terminal session attaches its one.
  ownDoc_ = std::make_unique<CLintrovaDoc>(app_.settings, DocumentFlags::From(app_.commandLine), *paneOutput_);
  ownCommands_ = std::make_unique<DocumentCommandsOfDoc>(*ownDoc_);
  ownDoc_->ReLayout();
  for (CPaneView* view : views_) ConnectPane(view);
  // The start-up logic waits for the first paint of pane 0 rather than running in the constructor,
  // which runs before the window is shown.
  connect(views_[0], &CPaneView::firstPainted, this, &CMainFrame::OnFirstPaint);

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Each stored width and height defaults to a fifth of the primary screen's available size, for
  // example 384 on a screen 1920 pixels wide.
  std::array<int, 4> sizes{GetSetting(app_.profile(), s::WtPane0, 0, screen.width() / 5),
                           GetSetting(app_.profile(), s::WtPane1, 0, screen.width() / 5),
                           GetSetting(app_.profile(), s::HtPane0, 0, screen.height() / 5),
                           GetSetting(app_.profile(), s::HtPane1, 0, screen.height() / 5)};
  splitter_->SetPaneSizes(sizes);
}

// The splitter, with the command line under it; the find bar goes into the
// pane it searches.
void CMainFrame::CreateCentre() {
  auto* centre = new QWidget;
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Stretch 1 gives the splitter all the height the command line does not take.
  column->addWidget(splitter_, 1);
  // Both collaborators go through input_, which may never be attached. Without it, sending returns
  // false and the history is empty.
  CommandLineBar::Collaborators line{
      [this](const std::string& text) { return input_ != nullptr && input_->SendCommandLine(text); },
      [this] { return input_ != nullptr ? input_->LastCommands() : std::vector<std::string>{}; }};
  commandLine_ = new CommandLineBar(app_.profile(), std::move(line), centre);
  // Any non-zero stored value shows the bar.
  commandLine_->setVisible(GetSetting(app_.profile(), s::CommandLineShown) != 0);
  column->addWidget(commandLine_);
  setCentralWidget(centre);

  // One find bar is shared and moved between panes; it starts in pane 0.
  findBar_ = new FindBar;
  views_[0]->HostFindBar(findBar_);
  findBar_->SetPane(views_[0]->edit());
  // Showing a match turns auto-scroll off, if it was on, so the pane stays where the match is.
  connect(findBar_, &FindBar::matchShown, this, [this] {
    if (AutoScroll()) SetAutoScroll(false);
  });
  // Focus moving to anything other than a pane edit leaves focusedPane_ at the last pane, which
  // OpenFind uses.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    NoteActivity();
    for (int pane = 0; pane < kPaneCount; ++pane)
      if (now == views_[pane]->edit()) focusedPane_ = pane;
  });
}

FindBar* CMainFrame::OpenFind() {
  CPaneView* view = views_[focusedPane_];
  // For example, pane 2 had the focus and the layout then hid it: the bar goes to pane 0 instead.
  if (view->isHidden()) view = views_[0];  // a pane the layout no longer shows
  view->HostFindBar(findBar_);
  findBar_->SetPane(view->edit());
  findBar_->Open();
  return findBar_;
}

void CMainFrame::ShowCommandLine(bool shown) {
  commandLine_->setVisible(shown);
  // The profile keeps 1 or 0. The refresh afterwards lets the menu check follow the change.
  PutSetting(app_.profile(), s::CommandLineShown, shown ? 1 : 0);
  if (shown) commandLine_->field()->setFocus(Qt::OtherFocusReason);
  UpdateCommandUi();
}

void CMainFrame::CreateBars() {
  // Every menu and tool-bar command ends in Dispatch. The maker flag goes to CommandActions and
  // also lights its status pane.
  actions_ = new CommandActions(*this, app_.commandLine.maker, [this](int id) { Dispatch(id); });
  status_ = new StatusPanes(*statusBar());
  status_->SetText(StatusPanes::kMessage, Q(messages::kReadyForHelp.text));
  status_->SetLit(StatusPanes::kMaker, app_.commandLine.maker);
  LoadShortcutLabels();
}

void CMainFrame::LoadShortcutLabels() {
  std::array<QString, 20> labels, tips;
  // Slots 0 to 9 hold Ctrl+F1 to F10 and slots 10 to 19 hold Shift+F1 to F10. For n = 3, labels[2]
  // is Ctrl+F3 and labels[12] is Shift+F3. A key with no stored command shows the
  // future-enhancement message in its tool tip.
  for (int n = 1; n <= 10; ++n) {
    const QString ctrlKey = QStringLiteral("Ctrl+F%1").arg(n);
    const QString shiftKey = QStringLiteral("Shift+F%1").arg(n);
    labels[n - 1] = QString::fromStdString(GetSetting(app_.profile(), s::SkCtrlFLbl, n));
    labels[n + 9] = QString::fromStdString(GetSetting(app_.profile(), s::SkShiftFLbl, n));
    const std::string ctrlCommand = GetSetting(app_.profile(), s::SkCtrlF, n);
    const std::string shiftCommand = GetSetting(app_.profile(), s::SkShiftF, n);
    tips[n - 1] = ShortcutToolTip(
        ctrlKey, ctrlCommand.empty() ? Q(messages::kFutureEnhancement.text) : QString::fromStdString(ctrlCommand));
    tips[n + 9] = ShortcutToolTip(
        shiftKey, shiftCommand.empty() ? Q(messages::kFutureEnhancement.text) : QString::fromStdString(shiftCommand));
  }
  actions_->SetShortcutLabels(labels, tips);
}

PaneOutput& CMainFrame::panes() { return *paneOutput_; }

QAction* CMainFrame::action(int id) const { return actions_->action(id); }

DocumentCommands& CMainFrame::document() const {
  // The attached document wins. Before AttachDocument, or after it is given nullptr, the window's
  // own document commands answer.
  return document_ != nullptr ? *document_ : static_cast<DocumentCommands&>(*ownCommands_);
}

void CMainFrame::AttachDocument(DocumentCommands* document) {
  document_ = document;
  UpdateCommandUi();
}

void CMainFrame::SetFeatureHandler(int id, std::function<void()> handler) {
  // A later call for the same id replaces the earlier handler.
  featureHandlers_[id] = std::move(handler);
  UpdateCommandUi();
}

void CMainFrame::AddRequestHandler(std::function<bool(const Request&)> handler) {
  // Handlers are kept in the order added and cannot be removed.
  requestHandlers_.push_back(std::move(handler));
}

void CMainFrame::DrainRequests() {
  NoteActivity();
  while (auto request = app_.requests().TryTake()) HandleRequest(*request);
}

// The requests the window itself answers; the others belong to the
// connection manager, command entry and the script runner.
bool CMainFrame::HandleRequest(const Request& request) {
  // The first handler returning true ends the search. The window's own cases below run only for
  // requests that no added handler took.
  for (auto& handler : requestHandlers_)
    if (handler(request)) return true;
  switch (request.message) {
    case UM_COPY_SELECTION: CopySelectionToClipboard(); return true;
    case UM_PASTE_AND_SEND: PasteAndSend(); return true;
    case UM_VIEW_NOTIFY:
      if (request.lParam == kNotifyRefreshViews) UpdateCommandUi();
      // The refresh happens, but the request is still reported as not handled.
      return false;
    default: return false;
  }
}

// --- Status and title ---------------------------------------------------

void CMainFrame::SetStatusText(int part, std::string_view text) {
  const QString shown = QString::fromStdString(std::string(text));
  // On the window thread at once, so that a message box that follows finds
  // the status line already telling what happened.
  if (QThread::currentThread() == thread()) {
    // A part outside 0 to kCount - 1 is dropped silently on both paths.
    if (part >= 0 && part < StatusPanes::kCount) status_->SetText(part, shown);
    return;
  }
  // From another thread, the text is copied into the lambda and set later on the window thread.
  QMetaObject::invokeMethod(
      this,
      [this, part, shown] {
        if (part >= 0 && part < StatusPanes::kCount) status_->SetText(part, shown);
      },
      Qt::QueuedConnection);
}

void CMainFrame::SetTitle(std::string_view title) {
  const QString shown = QString::fromStdString(std::string(title));
  // Always queued, even on the window thread, so the title changes only when the event loop next
  // runs.
  QMetaObject::invokeMethod(
      this, [this, shown] { setWindowTitle(shown); }, Qt::QueuedConnection);
}

void CMainFrame::UpdateIndicators() {
  const Settings& st = app_.settings;
  QString breakText;
  // A userLineBreak of 1 shows the break character. Any other value shows the byte count, with %d
  // in the message replaced by the number, for example 16.
  if (st.userLineBreak == 1) {
    breakText = QString::fromStdString(FormatMessage(messages::kBreakOnPattern.text, st.userBreakChar));
  } else {
    breakText = Q(messages::kBreakOnCount.text).replace(QStringLiteral("%d"), QString::number(st.userBreakByte));
  }
  status_->SetText(StatusPanes::kBreak, breakText);
  status_->SetLit(StatusPanes::kBreak, IsCommandEnabled(cmd::kBreakOn, CurrentState()));
  status_->SetLit(StatusPanes::kPause, !AutoScroll());
}

// --- Auto-scroll ----------------------------------------------------------

bool CMainFrame::AutoScroll() const { return paneOutput_->AutoScroll(); }

void CMainFrame::SetAutoScroll(bool on) {
  // Taken before the pane output changes. UpdateCommandUi runs only on a real change, while the
  // status texts are rewritten every time.
  const bool changed = on != paneOutput_->AutoScroll();
  paneOutput_->SetAutoScroll(on);
  document().SetAutoScroll(on);
  status_->SetText(StatusPanes::kMessage, Q(on ? messages::kReadyForHelp.text : messages::kPressTab.text));
  status_->SetLit(StatusPanes::kPause, !on);
  if (changed) UpdateCommandUi();
}

void CMainFrame::OnTab() {
  // When auto-scroll is off, Tab only turns it back on and is not sent. Only when it is already on
  // does Tab go to the terminal as a character.
  if (!AutoScroll()) {
    SetAutoScroll(true);
    return;
  }
  OnCharacter('\t');
}

void CMainFrame::OnCharacter(char ch) {
  if (input_ != nullptr) input_->TypedChar(ch);
  // The focus returns to pane 0 whether or not input is attached.
  views_[0]->edit()->setFocus();
}

// --- Start-up ----------------------------------------------------------------

void CMainFrame::OnFirstPaint() {
  // Gathers command-line, settings and connection facts into a snapshot, and startup_ decides what
  // to do from it. connectionOpen keeps its default when no state source is set.
  StartupState state;
  state.dialogSuppressed = app_.startupDialogSuppressed;
  state.noPopup = app_.commandLine.noPopup;
  state.noColour = app_.commandLine.noColor;
  state.noRecords = document().NoRecords();
  state.commandLineConnection = app_.commandLine.tcpip || app_.commandLine.rs232;
  state.commandLineType = static_cast<int>(app_.connection.type);
  state.connectStartup = app_.settings.connectStartup;
  state.storedCommType = GetSetting(app_.profile(), s::CommType);
  if (stateSource_) {
    WindowState flags;
    stateSource_(flags);
    state.connectionOpen = flags.connected;
  }
  const StartupActions actions = startup_.OnPaint(state);
  if (actions.clearStatusAndTitle) {
    status_->SetText(StatusPanes::kMessage, QString());
    setWindowTitle(QString::fromStdString(FormatMessage(messages::kTitleFormat.text, "")));
  }
  // Text of the command line that no switch took is named, not dropped
  // silently: the stored connection may not be the one the user meant.
  if (!app_.ignoredCommandLine.empty()) {
    QStringList quoted;
    for (const std::string& text : app_.ignoredCommandLine) quoted << "'" + QString::fromStdString(text) + "'";
    status_->SetText(StatusPanes::kMessage, tr("Ignored on the command line: %1").arg(quoted.join(", ")));
  }
  // Connection setup and connecting are posted, not run here, so they happen when the queue is
  // next drained.
  if (actions.postConnectionSetup) app_.requests().Post(UM_CONNECTION_SETUP);
  if (actions.blackText) paneOutput_->SetNoColour(true);
  if (actions.insertCarriageReturns)
    for (int pane = 0; pane < kPaneCount; ++pane) paneOutput_->InsertText(pane, "\r", 0);
  if (actions.connectType) app_.requests().Post(UM_CONNECT, *actions.connectType);
}

// --- Placement ----------------------------------------------------------------

void CMainFrame::RestorePlacement() {
  const ProfileStore& p = app_.profile();
  // SavePlacement stores right and bottom one past the edge, so 1 is taken off here to get QRect's
  // inclusive corners.
  QRect placed(QPoint(GetSetting(p, s::StateLeft), GetSetting(p, s::StateTop)),
               QPoint(GetSetting(p, s::StateRight) - 1, GetSetting(p, s::StateBottom) - 1));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // A placement from a larger screen is pulled onto this one.
  placed.setWidth(std::clamp(placed.width(), 400, screen.width()));
  placed.setHeight(std::clamp(placed.height(), 300, screen.height()));
  placed.moveLeft(std::clamp(placed.left(), screen.left(), screen.right() - placed.width() + 1));
  placed.moveTop(std::clamp(placed.top(), screen.top(), screen.bottom() - placed.height() + 1));
  setGeometry(placed);
  constexpr int kShowMaximized = 3;
  // The geometry set above stays as the one the window returns to when un-maximised.
  if (GetSetting(p, s::StateShowCmd) == kShowMaximized) setWindowState(Qt::WindowMaximized);
}

void CMainFrame::SavePlacement() {
  ProfileStore& p = app_.profile();
  // Pane sizes are saved in every state. The window rectangle and show command are saved only in
  // the normal state, so a minimised or maximised window leaves the last normal ones in the
  // profile.
  const auto sizes = splitter_->PaneSizes();
  PutSetting(p, s::WtPane0, sizes[0]);
  PutSetting(p, s::WtPane1, sizes[1]);
  PutSetting(p, s::HtPane0, sizes[2]);
  PutSetting(p, s::HtPane1, sizes[3]);
  if (!isMinimized() && !isMaximized()) {
    const QRect g = geometry();
    PutSetting(p, s::StateFlag, 0);
    PutSetting(p, s::StateShowCmd, 1);
    PutSetting(p, s::StateLeft, g.left());
    PutSetting(p, s::StateTop, g.top());
    PutSetting(p, s::StateRight, g.right() + 1);
    PutSetting(p, s::StateBottom, g.bottom() + 1);
  }
  SaveBarLayout();
}

void CMainFrame::SaveBarLayout() {
  QStringList names;
  for (QToolBar* bar : findChildren<QToolBar*>()) names << bar->objectName();
  // Stored as the tool-bar object names joined by commas, then '|', then saveState in base64.
  // RestoreBarLayout splits the value at the first '|'.
  const QString value = names.join(QLatin1Char(',')) + QLatin1Char('|') + QString::fromLatin1(saveState().toBase64());
  PutSetting(app_.profile(), s::StateBars, value.toStdString());
}

void CMainFrame::RestoreBarLayout() {
  const QString value = QString::fromStdString(GetSetting(app_.profile(), s::StateBars));
  const int bar = value.indexOf(QLatin1Char('|'));
  // A value without '|' restores nothing.
  if (bar < 0) return;
  QStringList existing;
  for (QToolBar* toolBar : findChildren<QToolBar*>()) existing << toolBar->objectName();
  // A layout that names a bar we no longer have is ignored.
  for (const QString& name : value.left(bar).split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (!existing.contains(name)) return;
  // Reached only when every stored name still exists. Bars that exist now but are not in the
  // stored list do not block the restore.
  restoreState(QByteArray::fromBase64(value.mid(bar + 1).toLatin1()));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // If discarding the traffic is refused, the close is ignored and nothing is saved.
  if (!ConfirmDiscardingTraffic(DiscardReason::Exit)) {
    event->ignore();
    return;
  }
  SavePlacement();
  // asciiChart_ is a QPointer, so a chart already deleted leaves it null and is skipped.
  if (asciiChart_) asciiChart_->close();
  event->accept();
}

}  // namespace lintrova
