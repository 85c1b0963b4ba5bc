// The log as a script's LOGFILE and LOGBFILE lines use it: start logging
// both sides to a file, say whether a log is active, stop it.
// DocumentScriptLog logs through the document into a log file object of its
// own (the core's runs and their tests); the window drives the Log to File
// dialog's log instead (app/qt/window_script_log.h), so its Log button and
// status text follow a script; the console front end keeps its printed lines
// as they are and only adds the file.
//
// Called on the window thread.
#pragma once

#include <optional>
#include <string>

#include "capture/log_file.h"
#include "traffic/lintrova_doc.h"

namespace lintrova {

class ScriptLog {
 public:
  virtual ~ScriptLog() = default;
  // Logs both sides to `path` from now on; `raw`: the data alone, without
  // the "CMD >>"/"RES >>" marks. False when the file cannot be opened (the
  // front end's log has shown why; DocumentScriptLog keeps the error).
  virtual bool Start(const std::string& path, bool raw) = 0;
  virtual bool Active() const = 0;
  // Stops logging and closes the file.
  virtual void Stop() = 0;
  // The file being written (the newest continuation file).
  virtual std::string Path() const = 0;
};

class DocumentScriptLog final : public ScriptLog {
 public:
  DocumentScriptLog(CLintrovaDoc& doc, CFileUtil& file) : doc_(doc), file_(file) {}
  bool Start(const std::string& path, bool raw) override;
  bool Active() const override;
  void Stop() override;
  std::string Path() const override { return file_.Path(0); }
  // Why the last Start failed; nothing after one that succeeded.
  const std::optional<SystemError>& Failure() const { return failure_; }

 private:
  CLintrovaDoc& doc_;
  CFileUtil& file_;
  std::optional<SystemError> failure_;
};

}  // namespace lintrova
