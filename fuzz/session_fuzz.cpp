// Feeds arbitrary bytes to the session reader and applies whatever parsed to
// a scratch profile: no crash, no leak, whatever the file holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "persistence/session_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova;
  // A scratch profile in memory when the system has a memory file system:
  // every applied session writes it once.
  static const std::string profilePath = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                         "/lintrova-session-fuzz-" + std::to_string(::getpid()) + ".conf";
  static const bool cleanup = (std::atexit([] { ::unlink(profilePath.c_str()); }), true);
  (void)cleanup;
  xml::CMemXMLElement root;
  if (!root.ParseBuffer(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  ProfileStore profile(profilePath, [](const std::string&) {});
  Settings settings;
  ConnectionParameters connection;
  SessionTargets targets{settings, connection, profile, true};
  ApplySession(root, targets, SessionScope::Whole);
  ApplySession(root, targets, SessionScope::DisplayOnly);
  std::string error;
  SessionSources sources{settings, connection, profile, false};
  BuildSessionTree(sources, SessionScope::Whole)->ToText(true);
  return 0;
}
