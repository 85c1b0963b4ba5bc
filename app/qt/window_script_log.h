// A script's LOGFILE and LOGBFILE lines in the window: they start and stop
// the same log as the "Log to File" dialog, so the Log button, the status
// text and "Open last logged file" follow a script's log as well.
#pragma once

#include <memory>
#include <string>

#include "capture/qt/capture_commands.h"
#include "scripting/script_log.h"

namespace lintrova {

class WindowScriptLog final : public ScriptLog {
 public:
  // `capture` may still be empty when this is made; it is filled before any
  // script runs.
  explicit WindowScriptLog(std::unique_ptr<CaptureCommands>& capture) : capture_(capture) {}

  bool Start(const std::string& path, bool raw) override {
    constexpr int kBothSides = 2;
    return capture_->StartLog(path, kBothSides, /*append=*/false, /*dataOnly=*/raw, /*bothForms=*/false);
  }
  bool Active() const override { return capture_ && capture_->Logging(); }
  void Stop() override {
    if (capture_) capture_->StopLog();
  }
  std::string Path() const override { return capture_ ? capture_->logFile().Path(0) : std::string(); }

 private:
  std::unique_ptr<CaptureCommands>& capture_;
};

}  // namespace lintrova
