// The display dialogs as widgets: View Options' refusals with the focus on
// the field concerned, their enabling, the Default buttons of View Options,
// Character Mapping and String Filters, the 64-character limit, the font
// dialog's fixed-pitch marking and the ASCII chart.
#include <QLabel>
#include <QApplication>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QFontInfo>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "tests/support/temp_dir.h"
#include "traffic/qt/character_mapping_dialog.h"
#include "traffic/qt/font_dialog.h"
#include "traffic/qt/pane_font.h"
#include "traffic/qt/string_filters_dialog.h"
#include "traffic/qt/view_options_dialog.h"
#include "ui/qt/ascii_chart_dialog.h"
#include "ui/qt/colour_swatch.h"

namespace lintrova {

// Each private slot is one test function run on its own, and each builds its dialogs from the
// members below after init has reset them.
class DisplayDialogsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testing::TempDir> dir_;
  // The store's file lies in the fresh temporary folder, so its absence after a test shows that
  // the dialog wrote nothing to the profile.
  std::unique_ptr<ProfileStore> store_;
  // Messages are recorded here instead of being shown, and the tests check each message's
  // stringId.
  RecordingPrompt prompt_;
  // Handed to each model by reference; viewOptionsOkStores reads it back after accept to see what
  // the dialog stored.
  Settings settings_;

 private slots:
  // Qt Test calls init before every test function, so each starts with an empty folder, a new
  // store, no recorded messages and default settings. The store is built after the folder because
  // its file lies inside it.
  void init() {
    dir_ = std::make_unique<testing::TempDir>();
    store_ = std::make_unique<ProfileStore>(*dir_ / "p.conf");
    prompt_.Clear();
    settings_ = Settings{};
  }

  // The application font is doubled and three fields are filled with text each should hold. A
  // field passes only if its text still starts at its left edge with the cursor at the end.
  void viewOptionsFieldsHoldTheirTextAtTwiceTheSize() {
    // A desktop font of 10 points at a scale factor of 2.
    const QFont desktop = QApplication::font();
    QFont scaled = desktop;
    scaled.setPointSize(20);
    QApplication::setFont(scaled);
    // viewType 1 is the value stored after choosing hex, as viewOptionsOkStores shows.
    settings_.viewType = 1;
    settings_.font.face = "Terminal";
    ViewOptionsModel model(settings_, false, false);
    auto dialog = std::make_unique<CDialogViewOptions>(model, *store_, prompt_);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // "512" is the largest count the dialog accepts, since the "513" row of
    // viewOptionsRefusesWithFocus is refused.
    for (auto [field, text] :
         {std::pair{dialog->pattern, "%0D%0A"}, {dialog->count, "512"}, {dialog->fontSize, "72"}}) {
      // Only one of count and pattern is enabled at a time, so each field is enabled here to be
      // filled and measured alike.
      field->setEnabled(true);
      field->setText(QString::fromLatin1(text));
      // With the cursor at the end, a line edit scrolls its text left whenever the text is wider
      // than the field.
      field->setCursorPosition(field->text().size());
      field->grab();  // lays the text out as it is painted
      // Scrolled to its end, the field still shows the text's first character.
      const QPoint start(field->contentsRect().left() + 4, field->height() / 2);
      QVERIFY2(
          field->cursorPositionAt(start) == 0,
          qPrintable(
              QStringLiteral("a field %1 px wide cuts \"%2\"").arg(QString::number(field->width()), field->text())));
    }
    // The dialog goes before the desktop font is restored.
    dialog.reset();
    QApplication::setFont(desktop);
  }

  // The check collects the text of every QLabel in the dialog and looks for exact matches, so each
  // label must be one whole string.
  void colourLabelsAreTwoWords() {
    ViewOptionsModel model(settings_, false, false);
    CDialogViewOptions dialog(model, *store_, prompt_);
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("Response Text Color")), qPrintable(labels.join(" | ")));
    QVERIFY(labels.contains(QStringLiteral("Command Text Color")));
  }

  // The requested face is named first, followed by the face that is actually drawn, when the two
  // differ.
  void fontTypeNamesTheFaceThatIsDrawn() {
    settings_.font.face = "Terminal";
    ViewOptionsModel model(settings_, false, false);
    CDialogViewOptions dialog(model, *store_, prompt_);
    // QFontInfo gives the family the font resolves to. If a face named Terminal exists, drawn
    // equals the request and there is nothing to tell apart, so the test is skipped.
    const QString drawn = QFontInfo(ToQFont(settings_.font)).family();
    if (drawn == QStringLiteral("Terminal")) QSKIP("this system has a face named Terminal");
    QVERIFY2(dialog.fontType->text().startsWith(QStringLiteral("Terminal")), qPrintable(dialog.fontType->text()));
    QVERIFY2(dialog.fontType->text().contains(drawn), qPrintable(dialog.fontType->text() + " is not " + drawn));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Only a shown dialog has its final layout, so the width is checked against the text's full
    // advance after show.
    QVERIFY2(dialog.fontType->width() >= dialog.fontType->fontMetrics().horizontalAdvance(dialog.fontType->text()),
             "the longer text is cut");
    // A face the system has is shown as it is.
    const QString fixed = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    settings_.font.face = fixed.toStdString();
    ViewOptionsModel installed(settings_, false, false);
    CDialogViewOptions second(installed, *store_, prompt_);
    QCOMPARE(second.fontType->text(), fixed);
  }

  // In the first two rows the count 8 is acceptable, so only the pattern is refused (61458). In
  // the last two rows the default pattern is acceptable, so only the counts 0 and 513 are refused
  // (61457).
  void viewOptionsRefusesWithFocus_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("message");
    QTest::addColumn<bool>("focusOnCount");
    QTest::newRow("0D0A") << "8"
                          << "0D0A" << 61458 << false;
    QTest::newRow("%123") << "8"
                          << "%123" << 61458 << false;
    QTest::newRow("0") << "0"
                       << "%0D%0A" << 61457 << true;
    QTest::newRow("513") << "513"
                         << "%0D%0A" << 61457 << true;
  }
  // Accept with one bad field must keep the dialog open, record exactly one message, move the
  // focus to that field and write no profile.
  void viewOptionsRefusesWithFocus() {
    QFETCH(QString, count);
    QFETCH(QString, pattern);
    QFETCH(int, message);
    QFETCH(bool, focusOnCount);
    settings_.viewType = 1;
    ViewOptionsModel model(settings_, false, false);
    CDialogViewOptions dialog(model, *store_, prompt_);
    dialog.show();
    // Focus can only be checked in the active window, so the test waits for activation and not
    // just exposure.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Choosing break on count enables the count field, which is otherwise disabled and cannot take
    // focus.
    if (focusOnCount) dialog.breakOnCount->click();
    dialog.count->setText(count);
    dialog.pattern->setText(pattern);
    dialog.accept();
    QVERIFY(dialog.isVisible());
    // The result stays at Rejected, QDialog's starting value, because the refused accept never
    // sets it.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    const auto shown = prompt_.Messages();
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].stringId, message);
    // QTRY_VERIFY keeps the event loop running, because the focus may move after accept returns.
    QTRY_VERIFY((focusOnCount ? dialog.count : dialog.pattern)->hasFocus());
    QVERIFY(!std::filesystem::exists(*dir_ / "p.conf"));
  }

  void viewOptionsEnabling() {
    // With default settings the view is ASCII, and the break controls stay disabled until hex is
    // chosen.
    ViewOptionsModel ascii(settings_, false, false);
    CDialogViewOptions a(ascii, *store_, prompt_);
    QVERIFY(!a.breakOnPattern->isEnabled());
    QVERIFY(!a.lineBreak->isEnabled());
    a.viewHex->click();
    QVERIFY(a.breakOnPattern->isEnabled());
    QVERIFY(a.pattern->isEnabled());
    QVERIFY(!a.count->isEnabled());
    a.breakOnCount->click();
    QVERIFY(a.count->isEnabled());
    QVERIFY(!a.pattern->isEnabled());

    // Both model flags set: the ASCII view is forced, the hex choice is locked and the send colour
    // swatch is disabled.
    ViewOptionsModel fourViews(settings_, true, true);
    CDialogViewOptions b(fourViews, *store_, prompt_);
    QVERIFY(b.viewAscii->isChecked());
    QVERIFY(!b.viewHex->isEnabled());
    QVERIFY2(!b.sendSwatch->isEnabled(), "no colour");
  }

  void viewOptionsDefaultSettings() {
    // Each setting is first moved away from its default, so every check after Default proves a
    // reset.
    settings_.viewType = 1;
    settings_.crToCrLf = true;
    settings_.userBreakByte = 20;
    ViewOptionsModel model(settings_, false, false);
    CDialogViewOptions dialog(model, *store_, prompt_);
    dialog.defaults->click();
    QVERIFY(dialog.viewAscii->isChecked());
    QVERIFY(dialog.fontType->text().startsWith(QStringLiteral("Terminal")));  // and the face drawn for it
    QCOMPARE(dialog.fontSize->text(), QStringLiteral("9"));
    QCOMPARE(dialog.pattern->text(), QStringLiteral("%0D%0A"));
    QCOMPARE(dialog.count->text(), QStringLiteral("8"));
    QVERIFY(!dialog.crToCrLf->isChecked());
    QVERIFY(!dialog.breakOnPattern->isEnabled());
    QCOMPARE(dialog.sendSwatch->colour(), 255);
    QCOMPARE(dialog.recvSwatch->colour(), 16711680);
  }

  // The lower-case "%0a" is stored as "%0A", so the pattern is upper-cased on storing.
  void viewOptionsOkStores() {
    ViewOptionsModel model(settings_, false, false);
    CDialogViewOptions dialog(model, *store_, prompt_);
    dialog.viewHex->click();
    dialog.pattern->setText(QStringLiteral("%0a"));
    dialog.crToCrLf->setChecked(true);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(settings_.viewType, 1);
    QCOMPARE(settings_.userBreakChar, std::string("%0A"));
    QVERIFY(settings_.crToCrLf);
  }

  void characterMappingDefault() {
    settings_.lowCharMap = 2;
    settings_.highCharMap = 3;
    CharacterMappingModel model(settings_);
    CDialogCharacterMapping dialog(model);
    // Button ids are the stored map values: lowCharMap 2 checks id 2 in groups[0].
    QVERIFY(dialog.groups[0]->button(2)->isChecked());
    // The line break control follows the groups. It is enabled here, disabled once Default sets
    // every group to 0, and enabled again by id 1 in groups[2].
    QVERIFY(dialog.lineBreak->isEnabled());
    QVERIFY2(dialog.groups[1]->button(2) == nullptr, "standard characters are not translated");
    dialog.defaults->click();
    for (auto* group : dialog.groups) QVERIFY(group->button(0)->isChecked());
    QVERIFY(!dialog.lineBreak->isEnabled());
    dialog.groups[2]->button(1)->click();
    QVERIFY(dialog.lineBreak->isEnabled());
  }

  void stringFiltersLimitAndDefault() {
    // Index 1 of the stored settings is the first row, as "ERROR" appears in fields[0].
    PutSetting(*store_, settings::StrFilter, "ERROR", 1);
    PutSetting(*store_, settings::StrFilterCheck, 1, 1);
    StringFiltersModel model(*store_);
    CDialogStringFilters dialog(model, prompt_);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.fields[0]->text(), QStringLiteral("ERROR"));
    QVERIFY(dialog.fields[0]->isEnabled());
    QVERIFY(!dialog.fields[1]->isEnabled());
    dialog.checks[1]->click();
    QVERIFY(dialog.fields[1]->isEnabled());
    dialog.fields[1]->setFocus();
    // 64 characters go in without a message. The 65th key is refused: the text stays at 64 and
    // message 61529 is recorded once.
    QTest::keyClicks(dialog.fields[1], QString(64, QLatin1Char('a')));
    QVERIFY(prompt_.Messages().empty());
    QTest::keyClick(dialog.fields[1], Qt::Key_B);
    QCOMPARE(dialog.fields[1]->text().size(), 64);
    QCOMPARE(prompt_.Messages().size(), size_t(1));
    QCOMPARE(prompt_.Messages()[0].stringId, 61529);
    dialog.defaults->click();
    // Default clears every row: each field is empty and disabled, and each box is unchecked.
    for (int row = 0; row < kStringFilterCount; ++row) {
      QVERIFY(dialog.fields[row]->text().isEmpty());
      QVERIFY(!dialog.fields[row]->isEnabled());
      QVERIFY(!dialog.checks[row]->isChecked());
    }
  }

  // SelectFace leaves Face() unchanged when the face is not installed, which is how the test
  // detects missing DejaVu fonts and skips.
  void fontDialogMarksFixedPitchFaces() {
    CDialogXFont dialog(settings_.font);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Font"));
    dialog.SelectFace(QStringLiteral("DejaVu Sans Mono"));
    if (dialog.Face() != QStringLiteral("DejaVu Sans Mono")) QSKIP("DejaVu fonts are not installed");
    QVERIFY(dialog.MonospacedShown());
    dialog.SelectFace(QStringLiteral("DejaVu Sans"));
    QVERIFY(!dialog.MonospacedShown());
    dialog.SelectPoints(12);
    QCOMPARE(dialog.Chosen().height, 12);
    QCOMPARE(dialog.Chosen().face, std::string("DejaVu Sans"));
  }

  // The table has 32 rows. The second block in row 1 holds code 1 + 32 = 33, and row 31 of the
  // last block holds DEL (127).
  void asciiChartHasEveryCode() {
    CDialogAsciiChart chart;
    QTableWidget* t = chart.table();
    QCOMPARE(t->rowCount(), 32);
    QCOMPARE(t->item(13, 1)->text(), QStringLiteral("0D"));
    QCOMPARE(t->item(13, 3)->text(), QStringLiteral("Carriage Return"));
    QCOMPARE(t->item(1, 4)->text(), QStringLiteral("33"));  // second block starts at 32
    QCOMPARE(t->item(31, 12)->text(), QStringLiteral("DEL"));
  }
};

}  // namespace lintrova

QTEST_MAIN(lintrova::DisplayDialogsTest)
#include "display_dialogs_test.moc"
