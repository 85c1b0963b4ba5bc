// The panes on their own: the key routing of CRichEditComm and the batched,
// thread-safe pane output (line ends, colours, scrollback, long lines, the
// user's selection, clearing).
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

#include "traffic/pane_search.h"
#include "traffic/qt/find_bar.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/qt_pane_output.h"

namespace lintrova {

class PanesTest : public QObject {
  Q_OBJECT

 private:
  RequestQueue requests_;
  std::array<CPaneView*, 4> views_{};
  std::unique_ptr<QtPaneOutput> output_;
  std::unique_ptr<QWidget> holder_;

  std::vector<Request> TakeRequests() {
    std::vector<Request> taken;
    while (auto r = requests_.TryTake()) taken.push_back(*r);
    return taken;
  }
  CRichEditComm* edit(int pane) { return views_[pane]->edit(); }

  // A chunk as the document sends it with time stamps on: the stamp in
  // black on a line of its own, then the text in the response colour.
  static std::string Stamp(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "\r\n12:%02d:%02d:%03d  ", n / 60000 % 60, n / 1000 % 60, n % 1000);
    return text;
  }
  static QString Line(int n) {
    return QString::fromLatin1(Stamp(n).substr(2).c_str()) + QStringLiteral("line %1").arg(n);
  }
  void Trickle(int pane, int& next, int count) {
    for (int i = 0; i < count; ++i, ++next) {
      output_->InsertText(pane, Stamp(next), 0);
      output_->InsertText(pane, "line " + std::to_string(next), 16711680);
    }
  }

 private slots:
  void init() {
    holder_ = std::make_unique<QWidget>();
    for (int pane = 0; pane < 4; ++pane) views_[pane] = new CPaneView(pane, requests_, holder_.get());
    output_ = std::make_unique<QtPaneOutput>(views_);
    TakeRequests();
  }
  void cleanup() {
    output_.reset();
    holder_.reset();
  }

  void functionKeysPostShortcutCodes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("codes");
    for (int n = 1; n <= 9; ++n) {
      QTest::addRow("Ctrl+F%d", n) << int(Qt::Key_F1) + n - 1 << int(Qt::ControlModifier) << QList<int>{2 * n - 1};
      QTest::addRow("Shift+F%d", n) << int(Qt::Key_F1) + n - 1 << int(Qt::ShiftModifier) << QList<int>{19 + 2 * n};
    }
    QTest::newRow("Ctrl+Shift+F3 gives the Shift code")
        << int(Qt::Key_F3) << int(Qt::ControlModifier | Qt::ShiftModifier) << QList<int>{25};
    QTest::newRow("Ctrl+F10") << int(Qt::Key_F10) << int(Qt::ControlModifier) << QList<int>{19};
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << QList<int>{39};
    QTest::newRow("Ctrl+Shift+F10 gives both")
        << int(Qt::Key_F10) << int(Qt::ControlModifier | Qt::ShiftModifier) << QList<int>{19, 39};
    QTest::newRow("F10 alone is consumed") << int(Qt::Key_F10) << int(Qt::NoModifier) << QList<int>{};
  }
  void functionKeysPostShortcutCodes() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, codes);
    for (int pane = 0; pane < 4; ++pane) {
      QTest::keyClick(edit(pane), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
      QList<int> posted;
      for (const Request& r : TakeRequests()) {
        QCOMPARE(r.message, unsigned(WM_HOTKEY));
        posted << int(r.wParam);
      }
      QCOMPARE(posted, codes);
    }
  }

  void upResendsTheLastLine() {
    QTest::keyClick(edit(2), Qt::Key_Up);
    const auto posted = TakeRequests();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].message, unsigned(UM_RESEND_LAST_LINE));
  }

  void shiftInsertPastes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+Ins") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Shift+V") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::ShiftModifier);
  }
  void shiftInsertPastes() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QTest::keyClick(edit(1), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const auto posted = TakeRequests();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].message, unsigned(UM_PASTE_AND_SEND));
  }

  void editingKeysDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier);
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
  }
  void editingKeysDoNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    output_->InsertText(0, "keep me", 0);
    output_->Flush();
    QSignalSpy typed(edit(0), &CRichEditComm::characterTyped);
    QTest::keyClick(edit(0), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit(0)->toPlainText(), QStringLiteral("keep me"));
    QVERIFY(!edit(0)->textCursor().hasSelection());
    QCOMPARE(typed.count(), 0);
    QVERIFY(TakeRequests().empty());
  }

  void charactersAreForwardedNotInserted() {
    QSignalSpy typed(edit(3), &CRichEditComm::characterTyped);
    QTest::keyClicks(edit(3), QStringLiteral("ab"));
    QTest::keyClick(edit(3), Qt::Key_Return);
    QCOMPARE(typed.count(), 3);
    QCOMPARE(typed[0][0].value<char>(), 'a');
    QCOMPARE(typed[2][0].value<char>(), '\r');
    QVERIFY(edit(3)->toPlainText().isEmpty());
  }

  void keysWithAltOrCtrlNeverReachTheDevice_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Alt+P (an accelerator)") << int(Qt::Key_P) << int(Qt::AltModifier);
    QTest::newRow("Alt+Shift+X") << int(Qt::Key_X) << int(Qt::AltModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Alt+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Meta+A") << int(Qt::Key_A) << int(Qt::MetaModifier);
  }
  void keysWithAltOrCtrlNeverReachTheDevice() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QSignalSpy typed(edit(0), &CRichEditComm::characterTyped);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(QChar(key).toLower()));
    QApplication::sendEvent(edit(0), &press);
    QCOMPARE(typed.count(), 0);
    QVERIFY2(!press.isAccepted(), "left to the window's accelerators");
    QVERIFY(TakeRequests().empty());
  }

  void escapeGoesOutOnlyWhenThePaneHasHeldTheFocus() {
    QSignalSpy typed(edit(0), &CRichEditComm::characterTyped);
    QTest::keyClick(edit(0), Qt::Key_Escape);
    QCOMPARE(typed.count(), 0);  // the pane does not have the focus

    // The focus has just come back from a window that Escape closed.
    edit(0)->SetEscapeSettleTime(3600 * 1000);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit(0), &focusIn);
    QTest::keyClick(edit(0), Qt::Key_Escape);
    QCOMPARE(typed.count(), 0);

    // Held for a while: Escape is meant, but not its auto-repeat.
    edit(0)->SetEscapeSettleTime(0);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), true);
    QApplication::sendEvent(edit(0), &repeat);
    QCOMPARE(typed.count(), 0);
    QTest::keyClick(edit(0), Qt::Key_Escape);
    QCOMPARE(typed.count(), 1);
    QCOMPARE(typed[0][0].value<char>(), '\x1b');

    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit(0), &focusOut);
    QTest::keyClick(edit(0), Qt::Key_Escape);
    QCOMPARE(typed.count(), 1);
  }

  void controlCharactersAreShownReadably() {
    output_->InsertText(0,
                        "\x1b"
                        "A\x02PON\x03\tx\x7f\r\n",
                        255);
    output_->Flush();
    QCOMPARE(edit(0)->toPlainText(), QString::fromUtf8("\u241b"
                                                       "A\u2402PON\u2403\tx\u2421\n"));
  }

  void ctrlInsertCopiesTheSelection_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+Ins") << int(Qt::Key_Insert) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier);
  }
  void ctrlInsertCopiesTheSelection() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    output_->InsertText(1, "PWR=ON\r\nINPUT=3", 0);
    output_->Flush();
    QSignalSpy taken(edit(1), &CRichEditComm::copyBufferTaken);
    QTest::keyClick(edit(1), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY2(TakeRequests().empty(), "nothing selected, nothing posted");
    edit(1)->selectAll();
    QTest::keyClick(edit(1), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(taken.last()[0].toString(), QStringLiteral("PWR=ON\nINPUT=3"));
    const auto posted = TakeRequests();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].message, unsigned(UM_COPY_SELECTION));
  }

  void lineEndsAndColours() {
    output_->InsertText(0, "a\r\nb\rc\nd\r", 255);
    output_->InsertText(0, "\ne", 16711680);  // the LF of a CR LF split over two chunks
    output_->Flush();
    QCOMPARE(edit(0)->toPlainText(), QStringLiteral("a\nb\nc\nd\ne"));
    QTextCursor cursor(edit(0)->document());
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    cursor.movePosition(QTextCursor::End);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(0, 0, 255));
  }

  void noColourShowsBlack() {
    output_->SetNoColour(true);
    output_->InsertText(0, "x", 255);
    output_->Flush();
    QTextCursor cursor(edit(0)->document());
    cursor.movePosition(QTextCursor::End);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(Qt::black));
  }

  void scrollbackDropsTheOldestLines() {
    output_->SetScrollbackLines(1000);
    for (int i = 0; i < 3000; ++i) output_->InsertText(1, "line " + std::to_string(i) + "\r\n", 0);
    output_->Flush();
    QVERIFY(edit(1)->document()->blockCount() <= 1000);
    QVERIFY(edit(1)->toPlainText().endsWith(QStringLiteral("line 2999\n")));
  }

  void aFloodSkipsToItsNewestLinesAndABurstIsKeptWhole() {
    // A burst that fits is shown line for line.
    const int burst = static_cast<int>(QtPaneOutput::kFloodLines) - 10;
    for (int i = 0; i < burst; ++i) output_->InsertText(1, "burst " + std::to_string(i) + "\r\n", 0);
    output_->Flush();
    QCOMPARE(edit(1)->toPlainText().count(QStringLiteral("burst ")), burst);
    // Far more than that in one turn: the newest lines, the last one last.
    const int flood = 10 * static_cast<int>(QtPaneOutput::kFloodLines);
    for (int i = 0; i < flood; ++i) output_->InsertText(1, "flood " + std::to_string(i) + "\r\n", 0);
    output_->Flush();
    const QString text = edit(1)->toPlainText();
    QVERIFY(text.endsWith(QStringLiteral("flood %1\n").arg(flood - 1)));
    QVERIFY(text.count(QStringLiteral("flood ")) <= static_cast<int>(QtPaneOutput::kFloodLines));
    QCOMPARE(output_->Backlog(), size_t(0));
  }

  // Far more than a pane keeps, with no frame in between (the window busy
  // or slow): the queue stays within its bounds by itself, and the pane
  // then shows the newest lines, in order, the last one intact.
  void aFloodFarBeyondTheScrollbackStaysBounded() {
    const int scrollback = 2000;
    output_->SetScrollbackLines(scrollback);
    const size_t maxChars = QtPaneOutput::kFloodChars + QtPaneOutput::kMaxLineChars + 1;
    int next = 0;
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 60000; ++i, ++next) {
        output_->InsertText(1, "\r\n12:00:00:000  ", 0);
        output_->InsertText(1, "line " + std::to_string(next), 16711680);
        output_->MoveCaretToEnd(1);
        // A hexadecimal pane without line breaks: one endless line.
        output_->InsertText(3, "[41][42][43][44][45][46][47][48]", 16711680);
      }
      output_->InsertText(3, "[0D]", 255);
      QVERIFY(output_->QueuedLines(1) <= QtPaneOutput::kFloodLines);
      QVERIFY(output_->QueuedLines(3) <= QtPaneOutput::kFloodLines);
      QVERIFY(output_->Backlog() <= 2 * maxChars);
      output_->Flush();
      QCOMPARE(output_->Backlog(), size_t(0));
      for (int pane : {1, 3}) QVERIFY(edit(pane)->document()->blockCount() <= scrollback);
    }
    // The newest lines of the text pane, consecutive, the last one last.
    const QStringList lines = edit(1)->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.last(), QStringLiteral("12:00:00:000  line %1").arg(next - 1));
    const int shown = static_cast<int>(QtPaneOutput::kFloodLines) - 1;
    for (int back = 1; back <= shown; ++back)
      QCOMPARE(lines[lines.size() - back], QStringLiteral("12:00:00:000  line %1").arg(next - back));
    // The hexadecimal pane: pieces of kMaxLineChars, ending in the last group.
    const QTextDocument* hex = edit(3)->document();
    for (QTextBlock b = hex->begin(); b.isValid(); b = b.next()) QVERIFY(b.length() - 1 <= QtPaneOutput::kMaxLineChars);
    QVERIFY(edit(3)->toPlainText().remove(QLatin1Char('\n')).endsWith(QStringLiteral("[47][48][0D]")));
  }

  // A trickle into a full pane, a few lines a frame: the oldest lines go in
  // batches, and whenever a batch went the pane holds exactly its scrollback
  // of the newest lines, stamps and text still on one line, in order and in
  // their colours; find sees exactly what is kept.
  void aTrickleTrimsInBatchesToTheNewestLines() {
    const int scrollback = 1000;
    const int slack = QtPaneOutput::TrimSlack(scrollback);
    QVERIFY(slack > 1);
    output_->SetScrollbackLines(scrollback);
    QTextDocument* doc = edit(1)->document();
    int next = 0;
    int trims = 0;
    int previousCount = 0;
    for (int frame = 0; frame < 1500; ++frame) {
      Trickle(1, next, 3);
      output_->Flush();
      const int count = doc->blockCount();
      QVERIFY2(count <= scrollback + slack, qPrintable(QString::number(count)));
      if (count < previousCount) {
        ++trims;
        // Exactly the scrollback: the empty first line (before the first
        // stamp's line end) has gone, then the newest lines, the last one
        // still open.
        QCOMPARE(count, scrollback);
        QCOMPARE(doc->firstBlock().text(), Line(next - scrollback));
        QCOMPARE(doc->lastBlock().text(), Line(next - 1));
      }
      previousCount = count;
    }
    // Trims came in batches, far fewer than the frames that added lines.
    QVERIFY(trims >= 4500 / (scrollback + slack));
    QVERIFY(trims <= 4500 / slack + 1);

    const int first = next - doc->blockCount();
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) QCOMPARE(b.text(), Line(first + b.blockNumber()));
    QTextCursor cursor(doc->firstBlock());
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(Qt::black));
    cursor.movePosition(QTextCursor::EndOfBlock);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(0, 0, 255));

    // Find: every kept line once, where its block starts plus its stamp.
    const std::string bytes = PaneBytes(*doc);
    const std::vector<size_t> lines = FindAll(bytes, MakeFindQuery("  line ", false));
    QCOMPARE(static_cast<int>(lines.size()), doc->blockCount());
    QCOMPARE(FindAll(bytes, MakeFindQuery("line " + std::to_string(first - 1), true)).size(), size_t(0));
    const std::vector<size_t> newest = FindAll(bytes, MakeFindQuery("line " + std::to_string(next - 1), true));
    QCOMPARE(newest.size(), size_t(1));
    QCOMPARE(static_cast<int>(newest[0]), doc->lastBlock().position() + 14);
    QVERIFY(!output_->TimerActive());
  }

  // With auto-scroll off the user reads older lines; a batch trim keeps
  // those lines where they are on the screen.
  void aBatchTrimKeepsTheLinesTheUserReads() {
    holder_->resize(400, 300);
    holder_->show();
    const int scrollback = 1000;
    output_->SetScrollbackLines(scrollback);
    int next = 0;
    Trickle(1, next, scrollback);
    output_->Flush();
    output_->SetAutoScroll(false);
    QScrollBar* bar = edit(1)->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const QString read = edit(1)->cursorForPosition(QPoint(2, 2)).block().text();
    // Until the next batch goes.
    bool trimmed = false;
    for (int frame = 0, previous = edit(1)->document()->blockCount(); frame < 1000 && !trimmed; ++frame) {
      Trickle(1, next, 5);
      output_->Flush();
      const int count = edit(1)->document()->blockCount();
      trimmed = count < previous;
      previous = count;
    }
    QVERIFY(trimmed);
    QCOMPARE(edit(1)->cursorForPosition(QPoint(2, 2)).block().text(), read);
  }

  // Frames repaint only the new text at the end of the view: what the
  // window holds on the screen afterwards is what a repaint of everything
  // draws (the picture of the backing store, which the offscreen platform
  // hands back as the window's screenshot).
  void framesRepaintOnlyTheNewTextYetTheViewIsWhole() {
    holder_->resize(420, 300);
    holder_->show();
    QVERIFY(QTest::qWaitForWindowExposed(holder_.get()));
    output_->SetScrollbackLines(1000);
    int next = 0;
    auto screen = [this] { return holder_->screen()->grabWindow(holder_->winId()).toImage(); };
    for (int frame = 0; frame < 400; ++frame) {
      Trickle(1, next, frame % 3 + 1);
      output_->InsertText(1, frame % 7 == 0 ? "\r\n" : " more", 255);  // an open line that goes on
      output_->Flush();
      QCoreApplication::processEvents();
      if (frame % 100 != 99) continue;
      const QImage shown = screen();
      holder_->repaint();
      QCOMPARE(screen(), shown);
    }
    // Auto-scroll off and the user at the end: the open line still grows in view.
    output_->SetAutoScroll(false);
    for (int frame = 0; frame < 20; ++frame) {
      output_->InsertText(1, " x", 255);
      output_->Flush();
      QCoreApplication::processEvents();
    }
    const QImage shown = screen();
    holder_->repaint();
    QCOMPARE(screen(), shown);
  }

  // Frames follow the traffic: chunks from a reader thread are shown, and
  // once nothing arrives no timer of the panes runs.
  void noTimerRunsWhenNothingArrives() {
    std::atomic<bool> done{false};
    std::thread reader([this, &done] {
      for (int i = 0; i < 50; ++i) {
        output_->InsertText(1, "chunk " + std::to_string(i) + "\r\n", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      done = true;
    });
    QTRY_VERIFY(done.load());
    reader.join();
    QTRY_VERIFY(output_->Idle());
    QTRY_VERIFY(!output_->TimerActive());
    QVERIFY(edit(1)->toPlainText().endsWith(QStringLiteral("chunk 49\n")));
    QVERIFY(output_->Idle());
  }

  // Traffic that outruns the frames for a while is shown less often; the
  // user's next key, click or wheel turn brings the full rate back at once.
  void steadyTrafficIsShownLessOftenUntilTheUserActs() {
    QCOMPARE(output_->FrameIntervalMs(), QtPaneOutput::kFrameIntervalMs);
    QTimer feed;
    connect(&feed, &QTimer::timeout, this, [this] { output_->InsertText(1, "VOL=40\r\n", 0); });
    feed.start(5);
    QTRY_COMPARE_WITH_TIMEOUT(output_->FrameIntervalMs(), QtPaneOutput::kSteadyFrameIntervalMs, 20000);
    output_->NoteInput();
    QCOMPARE(output_->FrameIntervalMs(), QtPaneOutput::kFrameIntervalMs);
    feed.stop();
    QTRY_VERIFY(output_->Idle());
    QTRY_VERIFY(!output_->TimerActive());
    QVERIFY(edit(1)->toPlainText().endsWith(QStringLiteral("VOL=40\n")));
  }

  // A pane the layout hides takes its text without laying it out; once
  // shown it stands at its newest line with the scroll range of a pane that
  // was shown all along.
  void aHiddenPaneShowsItsNewestLinesOnceShown() {
    holder_->resize(400, 300);
    views_[1]->setGeometry(0, 0, 300, 200);
    views_[2]->setGeometry(0, 0, 300, 200);
    views_[2]->hide();
    holder_->show();
    for (int i = 0; i < 500; ++i)
      for (int pane : {1, 2}) output_->InsertText(pane, "line " + std::to_string(i) + "\r\n", 0);
    output_->Flush();
    views_[2]->show();
    QCoreApplication::processEvents();
    QScrollBar* shown = edit(1)->verticalScrollBar();
    QScrollBar* hidden = edit(2)->verticalScrollBar();
    QVERIFY(shown->maximum() > 400);
    QCOMPARE(hidden->maximum(), shown->maximum());
    QCOMPARE(hidden->value(), hidden->maximum());
    QCOMPARE(edit(2)->cursorForPosition(QPoint(2, 2)).block().text(),
             edit(1)->cursorForPosition(QPoint(2, 2)).block().text());
  }

  void longLinesAreShownInPieces() {
    output_->InsertText(3, std::string(2500, 'x'), 0);
    output_->InsertText(3, std::string(600, 'y'), 0);
    output_->Flush();
    const QTextDocument* doc = edit(3)->document();
    QCOMPARE(doc->blockCount(), 4);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) QVERIFY(b.length() - 1 <= QtPaneOutput::kMaxLineChars);
    QCOMPARE(edit(3)->toPlainText().count(QLatin1Char('x')), 2500);
  }

  void clearDropsWhatCameBefore() {
    output_->InsertText(2, "old", 0);
    output_->ClearPane(2);
    output_->InsertText(2, "new", 0);
    output_->SetCaption(2, "   Responses:");
    output_->Flush();
    QCOMPARE(edit(2)->toPlainText(), QStringLiteral("new"));
    QCOMPARE(views_[2]->caption()->Text(), QStringLiteral("   Responses:"));
  }

  void selectionSurvivesNewText() {
    output_->InsertText(0, "select this\r\n", 0);
    output_->Flush();
    QTextCursor selection(edit(0)->document());
    selection.setPosition(0);
    selection.setPosition(6, QTextCursor::KeepAnchor);
    edit(0)->setTextCursor(selection);
    output_->InsertText(0, "more text\r\n", 0);
    output_->MoveCaretToEnd(0);
    output_->Flush();
    QCOMPARE(edit(0)->textCursor().selectedText(), QStringLiteral("select"));
  }

  void autoScrollOffKeepsTheView() {
    holder_->resize(400, 300);
    holder_->show();
    for (int i = 0; i < 300; ++i) output_->InsertText(1, "line\r\n", 0);
    output_->Flush();
    QScrollBar* bar = edit(1)->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    output_->SetAutoScroll(false);
    bar->setValue(10);
    for (int i = 0; i < 300; ++i) output_->InsertText(1, "more\r\n", 0);
    output_->Flush();
    QCOMPARE(bar->value(), 10);
    output_->SetAutoScroll(true);
    QCOMPARE(bar->value(), bar->maximum());
  }

  void userScrollingIsReported() {
    holder_->resize(400, 300);
    holder_->show();
    for (int i = 0; i < 300; ++i) output_->InsertText(0, "line\r\n", 0);
    output_->Flush();
    QSignalSpy scrolled(edit(0), &CRichEditComm::userScrolled);
    edit(0)->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(scrolled.count(), 1);
  }

  void outputFromOtherThreadsKeepsEachSidesOrder() {
    // As many lines as a pane shows line for line (more would be a flood).
    const int n = static_cast<int>(QtPaneOutput::kFloodLines);
    std::thread commands([this, n] {
      for (int i = 0; i < n; ++i) output_->InsertText(0, std::to_string(i) + "\r", 255);
    });
    std::thread responses([this, n] {
      for (int i = 0; i < n; ++i) output_->InsertText(1, std::to_string(i) + "\r", 16711680);
    });
    commands.join();
    responses.join();
    QTRY_COMPARE(output_->Backlog(), size_t(0));
    output_->Flush();
    for (int pane : {0, 1}) {
      const QStringList lines = edit(pane)->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      QCOMPARE(lines.size(), n);
      for (int i = 0; i < n; ++i) QCOMPARE(lines[i], QString::number(i));
    }
  }
};

}  // namespace lintrova

QTEST_MAIN(lintrova::PanesTest)
#include "panes_test.moc"
