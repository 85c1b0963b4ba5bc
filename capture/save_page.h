// What "Save" writes, as a stream of pieces: the plain text of the chosen
// record list, or the HTML page (its frame, the heading with the file name,
// and the table body of the current split type with the prepared HTML
// fragments). The pieces go to a sink as they are made, so a save needs
// memory for one chunk, not for the page; the sink may refuse a piece
// (cancelled, or the file failed), which ends the writing at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/record_source.h"
#include "settings/settings.h"
#include "traffic/traffic_record.h"

namespace lintrova {

// Which data a save holds: the command list, the response list, or both
// (the all-records list in its own order, or both lists side by side).
enum class SaveContent { Commands = 0, Responses = 1, Both = 2 };

// The record at the moment of the save: the lists, or, when `source` is
// set, the session journal's records (the whole session), in which case
// the lists are not used.
struct SaveRecord {
  std::vector<RecordPtr> commands, responses, all;
  std::shared_ptr<const RecordSource> source;
  size_t ByteCount() const;
};

// Receives the pieces in order; returns false to stop.
using PieceSink = std::function<bool(std::string_view piece)>;
// Told how many records of the save have been prepared so far, out of all.
using SaveProgress = std::function<void(size_t done, size_t total)>;

struct SaveRequest {
  SaveContent content = SaveContent::Both;
  bool html = false;
  std::string pathShown;  // the file name written into the page's heading
  Settings settings;      // layout, display mode, colours, font, mapping
};

// Writes the text or page for `request`. False when the sink refused a
// piece. Pieces are gathered into chunks of about `chunkSize` bytes.
bool WriteSave(const SaveRequest& request, const SaveRecord& record, const PieceSink& sink,
               const SaveProgress& progress = {}, size_t chunkSize = size_t{1} << 20);

// The same into a string (tests and small records).
std::string SaveText(const SaveRequest& request, const SaveRecord& record);

}  // namespace lintrova
