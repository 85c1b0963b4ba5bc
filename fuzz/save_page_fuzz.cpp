// The saved HTML page with device bytes from the fuzzer: every layout must
// give a page that ends with its closing tags and holds no byte of the
// device as markup (no "<" other than the page's own tags, no NUL).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "capture/save_page.h"

namespace {

bool OnlyOwnTags(const std::string& page) {
  static constexpr std::string_view kOwn[] = {"<!DOCTYPE html>",
                                              "<HTML>",
                                              "<HEAD>",
                                              "</HEAD>",
                                              "<META ",
                                              "<TITLE>",
                                              "</TITLE>",
                                              "<BODY ",
                                              "<P>",
                                              "</P>",
                                              "<FONT ",
                                              "</FONT>",
                                              "<B>",
                                              "</B>",
                                              "<BR>",
                                              "<TABLE ",
                                              "</TABLE>",
                                              "<TR>",
                                              "</TR>",
                                              "<TD>",
                                              "<TD ",
                                              "</TD>",
                                              "</BODY>",
                                              "</HTML>"};
  for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
    bool known = false;
    for (std::string_view tag : kOwn) known |= page.compare(at, tag.size(), tag) == 0;
    if (!known) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  SaveRecord record;
  // Split the input into entries at 0xFF bytes, alternating sides; the first
  // byte of an entry picks a time stamp.
  size_t start = 0;
  for (int n = 0; start <= bytes.size(); ++n) {
    size_t end = bytes.find('\xFF', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string chunk(bytes.substr(start, std::min<size_t>(end - start, kRecordCapacity)));
    const Side side = n % 2 == 0 ? Side::Command : Side::Response;
    std::string stamp = !chunk.empty() && (chunk[0] & 1) ? chunk.substr(0, std::min<size_t>(chunk.size(), 8)) : "";
    auto entry = std::make_shared<const TrafficRecord>(TrafficRecord{stamp, side, chunk});
    (side == Side::Command ? record.commands : record.responses).push_back(entry);
    record.all.push_back(entry);
    start = end + 1;
  }
  for (int split = 0; split < 4; ++split) {
    SaveRequest request;
    request.html = true;
    request.pathShown = std::string(bytes.substr(0, 16));
    request.settings.splitType = split;
    if (size > 0 && (data[0] & 2)) request.settings.viewType = 1;
    const std::string page = SaveText(request, record);
    if (page.find('\0') != std::string::npos || !page.ends_with("</TABLE>\n</BODY>\n</HTML>") || !OnlyOwnTags(page))
      std::abort();
  }
  return 0;
}
