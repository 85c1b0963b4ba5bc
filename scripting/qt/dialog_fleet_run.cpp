/*
 * Shows one script's run across several hosts and its results. The constructor builds one
 * "Waiting" table row per host, and Start launches a single worker thread that calls RunFleet. An
 * Observer on that thread forwards each finished session to Ended through a queued call, so the
 * table and counters change only on the window thread. When RunFleet returns, RunEnded joins the
 * thread, keeps the FleetRun, fills rows never reached, writes the final summary and enables
 * saving. reject and the destructor both raise stop_, which RunFleet receives by pointer; the
 * destructor then joins, so the thread never outlives the dialog it captures.
 */
#include "scripting/qt/dialog_fleet_run.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "scripting/fleet_report.h"
#include "scripting/qt/report_file_dialog.h"
#include "scripting/script_checks.h"
#include "scripting/script_lines.h"
#include "scripting/script_report.h"
#include "settings/messages.h"

namespace lintrova {

namespace {

// The enumerators are the table's column numbers, and kColumns is their count (4), which is passed
// to the table constructor.
enum Column { kInterface, kResult, kFailure, kTime, kColumns };

// Host names and failure texts go through VisibleText before they reach a cell or tooltip.
QString Text(const std::string& text) { return QString::fromStdString(VisibleText(text)); }

QString ResultText(const FleetResult& r) {
  switch (r.outcome) {
    case FleetOutcome::Passed: return QStringLiteral("Passed");
    case FleetOutcome::Failed: return QStringLiteral("Failed");
    case FleetOutcome::Error: return QStringLiteral("Error");
    case FleetOutcome::Stopped: return QStringLiteral("Stopped");
  }
  // Only reached for an outcome outside the four cases, which gets an empty label.
  return {};
}

}  // namespace

// On the run's thread: every end goes to the window thread, queued.
class CDialogFleetRun::Observer final : public FleetObserver {
 public:
  explicit Observer(CDialogFleetRun& dialog) : dialog_(dialog) {}
  // Runs on the run's thread. The result is copied with its log cleared, so the queued call
  // carries only what the table shows and does not depend on `result` outliving this call.
  void SessionEnded(std::size_t index, const FleetResult& result) override {
    FleetResult copy = result;
    copy.log.clear();
    // The dialog is the context object, so the lambda runs later on the dialog's thread rather
    // than here.
    QMetaObject::invokeMethod(
        &dialog_, [d = &dialog_, index, copy = std::move(copy)] { d->Ended(index, copy); }, Qt::QueuedConnection);
  }

 private:
  CDialogFleetRun& dialog_;
};

CDialogFleetRun::CDialogFleetRun(std::vector<FleetHost> hosts, FleetScript script, UserPrompt& prompt,
                                 std::string reportFolder, ProfileStore* profile, QWidget* parent)
    : QDialog(parent),
      hosts_(std::move(hosts)),
      script_(std::move(script)),
      prompt_(prompt),
      reportFolder_(std::move(reportFolder)),
      profile_(profile) {
  setWindowTitle(QStringLiteral("Run on Several Interfaces - ") +
                 QString::fromStdString(script::FileNameOf(script_.path)));
  auto* layout = new QVBoxLayout(this);
  summary_ = new QLabel(this);
  progress_ = new QProgressBar(this);
  // The bar's maximum is the host count, and each Ended adds one; with 5 hosts it runs from 0 to
  // 5.
  progress_->setRange(0, static_cast<int>(hosts_.size()));
  progress_->setValue(0);
  // Row i stands for hosts_[i]. Ended and RunEnded use the session index and the result index
  // directly as the row.
  table_ = new QTableWidget(static_cast<int>(hosts_.size()), kColumns, this);
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Interface"), QStringLiteral("Result"), QStringLiteral("First failure"), QStringLiteral("Time")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->horizontalHeader()->setSectionResizeMode(kFailure, QHeaderView::Stretch);
  for (std::size_t i = 0; i < hosts_.size(); ++i) {
    QString name = QString::fromStdString(hosts_[i].Name());
    if (!hosts_[i].hostname.empty()) name += QStringLiteral(" (") + Text(hosts_[i].hostname) + QStringLiteral(")");
    table_->setItem(static_cast<int>(i), kInterface, new QTableWidgetItem(name));
    // RunEnded looks for this exact text to find rows that never received a SessionEnded.
    table_->setItem(static_cast<int>(i), kResult, new QTableWidgetItem(QStringLiteral("Waiting")));
    table_->setItem(static_cast<int>(i), kFailure, new QTableWidgetItem());
    table_->setItem(static_cast<int>(i), kTime, new QTableWidgetItem());
  }
  table_->resizeColumnToContents(kInterface);
  auto* buttons = new QDialogButtonBox(this);
  save_ = buttons->addButton(QStringLiteral("Save &Report..."), QDialogButtonBox::ActionRole);
  // Stays disabled until RunEnded fills run_, since the report is written from run_.
  save_->setEnabled(false);
  cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
  connect(save_, &QPushButton::clicked, this, [this] { ChooseReport(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  layout->addWidget(summary_);
  layout->addWidget(progress_);
  layout->addWidget(table_, 1);
  layout->addWidget(buttons);
  resize(760, 440);
  // Shows "0 of N interfaces done" before the run starts.
  ShowCounts();
}

CDialogFleetRun::~CDialogFleetRun() {
  // The flag is raised before the join so RunFleet can end early. The join is needed because the
  // thread uses `this`.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void CDialogFleetRun::Start() {
  // A second call while the thread exists, or after the run has finished, does nothing.
  if (thread_.joinable() || finished_) return;
  thread_ = std::thread([this] {
    Observer observer(*this);
    FleetRunOptions options;  // the console's default parallelism
    FleetRun run = RunFleet(hosts_, script_, options, observer, &stop_);
    // Posted from this thread only after RunFleet returns, as the thread's last act.
    QMetaObject::invokeMethod(
        this, [this, run = std::move(run)]() mutable { RunEnded(std::move(run)); }, Qt::QueuedConnection);
  });
}

void CDialogFleetRun::Ended(std::size_t index, const FleetResult& r) {
  const int row = static_cast<int>(index);
  table_->item(row, kResult)->setText(ResultText(r));
  table_->item(row, kResult)->setForeground(r.outcome == FleetOutcome::Passed ? QColor(0, 128, 0) : QColor(192, 0, 0));
  table_->item(row, kFailure)->setText(Text(r.failure));
  table_->item(row, kFailure)->setToolTip(Text(r.failure));
  table_->item(row, kTime)->setText(QString::number(r.seconds, 'f', 2) + QStringLiteral(" s"));
  ++done_;
  // Errors and stopped sessions count as not passed. For example, 3 passed, 1 error and 1 stopped
  // give passed_ 3 and failed_ 2.
  if (r.outcome == FleetOutcome::Passed) ++passed_;
  else ++failed_;
  progress_->setValue(static_cast<int>(done_));
  ShowCounts();
}

void CDialogFleetRun::RunEnded(FleetRun run) {
  // The thread posted this call as its last step, so the join waits at most for it to exit. After
  // the join, reject no longer treats the run as active.
  if (thread_.joinable()) thread_.join();
  run_ = std::move(run);
  finished_ = true;
  // Interfaces the run never started (it was cancelled) show it too.
  for (std::size_t i = 0; i < run_.results.size(); ++i) {
    auto* item = table_->item(static_cast<int>(i), kResult);
    if (item->text() == QStringLiteral("Waiting")) {
      item->setText(ResultText(run_.results[i]));
      table_->item(static_cast<int>(i), kFailure)->setText(Text(run_.results[i].failure));
    }
  }
  // The final tallies come from the results, which separate errors and stopped sessions from
  // failures, unlike the running counts.
  const FleetCounts n = CountFleet(run_.results);
  QString text = QString::number(n.interfaces) + QStringLiteral(" interfaces: ") + QString::number(n.passed) +
                 QStringLiteral(" passed, ") + QString::number(n.failed) + QStringLiteral(" failed, ") +
                 QString::number(n.errors) + QStringLiteral(" with errors");
  // The stopped count is shown only when it is non-zero.
  if (n.stopped) text += QStringLiteral(", ") + QString::number(n.stopped) + QStringLiteral(" stopped");
  text += QStringLiteral(" (") + QString::number(run_.seconds, 'f', 1) + QStringLiteral(" s)");
  if (!run_.error.empty()) text += QStringLiteral("\n") + QString::fromStdString(run_.error);
  summary_->setText(text);
  save_->setEnabled(true);
  cancel_->setText(QStringLiteral("Close"));
  cancel_->setEnabled(true);  // disabled while a cancel was under way
}

void CDialogFleetRun::ShowCounts() {
  // Once RunEnded has written the final summary, the running count must not overwrite it.
  if (finished_) return;
  summary_->setText(QString::number(done_) + QStringLiteral(" of ") + QString::number(hosts_.size()) +
                    QStringLiteral(" interfaces done: ") + QString::number(passed_) + QStringLiteral(" passed, ") +
                    QString::number(failed_) + QStringLiteral(" not passed") +
                    (stop_ ? QStringLiteral(" - stopping...") : QString()));
}

// Cancel while running stops the run and keeps the dialog open for its
// results; once the run has ended it closes the dialog.
void CDialogFleetRun::reject() {
  if (thread_.joinable() && !finished_) {
    stop_ = true;
    // Stays disabled until RunEnded re-enables it as Close.
    cancel_->setEnabled(false);
    ShowCounts();
    return;
  }
  QDialog::reject();
}

void CDialogFleetRun::ChooseReport() {
  // Nothing is saved when the user cancels the file dialog.
  if (const auto path = AskReportPath(this, profile_, reportFolder_)) SaveReportTo(*path);
}

bool CDialogFleetRun::SaveReportTo(const std::string& path) {
  if (const auto error = WriteFleetReport(path, script_.path, run_)) {
    // WriteFleetReport returns an error text on failure, and that text is shown as the message.
    prompt_.Show(MakePrompt(MessageText{0, ""}, *error, PromptIcon::Error));
    return false;
  }
  return true;
}

}  // namespace lintrova
