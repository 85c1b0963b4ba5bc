/*
 * Start first closes any earlier log, points the document at its own file and turns logging on
 * only if that file opened. Stop turns logging off, then closes and flushes the file.
 */
#include "scripting/script_log.h"

namespace lintrova {

bool DocumentScriptLog::Start(const std::string& path, bool raw) {
  Stop();
  doc_.SetLogWriter(&file_);
  failure_ = file_.LogOpen(path);
  const bool opened = !failure_;
  doc_.SetLogging({opened, 2, false, raw});
  return opened;
}

bool DocumentScriptLog::Active() const { return doc_.Logging().on && file_.IsOpen(); }

void DocumentScriptLog::Stop() {
  if (!file_.IsOpen()) return;
  LogOptions off = doc_.Logging();
  off.on = false;
  doc_.SetLogging(off);
  file_.LogClose();
  file_.Flush();  // the file is complete when the run's log stops
}

}  // namespace lintrova
