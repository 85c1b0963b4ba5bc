/*
 * Runs one save into a KeptFile: opened to append or replace, fed the pieces WriteSave makes, then
 * committed only if every piece was written, otherwise abandoned.
 */
#include "capture/save_job.h"

#include "settings/messages.h"
#include "capture/capture_messages.h"
#include "capture/kept_file.h"

namespace lintrova {

SaveOutcome SaveCapture(const SaveRequest& request, const SaveRecord& record, const std::string& path, bool append,
                        const std::atomic<bool>* cancel, const SaveProgress& progress) {
  SaveOutcome outcome;
  KeptFile file;
  if (!file.Open(path, append ? KeptFile::Mode::Append : KeptFile::Mode::Replace)) {
    outcome.reason = file.Error();
    return outcome;
  }
  const bool written = WriteSave(
      request, record,
      [&](std::string_view piece) {
        // The flag is checked before each chunk, so a cancel takes effect at the next chunk.
        if (cancel != nullptr && cancel->load()) return false;
        return file.Write(piece);
      },
      progress);
  if (!written) {
    // Counts as cancelled only with the flag set and no file error, so a write failure during a
    // cancel is reported as a failure.
    outcome.cancelled = cancel != nullptr && cancel->load() && file.Error().empty();
    outcome.reason = file.Error();
    file.Abandon();
    return outcome;
  }
  outcome.ok = file.Commit();
  outcome.reason = file.Error();
  return outcome;
}

std::string SaveFailureText(const std::string& path, const std::string& reason) {
  return FormatMessage(capture_texts::kSaveFailed, path) +
         FormatMessage(capture_texts::kSystemReason, reason.empty() ? "unknown error" : reason);
}

}  // namespace lintrova
