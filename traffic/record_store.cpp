/*
 * Keeps each new chunk or marker in the lists and passes it to the journal, mirroring it into the
 * plain copies while they are kept. MakeRoom is meant to run before a chunk is added, so that a
 * list and the copies that mirror it are emptied together.
 */
#include "traffic/record_store.h"

namespace lintrova {

void RecordStore::MakeRoom(Side side) {
  const bool command = side == Side::Command;
  // A side list emptied by its rule takes only that side's copies with it; the combined list below
  // takes the combined copies.
  if (ListOf(side).ApplyOverflowRule()) {
    (command ? copies_.commandText : copies_.responseText).clear();
    (command ? copies_.commandHex : copies_.responseHex).clear();
  }
  if (allRecords_.ApplyOverflowRule()) {
    copies_.combinedText.clear();
    copies_.combinedHex.clear();
  }
}

void RecordStore::AddChunk(Side side, std::string timeStamp, std::string_view data, bool breakBefore,
                           std::string_view copyText, std::string_view copyHex) {
  if (keepCopies_) {
    const bool command = side == Side::Command;
    (command ? copies_.commandText : copies_.responseText) += copyText;
    (command ? copies_.commandHex : copies_.responseHex) += copyHex;
    copies_.combinedText += copyText;
    copies_.combinedHex += copyHex;
  }
  auto record =
      std::make_shared<const TrafficRecord>(TrafficRecord{std::move(timeStamp), side, std::string(data), breakBefore});
  ListOf(side).Add(record);
  if (journal_ != nullptr) journal_->Append(*record);
  allRecords_.Add(std::move(record));
}

void RecordStore::AddMarker(RecordPtr marker, std::string_view shown) {
  if (journal_ != nullptr) journal_->AppendMarker(marker->timeStamp, marker->data);
  if (keepCopies_)
    for (std::string* copy : {&copies_.commandText, &copies_.commandHex, &copies_.responseText, &copies_.responseHex,
                              &copies_.combinedText, &copies_.combinedHex})
      *copy += shown;
  commandRecords_.Add(marker);
  responseRecords_.Add(marker);
  allRecords_.Add(std::move(marker));
}

void RecordStore::Clear() {
  commandRecords_.Clear();
  responseRecords_.Clear();
  allRecords_.Clear();
  copies_ = {};
  copiesValid_ = true;
  if (journal_ != nullptr) journal_->Restart();
}

void RecordStore::ClearSide(Side side) {
  ListOf(side).Clear();
  allRecords_.RemoveSide(side);
  // The copies are left as they were, only marked as no longer matching the lists.
  copiesValid_ = false;
}

}  // namespace lintrova
