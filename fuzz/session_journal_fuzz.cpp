// Feeds arbitrary bytes as a segment of a session journal left by a crash
// (the file that --recover reads): no crash, no hang, every record read
// within what the file holds, and the plain save of it is made.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "capture/save_page.h"
#include "capture/session_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova;
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "journal-fuzz-XXXXXX").string();
    return std::string(::mkdtemp(pattern.data()));
  }();
  {
    std::ofstream(folder + "/00000001.seg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  const auto source = SessionJournal::OpenLeftover(folder, &error);
  if (!source) return 0;
  size_t bytes = 0;
  for (const auto side :
       {std::optional<Side>(), std::optional<Side>(Side::Command), std::optional<Side>(Side::Response)}) {
    const auto cursor = source->Open(side);
    while (const RecordPtr record = cursor->Next()) {
      // Marker lines (connection events) belong to both sides.
      if (side && !record->marker && record->kind != *side) std::abort();
      if (!side) bytes += record->data.size() + record->timeStamp.size();
    }
  }
  if (bytes > size) std::abort();
  SaveRecord record;
  record.source = source;
  SaveRequest request;
  request.html = true;
  SaveText(request, record);
  return 0;
}
