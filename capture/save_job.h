// One save from start to end: the text or page of the record written into a
// kept file (capture/kept_file.h), with progress and a cancel flag, so that
// the window can run it off its thread and the console can run it at the end
// of a session. A failed or cancelled save leaves the old file as it was.
#pragma once

#include <atomic>
#include <string>

#include "capture/save_page.h"

namespace lintrova {

struct SaveOutcome {
  bool ok = false;
  bool cancelled = false;
  std::string reason;  // the system's reason when it failed
};

SaveOutcome SaveCapture(const SaveRequest& request, const SaveRecord& record, const std::string& path, bool append,
                        const std::atomic<bool>* cancel = nullptr, const SaveProgress& progress = {});

// The message for a failed save: the file, the reason, and that the old
// file was kept.
std::string SaveFailureText(const std::string& path, const std::string& reason);

}  // namespace lintrova
