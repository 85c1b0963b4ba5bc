// Script > Run on Several Interfaces...: the run of one script on the chosen
// interfaces (an extension of ours), with its progress, Cancel, and a
// results table (interface, result, first failure, time) that can be saved
// as the report.
//
// The run goes on one thread of its own (the fleet runner's event loop, for
// every session at once), never on the window thread; each session's end
// reaches the table through a queued call. Cancel stops the run: the
// sessions under way end as stopped. Closing the dialog cancels the run and
// waits for its thread.
#pragma once

#include <QDialog>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile_store.h"
#include "platform/user_prompt.h"
#include "scripting/fleet_runner.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace lintrova {

class CDialogFleetRun : public QDialog {
 public:
  // The report is saved where reports were last saved (`profile`, which
  // remembers the folder chosen; may be null), else in `reportFolder`.
  CDialogFleetRun(std::vector<FleetHost> hosts, FleetScript script, UserPrompt& prompt, std::string reportFolder,
                  ProfileStore* profile = nullptr, QWidget* parent = nullptr);
  ~CDialogFleetRun() override;

  // Starts the run (once).
  void Start();
  bool Finished() const { return finished_; }
  const FleetRun& Result() const { return run_; }
  QTableWidget* Table() const { return table_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* SaveButton() const { return save_; }
  QLabel* Summary() const { return summary_; }
  // Writes the report to `path` (.xml or .json); false after the error was
  // shown.
  bool SaveReportTo(const std::string& path);

 protected:
  void reject() override;

 private:
  class Observer;
  void Ended(std::size_t index, const FleetResult& result);
  void RunEnded(FleetRun run);
  void ChooseReport();
  void ShowCounts();

  std::vector<FleetHost> hosts_;
  FleetScript script_;
  UserPrompt& prompt_;
  std::string reportFolder_;
  ProfileStore* profile_;
  QLabel* summary_;
  QProgressBar* progress_;
  QTableWidget* table_;
  QPushButton* save_;
  QPushButton* cancel_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  bool finished_ = false;
  std::size_t done_ = 0, passed_ = 0, failed_ = 0;
  FleetRun run_;
};

}  // namespace lintrova
