// A script's LOGFILE and LOGBFILE lines in the window: they start and stop
// the same log as the "Log to File" dialog, so the Log button, the status
// text and "Open last logged file" follow a script's log as well.
#pragma once

#include <functional>
#include <string>

#include "capture/qt/capture_commands.h"
#include "scripting/script_log.h"

namespace lintrova {

class WindowScriptLog final : public ScriptLog {
 public:
  // `capture` gives the window's capture commands; it may give null while the
  // window is being built, never while a script runs.
  explicit WindowScriptLog(std::function<CaptureCommands*()> capture) : capture_(std::move(capture)) {}

  bool Start(const std::string& path, bool raw) override {
    constexpr int kBothSides = 2;
    CaptureCommands* capture = capture_();
    return capture && capture->StartLog(path, kBothSides, /*append=*/false, /*dataOnly=*/raw, /*bothForms=*/false);
  }
  bool Active() const override {
    const CaptureCommands* capture = capture_();
    return capture && capture->Logging();
  }
  void Stop() override {
    if (CaptureCommands* capture = capture_()) capture->StopLog();
  }
  std::string Path() const override {
    CaptureCommands* capture = capture_();
    return capture ? capture->logFile().Path(0) : std::string();
  }

 private:
  std::function<CaptureCommands*()> capture_;
};

}  // namespace lintrova
