// Screenshots of the logging and saving dialogs ("Log to File" in the
// standard and the maker set, "Save To File") and of the main window while a
// log is active (the Log button pressed, the status text), saved as PNG
// files for a person to look at. Runs under Xvfb like window_screenshots.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTest>
#include <cstdio>

#include "app/qt/main_frame.h"
#include "app/window_commands.h"
#include "capture/qt/capture_commands.h"
#include "capture/qt/capture_file_dialog.h"
#include "tests/qt/sample_traffic.h"
#include "tests/qt/window_fixture.h"
#include "traffic/lintrova_doc.h"
#include "traffic/qt/qt_pane_output.h"
#include "ui/qt/combo_box_cus.h"

namespace lintrova {
namespace {

bool Save(QWidget& widget, const QString& folder, const QString& name) {
  QTest::qWait(100);
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  const bool saved = widget.grab().save(path);
  std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
  return saved;
}

bool Shoot(const QString& folder, bool maker) {
  testing::WindowFixture fixture(maker);
  testing::TempDir data;
  CLintrovaApp& app = fixture.app();
  CMainFrame& frame = fixture.frame();
  CLintrovaDoc doc(app.settings, DocumentFlags{}, frame.panes());
  CaptureCommands capture(CaptureContext{app.profile(), app.prompt(), doc, frame, app.settings, data.path(), maker,
                                         &frame, [&frame] { frame.UpdateCommandUi(); }});
  frame.SetStateSource([&capture](WindowState& s) { s.logging = capture.Logging(); });
  frame.SetFeatureHandler(cmd::kLog, [&capture] { capture.ToggleLog(); });
  frame.resize(1000, 640);
  frame.show();
  bool ok = true;

  auto* log = static_cast<CDialogCaptureFile*>(capture.LogToFile(false));
  log->commandBox->setChecked(true);
  log->responseBox->setChecked(true);
  ok &= Save(*log, folder, maker ? "capture-log-dialog-maker" : "capture-log-dialog");
  log->close();
  if (maker) return ok;

  auto* save = static_cast<CDialogCaptureFile*>(capture.Save(false));
  save->commandBox->setChecked(true);
  save->responseBox->setChecked(true);
  save->htmlBox->setChecked(true);
  ok &= Save(*save, folder, "capture-save-dialog");
  save->close();

  capture.StartLog((data.path() / "site.log").string(), 2, false, false, false);
  testing::FeedSampleTraffic(frame.panes(), 0, false, 6);
  frame.paneOutput().Flush();
  frame.UpdateCommandUi();
  ok &= Save(frame, folder, "capture-logging-window");
  capture.StopLog();
  frame.SetStateSource({});
  return ok;
}

}  // namespace
}  // namespace lintrova

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(folder);
  const bool ok = lintrova::Shoot(folder, false) && lintrova::Shoot(folder, true);
  return ok ? 0 : 1;
}
