// Save speed and memory: records about 100 MB of mixed traffic (short
// commands, long responses with line ends, markup characters, control and
// high bytes, time stamps on some entries), then saves it as text and as the
// HTML page of the 4 Views layout, as the window's Save does (through a
// temporary file, renamed at the end). Reports MB/s of record data, the size
// of each file, and the peak resident memory beside the size of the record.
//
// usage: save_bench [MEGABYTES] [FOLDER]   (default 100, the temporary folder)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "capture/save_job.h"
#include "traffic/render.h"

namespace {

using lintrova::RecordPtr;
using lintrova::Side;
using lintrova::TrafficRecord;

long PeakRssKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

lintrova::SaveRecord MixedRecord(size_t bytes) {
  std::mt19937 random(7);
  const std::string text = "PWR ON\r\nIN1 ALL <ok> & \"quoted\" VOL=42 \x1b[0m \xe9t\xe9 ";
  lintrova::SaveRecord record;
  size_t total = 0;
  for (size_t n = 0; total < bytes; ++n) {
    const bool command = n % 8 == 0;
    const size_t length = command ? 12 : 4096;
    std::string data;
    data.reserve(length);
    while (data.size() < length) data += text[random() % text.size()];
    data.resize(length);
    std::string stamp = n % 4 == 0 ? "[10:00:00.000] " : "";
    auto entry = std::make_shared<const TrafficRecord>(
        TrafficRecord{std::move(stamp), command ? Side::Command : Side::Response, std::move(data)});
    (command ? record.commands : record.responses).push_back(entry);
    record.all.push_back(entry);
    total += length;
  }
  return record;
}

void Run(const char* name, const lintrova::SaveRequest& request, const lintrova::SaveRecord& record,
         const std::filesystem::path& file) {
  const auto start = std::chrono::steady_clock::now();
  const auto outcome = lintrova::SaveCapture(request, record, file.string(), false);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double megabytes = static_cast<double>(record.ByteCount()) / 1e6;
  std::printf("%-16s %s  %7.1f MB of record in %6.2f s = %7.1f MB/s, file %7.1f MB, peak RSS %6.1f MB\n", name,
              outcome.ok ? "ok    " : "FAILED", megabytes, seconds, megabytes / seconds,
              static_cast<double>(std::filesystem::file_size(file)) / 1e6, PeakRssKb() / 1024.0);
  std::filesystem::remove(file);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  const long before = PeakRssKb();
  const lintrova::SaveRecord record = MixedRecord(megabytes * 1000 * 1000);
  std::printf("record: %zu entries, %.1f MB of data; resident before %.1f MB, with the record %.1f MB\n",
              record.all.size(), static_cast<double>(record.ByteCount()) / 1e6, before / 1024.0, PeakRssKb() / 1024.0);
  lintrova::SaveRequest request;
  request.content = lintrova::SaveContent::Both;
  request.settings.splitType = 3;  // 4 Views
  request.pathShown = (folder / "save_bench.html").string();
  request.html = false;
  Run("text", request, record, folder / "save_bench.txt");
  request.html = true;
  Run("HTML, 4 Views", request, record, folder / "save_bench.html");
  return 0;
}
