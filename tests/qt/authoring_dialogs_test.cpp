// "Create New Script" and "Loop Generator" as a user drives them: the name
// fields follow what is typed, a bad global wait keeps the dialog open,
// Create Script writes the file; the loop generator switches its template
// with the loop type, starts a loop through the runner's hook and exports a
// script. With LINTROVA_SCREENSHOTS=<folder> (under Xvfb) each dialog is
// also saved as a picture for a person to look at.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QtTest>
#include <cstdlib>

#include "scripting/qt/dialog_create_script.h"
#include "scripting/qt/dialog_loop_generator.h"
#include "scripting/script_validator.h"
#include "tests/support/temp_dir.h"

using namespace lintrova;

namespace {

void Shoot(QWidget& widget, const char* name) {
  const char* folder = std::getenv("LINTROVA_SCREENSHOTS");
  if (folder == nullptr) return;
  widget.show();
  QTest::qWait(200);
  QVERIFY(widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name) + ".png")));
}

}  // namespace

class AuthoringDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void createNewScript() {
    testing::TempDir dir;
    RecordingPrompt prompt;
    const std::string data = dir.path().string() + "/";
    CreateScriptForm form = NewCreateScriptForm(data, 0, 0, 0);
    form.filePath = dir.path().string();
    CreateScriptContext context{std::string(TEMPLATE_DIR "/.."), data, {"POWR1\r", "VOL?\r"}, false};
    CDialogCreateScript dialog(form, context, prompt, true, nullptr);
    QVERIFY(!dialog.fileNameEdit()->isEnabled());
    dialog.manufacturerEdit()->clear();
    QTest::keyClicks(dialog.manufacturerEdit(), "Acme");
    dialog.modelEdit()->clear();
    QTest::keyClicks(dialog.modelEdit(), "X1");
    QCOMPARE(dialog.fileNameEdit()->text(), QStringLiteral("Acme_X1.txt"));
    QVERIFY(dialog.fileNameEdit()->isEnabled());
    dialog.lastCommandsCheck()->setChecked(true);
    Shoot(dialog, "create-new-script");
    // The whole dialog fits a 1280 by 800 screen, with room for the
    // desktop's panel and the title bar.
    dialog.adjustSize();
    QVERIFY2(dialog.height() <= 800 - 80 && dialog.width() <= 1280,
             qPrintable(QStringLiteral("%1 x %2").arg(dialog.width()).arg(dialog.height())));

    dialog.globalWaitEdit()->setText("40000");
    dialog.accept();
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(QString::fromStdString(prompt.Messages().back().text),
             QStringLiteral("The range for GLOBALWAIT must be between 1ms and 30000ms.  Please try again."));

    dialog.globalWaitEdit()->setText("100");
    dialog.accept();
    QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
    QVERIFY(dialog.Written());
    const std::string text = testing::ReadFile(*dialog.Written());
    QVERIFY(text.find("QIRC=POWR1%0D\nQIRC=VOL%3F%0D\n") != std::string::npos);
    QVERIFY(ValidateScript(*dialog.Written(), DiskScriptFiles(), nullptr).ok);
  }

  void loopGenerator() {
    testing::TempDir dir;
    RecordingPrompt prompt;
    ProfileStore profile(dir / "p.conf");
    std::vector<std::string> started;
    std::vector<std::string> opened;
    LoopGeneratorHooks hooks;
    hooks.scriptRunning = [] { return false; };
    hooks.startLines = [&](std::vector<std::string> lines) {
      started = std::move(lines);
      return true;
    };
    hooks.openFile = [&](const std::string& path) { opened.push_back(path); };
    CDialogLoopGenerator dialog(profile, dir.path().string() + "/", prompt, hooks);
    QCOMPARE(dialog.commandEdit()->text(), QStringLiteral("var1q"));
    dialog.loopTypeCombo()->setCurrentIndex(1);
    emit dialog.loopTypeCombo()->activated(1);
    QCOMPARE(dialog.commandEdit()->text(), QStringLiteral("var1*var2="));
    Shoot(dialog, "loop-generator");

    LoopGeneratorForm form = dialog.Form();
    form.command = "var1*var2!";
    form.to1 = "2";
    form.to2 = "2";
    form.loopCount = "1";
    form.fileName = (dir / "loop.txt").string();
    dialog.Show(form);
    dialog.StartLoop();
    QCOMPARE(started, (std::vector<std::string>{"GLOBALWAIT=1000", "BEGIN", "QIRC=0*0!%0D", "QIRC=0*1!%0D",
                                                "QIRC=0*2!%0D", "QIRC=1*0!%0D", "QIRC=1*1!%0D", "QIRC=1*2!%0D",
                                                "QIRC=2*0!%0D", "QIRC=2*1!%0D", "QIRC=2*2!%0D", "END"}));
    dialog.Export();
    QCOMPARE(opened, std::vector<std::string>{(dir / "loop.txt").string()});
    QVERIFY(ValidateScript((dir / "loop.txt").string(), DiskScriptFiles(), nullptr).ok);

    form.to1 = "2000000000";
    dialog.Show(form);
    dialog.StartLoop();
    QVERIFY(QString::fromStdString(prompt.Messages().back().text).startsWith("These ranges give 6000000003 commands"));
  }
};

QTEST_MAIN(AuthoringDialogsTest)
#include "authoring_dialogs_test.moc"
