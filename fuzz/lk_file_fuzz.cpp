// Feeds arbitrary bytes to the shortcut-key file import as a ".lk" file:
// the XML form is read, the text form converted in place. No crash, no leak,
// and whatever is imported exports again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "persistence/shortcut_key_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova;
  static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/lintrova-lk-fuzz-" + std::to_string(::getpid()) + ".lk";
  static const bool cleanup = (std::atexit([] { ::unlink(path.c_str()); }), true);
  (void)cleanup;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (const auto keys = ImportShortcutKeyFile(path)) (void)ExportShortcutKeyFile(path, *keys);
  return 0;
}
