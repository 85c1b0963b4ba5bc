// CMainFrame: command dispatch, the state the menus show, the pane context
// menu, the clipboard and the dialogs.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QShortcut>
#include <QToolBar>

#include "app/qt/about_dialog.h"
#include "app/qt/command_actions.h"
#include "app/qt/main_frame.h"
#include "app/qt/splitter_wnd_ext.h"
#include "app/qt/status_panes.h"
#include "commands/qt/command_line_bar.h"
#include "settings/settings_table.h"
#include "settings/window_texts.h"
#include "traffic/character_mapping_model.h"
#include "traffic/qt/character_mapping_dialog.h"
#include "traffic/qt/pane_font.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/qt_pane_output.h"
#include "traffic/qt/string_filters_dialog.h"
#include "traffic/qt/view_options_dialog.h"
#include "traffic/document_commands_of_doc.h"
#include "app/paste_text.h"
#include "traffic/string_filters_model.h"
#include "traffic/view_options_model.h"
#include "ui/qt/ascii_chart_dialog.h"
#include "ui/qt/help.h"

namespace lintrova {

namespace s = settings;

namespace {

// Help context numbers of the dialogs.
constexpr int kViewOptionsHelp = 82;
constexpr int kCharacterMappingHelp = 7;

// Whether the Ctrl or Shift function-key shortcut of id has a command in the profile. Ids below
// kShiftShortcutFirst are Ctrl keys, and n counts from 1, so kCtrlShortcutFirst gives n = 1. Only
// a stored empty string makes the result false.
bool ShortcutCommandSet(const ProfileStore& profile, int id) {
  const bool ctrl = id < kShiftShortcutFirst;
  const int n = id - (ctrl ? kCtrlShortcutFirst : kShiftShortcutFirst) + 1;
  // Read with the key name as default: a key never set up counts as set.
  const auto stored = profile.Read(std::string(s::kShortcutKey), KeyName(ctrl ? s::SkCtrlF.key : s::SkShiftF.key, n));
  return !stored || !stored->empty();
}

// A Last Commands entry as a menu label: control characters as [CR] etc.
QString CommandLabel(const std::string& command) {
  QString label;
  // Works byte by byte, so each byte of a multibyte UTF-8 character becomes a character of its
  // own.
  for (unsigned char c : command) {
    if (c == '\r') label += QStringLiteral("[CR]");
    else if (c == '\n') label += QStringLiteral("[LF]");
    else if (c < 0x20) label += QStringLiteral("[%1]").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    else if (c == '&') label += QStringLiteral("&&");
    else label += QChar(c);
  }
  // The cut comes after the expansion: a command of 30 carriage returns shows only its first 15,
  // since each [CR] takes four characters.
  return label.left(60);
}

// The command's tip, followed by why it is disabled when that needs saying:
// on a line of its own in the tool tip (menus and tool bars), after a colon
// in the status tip.
void ShowDisabledReason(QAction& action, int id, std::string_view reason) {
  const CommandInfo* info = FindCommand(id);
  // Commands without an entry in the command table keep their tips as they are.
  if (info == nullptr) return;
  const QString tip = QString::fromUtf8(info->toolTip.data(), static_cast<int>(info->toolTip.size()));
  const QString why = QString::fromUtf8(reason.data(), static_cast<int>(reason.size()));
  // The reason starts upper-case on its own line. For example, reason "not connected" gives
  // "<tip>\nNot connected" here and "<tip>: not connected" as the status tip.
  const QString toolTip = why.isEmpty() ? tip : tip + QLatin1Char('\n') + why.left(1).toUpper() + why.mid(1);
  // Returns early when nothing changed, because this runs for every action on each UI update.
  if (action.toolTip() == toolTip) return;
  action.setToolTip(toolTip);
  action.setStatusTip(why.isEmpty() ? tip : tip + QStringLiteral(": ") + why);
}

}  // namespace

// --- State and enabling ----------------------------------------------------

WindowState CMainFrame::CurrentState() const {
  // Collects what IsCommandEnabled, DisabledReason and IsCommandChecked decide from, reading the
  // settings, the connection, the document and the widgets at the moment of the call.
  const Settings& st = app_.settings;
  WindowState state;
  state.commType = app_.connection.type;
  state.handshakeIndex = app_.connection.line.handshakeIndex;
  state.splitType = st.splitType;
  state.viewType = st.viewType;
  state.lowCharMap = st.lowCharMap;
  state.stdCharMap = st.stdCharMap;
  state.highCharMap = st.highCharMap;
  state.lineBreakCharMap = st.lineBreakCharMap;
  state.timeStamp = document().TimeStampOn();
  state.allChunksTimeStamps = st.timestampResponseChunks;
  state.crToCrLf = st.crToCrLf;
  state.autoScroll = AutoScroll();
  state.commandLineShown = !commandLine_->isHidden();
  state.maker = app_.commandLine.maker;
  state.alwaysOnTop = app_.alwaysOnTop;
  state.controlBarVisible = !actions_->controlBar()->isHidden();
  state.shiftBarVisible = !actions_->shiftBar()->isHidden();
  // True when any pane has a selection, not only the focused one.
  for (CPaneView* view : views_) state.anySelection |= view->edit()->textCursor().hasSelection();
  state.clipboardHasText = clipboardHasText_;
  state.lastCommandCount = input_ != nullptr ? static_cast<int>(input_->LastCommands().size()) : 0;
  // Answers whether a handler was registered with SetFeatureHandler for the id. It captures this,
  // so the state must not outlive the frame.
  state.featureAttached = [this](int id) { return featureHandlers_.count(id) > 0; };
  // The optional source runs last and may change any field set above.
  if (stateSource_) stateSource_(state);
  return state;
}

// Re-evaluates every registered action against one snapshot of the state, then refreshes the
// indicators. Dispatch and the pane menu call it, so enabling, check marks and tips follow each
// command.
void CMainFrame::UpdateCommandUi() {
  const WindowState state = CurrentState();
  for (const auto& [id, action] : actions_->actions()) {
    // Function-key shortcut actions depend only on the profile: they get no disabled reason and no
    // check mark.
    if (ShortcutCode(id) != 0) {
      action->setEnabled(ShortcutCommandSet(app_.profile(), id));
      continue;
    }
    action->setEnabled(IsCommandEnabled(id, state));
    ShowDisabledReason(*action, id, DisabledReason(id, state));
    if (action->isCheckable()) action->setChecked(IsCommandChecked(id, state));
  }
  UpdateIndicators();
}

// --- Dispatch --------------------------------------------------------------

void CMainFrame::Dispatch(int id) {
  // The order of tests matters. Shortcut ids go out as a WM_HOTKEY request carrying their key
  // code. Registered feature handlers come before the built-in commands of the same id. Only ids
  // the display commands do not claim reach the frame commands.
  if (const int code = ShortcutCode(id); code != 0) {
    app_.requests().Post(WM_HOTKEY, code);
  } else if (const auto handler = featureHandlers_.find(id); handler != featureHandlers_.end()) {
    handler->second();
  } else if (!RunDisplayCommand(id)) {
    RunFrameCommand(id);
  }
  // Any command may change what the menus show, so every action is refreshed afterwards, even when
  // no branch did anything.
  UpdateCommandUi();
  NoteActivity();
}

void CMainFrame::SetSplit(int splitType) { splitter_->ApplySplit(splitType); }

void CMainFrame::RunLayoutCommand(int id) {
  // Vertical gives 0, horizontal 1, no split 2, and anything else (here four views) gives 3. The
  // document stores the type before the splitter shows it.
  const int splitType = id == cmd::kVertical ? 0 : id == cmd::kHorizontal ? 1 : id == cmd::kNoSplit ? 2 : 3;
  document().SetSplitType(splitType);
  SetSplit(splitType);
}

// The document's view commands.
bool CMainFrame::RunDisplayCommand(int id) {
  DocumentCommands& doc = document();
  switch (id) {
    case cmd::kNoSplit:
    case cmd::kHorizontal:
    case cmd::kVertical:
    case cmd::kFourViews: RunLayoutCommand(id); return true;
    case cmd::kTimeStamp: doc.ToggleTimeStamp(); return true;
    case cmd::kAllChunksTimeStamps: doc.ToggleAllChunksTimeStamps(); return true;
    case cmd::kHexadecimal:
    case cmd::kAsciiView:
    case cmd::kHexView:
      // Dispatch does not check enabling, so this case and Clear All check it again. A disabled
      // command still returns true, which keeps it from reaching RunFrameCommand.
      if (IsCommandEnabled(id, CurrentState())) doc.ToggleHex();
      return true;
    case cmd::kLineBreakInHex: doc.ToggleLineBreakCharMap(); return true;
    case cmd::kCrToCrLf: doc.ToggleCrToCrLf(); return true;
    case cmd::kClearAll:
      // Clear All goes ahead only when ConfirmDiscardingTraffic agrees.
      if (IsCommandEnabled(id, CurrentState()) && ConfirmDiscardingTraffic(DiscardReason::ClearAll)) doc.ClearAll();
      return true;
    case cmd::kCharacterMapping: OpenCharacterMapping(); return true;
    case cmd::kStringFilters: OpenStringFilters(); return true;
    case cmd::kOptions: OpenViewOptions(); return true;
    default: return false;
  }
}

bool CMainFrame::RunFrameCommand(int id) {
  RequestQueue& requests = app_.requests();
  switch (id) {
    case cmd::kNew: app_.StartNewInstance(); return true;
    case cmd::kExit: close(); return true;
    case cmd::kCopy:
      // The clipboard is emptied and the selection is held in copyBuffer_ before the copy request
      // is posted.
      QGuiApplication::clipboard()->clear();
      TakeSelectionAsCopyBuffer();
      requests.Post(UM_COPY_SELECTION);
      return true;
    case cmd::kPaste: requests.Post(UM_PASTE_AND_SEND); return true;
    case cmd::kClearClipboard: QGuiApplication::clipboard()->clear(); return true;
    // Select All acts on the first pane only.
    case cmd::kSelectAll: views_[0]->edit()->selectAll(); return true;
    case cmd::kAlwaysOnTop: ToggleAlwaysOnTop(); return true;
    case cmd::kFind: OpenFind(); return true;
    case cmd::kCommandLine: ShowCommandLine(commandLine_->isHidden()); return true;
    case cmd::kToolBarControl: actions_->controlBar()->setVisible(actions_->controlBar()->isHidden()); return true;
    case cmd::kToolBarShift: actions_->shiftBar()->setVisible(actions_->shiftBar()->isHidden()); return true;
    case cmd::kConnect: requests.Post(UM_CONNECTION_SETUP); return true;
    case cmd::kDisconnect:
      // Disconnect is requested before the views are refreshed; both go through the request queue
      // in that order.
      requests.Post(UM_VIEW_NOTIFY, 1, kNotifyDisconnect);
      requests.Post(UM_VIEW_NOTIFY, 1, kNotifyRefreshViews);
      return true;
    // Reconnect uses the connection type stored in the profile, not the one held in
    // app_.connection.
    case cmd::kReconnect: requests.Post(UM_CONNECT, GetSetting(app_.profile(), s::CommType)); return true;
    case cmd::kAsciiChart: OpenAsciiChart(); return true;
    case cmd::kHelp: OpenHelp(); return true;
    case cmd::kAbout: OpenAbout(); return true;
    default:
      // Last Commands ids run on from kLastCommand1, so id - kLastCommand1 is the index into the
      // input's list: the third entry is index 2. Nothing is sent without an input.
      if (id >= cmd::kLastCommand1 && id < cmd::kLastCommand1 + cmd::kLastCommandCount && input_ != nullptr)
        input_->SendLastCommand(id - cmd::kLastCommand1);
      return false;
  }
}

// The context menu of the tool bar area holds only the two tool bar toggles. It reuses the same
// actions, so their check marks match the rest of the window.
QMenu* CMainFrame::createPopupMenu() {
  auto* menu = new QMenu(this);
  menu->addAction(action(cmd::kToolBarControl));
  menu->addAction(action(cmd::kToolBarShift));
  return menu;
}

void CMainFrame::ToggleAlwaysOnTop() {
  // CurrentState reports this flag to the menus as alwaysOnTop.
  app_.alwaysOnTop = !app_.alwaysOnTop;
  const QRect placed = geometry();
  // A window that was hidden before the toggle stays hidden.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, app_.alwaysOnTop);
  // Changing the flag hides the window; put it back where it was.
  setGeometry(placed);
  if (shown) show();
}

void CMainFrame::OpenHelp() { OpenHelpPage(0); }

bool CMainFrame::ConfirmDiscardingTraffic(DiscardReason reason) {
  // True when discarding may go ahead. The decision rests on the newest record, whether logging is
  // on and the profile, and it may ask through app_.prompt().
  return unsaved_.Confirm(reason, document().NewestRecord(), CurrentState().logging, app_.profile(), app_.prompt());
}

// The page of a help context number ("82.html"), else the contents page; in
// our own help window when no browser opens. `from` is the dialog that asked,
// so that the window stays usable beside a modal dialog.
QDialog* CMainFrame::OpenHelpPage(int context, QWidget* from) {
  return OpenHelpContext(app_.folders.help, context, from != nullptr ? from : this, helpBrowser_);
}

void CMainFrame::AddHelpKey(QDialog* dialog, int context) {
  // The platform's help-contents key in the dialog opens the dialog's page. The shortcut is a
  // child of the dialog and goes away with it.
  auto* help = new QShortcut(QKeySequence::HelpContents, dialog);
  connect(help, &QShortcut::activated, this, [this, dialog, context] { OpenHelpPage(context, dialog); });
}

// --- Panes -------------------------------------------------------------------

void CMainFrame::ConnectPane(CPaneView* view) {
  CRichEditComm* edit = view->edit();
  connect(edit, &CRichEditComm::characterTyped, this, &CMainFrame::OnCharacter);
  connect(edit, &CRichEditComm::tabPressed, this, &CMainFrame::OnTab);
  // Any scroll by the user turns auto-scroll off.
  connect(edit, &CRichEditComm::userScrolled, this, [this] {
    if (AutoScroll()) SetAutoScroll(false);
  });
  connect(edit, &CRichEditComm::copyBufferTaken, this, [this](const QString& text) {
    // An empty text keeps the previous copy buffer.
    if (!text.isEmpty()) copyBuffer_ = text;
  });
  connect(edit, &CRichEditComm::contextMenuWanted, this, [this](int pane, const QPoint& at) {
    // The menu is built anew for each request and deletes itself when closed.
    QMenu* menu = BuildPaneMenu(pane);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
  });
}

QMenu* CMainFrame::BuildPaneMenu(int pane) {
  // Refreshed first because Copy, Paste and Select All are the shared actions, whose enabling must
  // be current when the menu shows.
  UpdateCommandUi();
  auto* menu = new QMenu(this);
  menu->addAction(action(cmd::kCopy));
  menu->addAction(action(cmd::kPaste));
  menu->addAction(action(cmd::kSelectAll));
  menu->addSeparator();
  // Clear Pane is created per menu and bound to the pane that was clicked; its data carries
  // kClearPane.
  QAction* clear = menu->addAction(tr("Clear Pane"));
  clear->setData(cmd::kClearPane);
  connect(clear, &QAction::triggered, this, [this, pane] { document().ClearPane(pane); });
  const std::vector<std::string> last = input_ != nullptr ? input_->LastCommands() : std::vector<std::string>{};
  if (!last.empty()) {
    QMenu* sub = menu->addMenu(tr("Last Commands"));
    // At most kLastCommandCount entries, even when the input keeps more. Entry k goes through
    // Dispatch as kLastCommand1 + k, so the second entry is kLastCommand1 + 1.
    for (size_t k = 0; k < last.size() && k < cmd::kLastCommandCount; ++k) {
      QAction* item = sub->addAction(CommandLabel(last[k]));
      const int id = cmd::kLastCommand1 + static_cast<int>(k);
      item->setData(id);
      connect(item, &QAction::triggered, this, [this, id] { Dispatch(id); });
    }
  }
  return menu;
}

void CMainFrame::ApplyPaneFont() {
  const QFont font = ToQFont(app_.settings.font);
  for (CPaneView* view : views_) view->edit()->setFont(font);
}

// --- Clipboard -------------------------------------------------------------

// The focused pane's selection, else the first selection found.
void CMainFrame::TakeSelectionAsCopyBuffer() {
  CPaneView* chosen = nullptr;
  for (CPaneView* view : views_) {
    if (!view->edit()->textCursor().hasSelection()) continue;
    // A selected pane with focus replaces an earlier pick; otherwise the first selected pane
    // stays. With selections in panes 1 and 3 and focus in 3, pane 3 wins. With no selection, the
    // buffer keeps its old text.
    if (chosen == nullptr || view->edit()->hasFocus()) chosen = view;
  }
  if (chosen != nullptr) copyBuffer_ = chosen->edit()->SelectedText();
}

void CMainFrame::CopySelectionToClipboard() {
  // Line ends as the desktop's programs expect them.
  QString text = copyBuffer_;
  // CRLF is replaced before lone CR, so "a\r\nb" gives "a\nb" and not "a\n\nb".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QGuiApplication::clipboard()->setText(text);
}

void CMainFrame::PasteAndSend() {
  const QString text = QGuiApplication::clipboard()->text();
  // Each pane's caret goes to the end before anything is sent.
  for (int pane = 0; pane < kPaneCount; ++pane) paneOutput_->MoveCaretToEnd(pane);
  if (input_ != nullptr && !text.isEmpty()) {
    // PasteTextBytes either refuses the text, and the refusal is shown, or gives the bytes to
    // send.
    const PastedBytes pasted = PasteTextBytes(text.toUtf8().toStdString());
    if (pasted.refusal) app_.prompt().Show(*pasted.refusal);
    else input_->SendCommandString(pasted.bytes);
  }
  // Focus returns to the first pane whether or not anything was sent.
  views_[0]->edit()->setFocus();
}

// --- Dialogs -------------------------------------------------------------------

QDialog* CMainFrame::OpenViewOptions(bool modal) {
  // The dialog works on a copy; what it changes reaches the program's
  // settings under the document's lock, while traffic may be arriving.
  auto working = std::make_shared<Settings>(app_.settings);
  // The model edits the working copy. It is told whether four views are shown (split type 3) and
  // gets the command line's noColor flag.
  auto model = std::make_shared<ViewOptionsModel>(*working, app_.settings.splitType == 3, app_.commandLine.noColor);
  auto* dialog = new CDialogViewOptions(*model, app_.profile(), app_.prompt(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  AddHelpKey(dialog, kViewOptionsHelp);
  // apply copies the whole working copy over the program's settings, so each immediate change and
  // OK write every field.
  auto apply = [this, working] { document().ApplySettings([working](Settings& s) { s = *working; }); };
  dialog->SetImmediateChange(apply);
  // Capturing model keeps it alive while the dialog, which holds a reference to it, can still emit
  // accepted.
  connect(dialog, &QDialog::accepted, this, [this, model, apply] {
    apply();
    ApplyPaneFont();
    // With chunk timing off, the latency pane is emptied.
    if (!app_.settings.chunkTiming) status_->SetText(StatusPanes::kLatency, {});
    UpdateCommandUi();
  });
  if (modal) dialog->exec();
  else dialog->show();
  // After exec a modal dialog is closed and, with WA_DeleteOnClose, deleted, so only a modeless
  // dialog is returned.
  return modal ? nullptr : dialog;
}

QDialog* CMainFrame::OpenCharacterMapping(bool modal) {
  // The model starts from the current settings. On OK, its Ok writes the choice into the program's
  // settings under the document's lock.
  auto model = std::make_shared<CharacterMappingModel>(app_.settings);
  auto* dialog = new CDialogCharacterMapping(*model, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  AddHelpKey(dialog, kCharacterMappingHelp);
  connect(dialog, &QDialog::accepted, this, [this, model] {
    document().ApplySettings([model](Settings& s) { model->Ok(s); });
    UpdateCommandUi();
  });
  if (modal) dialog->exec();
  else dialog->show();
  return modal ? nullptr : dialog;
}

QDialog* CMainFrame::OpenStringFilters(bool modal) {
  auto model = std::make_shared<StringFiltersModel>(app_.profile());
  auto* dialog = new CDialogStringFilters(*model, app_.prompt(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, model] {
    // Converting the filters may show a message: never under the lock.
    Settings converted = app_.settings;
    model->Ok(app_.profile(), converted, app_.prompt());
    // Only the filters field is taken over; the rest of converted is dropped.
    document().ApplySettings([filters = converted.filters](Settings& s) { s.filters = filters; });
  });
  if (modal) dialog->exec();
  else dialog->show();
  return modal ? nullptr : dialog;
}

QDialog* CMainFrame::OpenAbout(bool modal) {
  auto* dialog = new CAboutDialog(app_.AboutVersionText(), {}, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  if (modal) dialog->exec();
  else dialog->show();
  return modal ? nullptr : dialog;
}

QDialog* CMainFrame::OpenAsciiChart() {
  // While asciiChart_ is set, the existing chart is shown again and brought to the front instead
  // of a second one being made.
  if (!asciiChart_) {
    asciiChart_ = new CDialogAsciiChart(this);
    asciiChart_->setAttribute(Qt::WA_DeleteOnClose);
  }
  asciiChart_->show();
  asciiChart_->raise();
  asciiChart_->activateWindow();
  return asciiChart_;
}

}  // namespace lintrova
