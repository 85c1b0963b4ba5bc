// Session files (".qts"): the whole set-up of a site — display options, the
// pane font, character mapping, the connection, the twenty shortcut keys and
// the five hex strings — as one XML document, and the display-only cut of
// the same schema that settings export and import use (".ltb").
//
// Reading is two steps so that a bad file changes nothing: ReadSessionFile
// parses the whole file first; only a tree that parsed is applied. The
// caller applies it inside the document's settings change, because the
// in-memory settings may only change under the document's lock.
//
// A session comes from other people: it may change display and connection
// settings, nothing else. The password is never written and never read;
// a serial port or address that is not a plausible device name is ignored.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "commands/shortcut_keys.h"
#include "settings/settings.h"
#include "settings/connection_parameters.h"
#include "persistence/xml/mem_xml_element.h"
#include "platform/profile_store.h"
#include "platform/system_error.h"

namespace lintrova {

// The whole session, or the display part (settings export and import):
// root with Guid and Version, Options without TimestampAllResponse,
// FontSetup and CharacterMapping.
enum class SessionScope { Whole, DisplayOnly };

// Where a session's values come from when saving.
struct SessionSources {
  const Settings& settings;
  const ConnectionParameters& connection;
  const ProfileStore& profile;
  bool timeStamp = false;  // the document's time-stamp toggle
};

// Where a session's values go when opening.
struct SessionTargets {
  Settings& settings;
  ConnectionParameters& connection;
  ProfileStore& profile;
  bool maker = false;  // "TimestampResponseChunks" only takes effect with it
};

// What applying changed that the caller must pass on.
struct SessionApplied {
  std::optional<bool> timeStamp;  // the file's time-stamp toggle, when present
  bool fontChanged = false;
  bool deviceRead = false;  // the connection was taken from the file
};

std::unique_ptr<xml::CMemXMLElement> BuildSessionTree(const SessionSources& sources, SessionScope scope);

// Writes through a temporary file and a rename; the error (the path, the
// system's error number, what was being done) when it cannot.
std::optional<SystemError> SaveSessionFile(const std::string& path, const SessionSources& sources, SessionScope scope);

// The parsed file, or the error: the path with the system's error number
// when it cannot be read, or (number 0) the words for the user that say why
// it is no session file ("it is a folder, not a file", "it is not a
// well-formed XML document: ..."); Reason() gives them.
Result<std::unique_ptr<xml::CMemXMLElement>> ReadSessionFile(const std::string& path);

// The root element every file of the session family starts with:
// "SessionSettings" with a fresh Guid and the program's Version.
std::unique_ptr<xml::CMemXMLElement> NewSessionRoot();

// The shortcut-key section ("ShortcutKeyList" with "ControlKeyList" and
// "ShiftKeyList", ten keys each with Id, Name and Command): in session files
// and, alone under the root, in shortcut-key files (".lk").
void WriteShortcutKeySection(xml::CMemXMLElement& root, const ShortcutKeySet& keys);

struct ShortcutKeySection {
  ShortcutKeySet keys;                       // keys beyond a list's children stay empty
  size_t ctrlPresent = 0, shiftPresent = 0;  // keys each list supplied (at most ten)
  bool moreThanTen = false;                  // a list held more children; they were left out
};
// Reads the children of "ShortcutKeyList" by position.
ShortcutKeySection ReadShortcutKeySection(const xml::CMemXMLElement& shortcutKeyList);

// Applies a parsed session. The root's name is not checked; a missing
// element leaves its settings unchanged; texts that match no table entry
// leave the stored number unchanged. Profile writes are batched into one.
SessionApplied ApplySession(const xml::CMemXMLElement& root, SessionTargets& targets, SessionScope scope);

// The file name after the last "/", shown as the session name.
std::string SessionNameFromPath(const std::string& path);

// A saved session path gets ".qts" when it holds it nowhere.
std::string WithSessionExtension(const std::string& path);

}  // namespace lintrova
