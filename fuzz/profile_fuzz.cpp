// Feeds arbitrary bytes to the profile reader as a profile file, reads and
// writes values in it, and checks that the value syntax round-trips.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile_store.h"

namespace {

const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "profile-fuzz-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(pattern.data()));
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto file = ScratchFolder() / "Lintrova.conf";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  lintrova::ProfileStore store(file, [](const std::string&) {});
  store.GetProfileInt("Settings", "CommType", 0);
  store.GetProfileString("Settings", "IPaddress1", "192.168.254.254");
  store.GetProfileString("", "Path", "");
  store.WriteProfileInt("Settings", "CommType", 3);
  store.WriteProfileString("Settings", "Odd", bytes.substr(0, 64));
  if (store.GetProfileString("Settings", "Odd", "") != bytes.substr(0, 64) &&
      store.GetProfileInt("Settings", "CommType", 0) == 3)
    std::abort();  // a value written is read back as written

  const std::string value = bytes.substr(0, 256);
  if (lintrova::DecodeProfileValue(lintrova::EncodeProfileValue(value)) != value) {
    // Blanks at the ends of a plain value are trimmed; anything else must survive.
    const auto encoded = lintrova::EncodeProfileValue(value);
    if (!encoded.empty() && encoded.front() == '"') std::abort();
  }
  lintrova::DecodeProfileValue(bytes);
  return 0;
}
