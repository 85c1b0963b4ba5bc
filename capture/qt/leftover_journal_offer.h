// At the window's start: each session journal that an earlier run left
// behind (it ended abruptly: a crash, a kill, a power cut) is offered for
// saving, one box each, saying when that session ran and how big its
// record is. "Save As..." opens Save To File on that record (text or HTML,
// the same save as the panes'), and the journal goes once it was saved;
// "Discard" deletes it; "Later" keeps it, to be offered again next time.
#pragma once

#include <string>

class QWidget;

namespace lintrova {

class CaptureCommands;
class UserPrompt;

// The box's object name, for tests that answer it.
inline constexpr const char* kLeftoverOfferName = "leftoverJournalOffer";

// Offers the journals left under `cacheFolder` (SessionJournal's folder) by
// runs that are no longer running. Returns how many were offered.
int OfferLeftoverJournals(CaptureCommands& capture, UserPrompt& prompt, const std::string& cacheFolder,
                          QWidget* parent);

}  // namespace lintrova
