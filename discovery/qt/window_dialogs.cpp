// The dialog methods of the control (dispatch ids 18, 19 and 20) and the
// progress dialog around its discovery runs.
#include "discovery/qt/window_dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include <thread>

#include "discovery/qt/dialog_detect_ovalis_interfaces.h"
#include "discovery/qt/dialog_select_interfaces.h"

namespace lintrova::discovery {

namespace {

// Runs `work` on a worker thread while an application-modal progress dialog
// offers Cancel; returns when the worker has ended.
void RunWithProgress(const std::function<void(const std::atomic<bool>&)>& work) {
  // The work has to poll cancel to stop early. The worker sets done as its very last step.
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  // A range of 0 to 0 shows a busy indicator instead of a percentage.
  QProgressDialog progress("Querying the network for Ovalis Interfaces...", "Cancel", 0, 0,
                           QApplication::activeWindow());
  progress.setWindowTitle("Ovalis Device Manager");
  progress.setWindowModality(Qt::ApplicationModal);
  // The dialog appears at once. Since it never receives a progress value, automatic close and
  // reset are turned off.
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  // Cancel only raises the flag. The worker decides when to stop, and this function still waits
  // for it.
  QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });
  // The worker captures the local variables by reference. That holds only because join runs before
  // this function returns.
  std::thread worker([&] {
    work(cancel);
    done = true;
  });
  // The loop looks for the end itself: a quit sent from the worker before
  // the loop runs would be lost.
  QEventLoop loop;
  // The end of the work is seen at most about 20 ms after done is set.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done) loop.quit();
  });
  poll.start(20);
  progress.show();
  // The nested loop keeps processing events, so the progress dialog repaints and its Cancel button
  // works while the caller stays blocked.
  loop.exec();
  worker.join();
}

// The warning is modal and stays above the other windows.
void ShowFailure(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

// Only records marked as included are offered to the selection dialogs, and they are passed as
// copies.
std::vector<DeviceRecord> IncludedRecords(const DeviceList& list) {
  std::vector<DeviceRecord> shown;
  for (const auto& record : list.Records()) {
    if (record.included) shown.push_back(record);
  }
  return shown;
}

class WindowDialogPresenter : public DialogPresenter {
 public:
  explicit WindowDialogPresenter(ListLayoutStore layouts) : layouts_(std::move(layouts)) {}

  // An empty list is filled by a discovery first, so the location and model lists have values to
  // offer. listWasEmpty is remembered because append or overwrite applies only when a result
  // already existed. settings refers to the control's own settings, so assigning it after OK
  // stores the new choices. Cancel answers "". Each filter is sent only when it is ticked; an
  // unticked filter goes out as an empty string.
  std::string DetectOvalisInterfaces(COvalisManagerImpl& manager) override {
    const bool listWasEmpty = manager.List().Empty();
    if (listWasEmpty) DiscoverAndIncludeAll(manager);
    DialogSettings& settings = manager.Dialogs();
    CDialogDetectOvalisInterfaces dialog(settings, DistinctValues(manager.List(), Field::Location),
                                         DistinctValues(manager.List(), Field::ModelName), !manager.Overwrite(),
                                         QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return {};
    settings = dialog.Settings();
    // The ticked subnet is added before the query, so the query covers it.
    if (settings.subnetOn) manager.AddSubnet(settings.subnet);
    if (!listWasEmpty) manager.SetOverwrite(!dialog.Append());
    return manager.GetIPListFiltered(
        settings.rangeOn ? settings.rangeFrom : std::string(), settings.rangeOn ? settings.rangeTo : std::string(),
        settings.locationOn ? settings.locations : std::string(), settings.modelOn ? settings.models : std::string());
  }

  // After OK the chosen keys are included in the list, and the sort is remembered from the left
  // list.
  std::string SelectOvalisInterfaces(COvalisManagerImpl& manager) override {
    if (manager.List().Empty()) DiscoverAndIncludeAll(manager);
    DialogSettings& settings = manager.Dialogs();
    CDialogSelectInterfaces dialog(IncludedRecords(manager.List()), settings.sortColumn, settings.ascending, layouts_,
                                   QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return {};
    IncludeChosen(manager.List(), dialog.Chosen());
    settings.sortColumn = dialog.Left()->SortColumn();
    settings.ascending = dialog.Left()->Ascending();
    return manager.List().ResultText();
  }

  // This is the same flow as SelectOvalisInterfaces, but with the single-selection dialog, so at
  // most one key is included.
  std::string SelectOvalisInterface(COvalisManagerImpl& manager) override {
    if (manager.List().Empty()) DiscoverAndIncludeAll(manager);
    DialogSettings& settings = manager.Dialogs();
    CDialogSelectInterface dialog(IncludedRecords(manager.List()), settings.sortColumn, settings.ascending, layouts_,
                                  QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return {};
    IncludeChosen(manager.List(), dialog.Chosen());
    settings.sortColumn = dialog.List()->SortColumn();
    settings.ascending = dialog.List()->Ascending();
    return manager.List().ResultText();
  }

 private:
  // The discovery runs first, then every found device is marked as included.
  static void DiscoverAndIncludeAll(COvalisManagerImpl& manager) {
    manager.DetectDevices();
    manager.List().IncludeAll();
  }

  ListLayoutStore layouts_;
};

}  // namespace

// qobject_cast tells a widget application apart from a console-only core application. In the
// console case the function returns false and changes nothing. Otherwise it installs the dialogs,
// the progress runner and the message-box error sink.
bool AttachWindowDialogs(COvalisManagerImpl& manager, ListLayoutStore layouts) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  manager.SetDialogPresenter(std::make_shared<WindowDialogPresenter>(std::move(layouts)));
  manager.SetBackgroundRunner(RunWithProgress);
  manager.SetErrorSink(ShowFailure);
  return true;
}

}  // namespace lintrova::discovery
