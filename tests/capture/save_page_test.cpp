// What "Save" writes: the plain texts, and the HTML page of every layout,
// held against golden files and read back with an independent HTML parser
// (Python's html.parser), which must find the record's data as the text of
// the page and nothing of the device's bytes as markup.
//
// LINTROVA_UPDATE_GOLDEN=1 rewrites the golden files from the current
// output (look at the difference before committing it).
#include "capture/save_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "capture/save_texts.h"
#include "traffic/render.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr const char* kPython = "/usr/bin/python3";

RecordPtr Entry(Side side, std::string data, std::string timeStamp = {}) {
  return std::make_shared<const TrafficRecord>(TrafficRecord{std::move(timeStamp), side, std::move(data)});
}

// A short session: a script marker, commands, responses with a device that
// sends markup, an ampersand and a quote, one entry with a time stamp.
SaveRecord SampleRecord() {
  SaveRecord r;
  const std::vector<RecordPtr> all = {
      Entry(Side::Command, "BEGIN SCRIPT"),
      Entry(Side::Command, "1*2!"),
      Entry(Side::Response, "In1 All", "[10:00:00.000] "),
      Entry(Side::Command, "q"),
      Entry(Side::Response, "<script>alert(\"x\")</script> & <b>"),
  };
  for (const RecordPtr& e : all) (e->kind == Side::Command ? r.commands : r.responses).push_back(e);
  r.all = all;
  return r;
}

SaveRequest Request(SaveContent content, int splitType, bool html = true, bool hexMode = false) {
  SaveRequest request;
  request.content = content;
  request.html = html;
  request.pathShown = "/home/installer/site <1>.html";
  request.settings.splitType = splitType;
  request.settings.font.face = "Courier New";
  if (hexMode) CLintrovaUtil::ToggleViewType(request.settings);
  return request;
}

// JSON string as Python's json.dumps writes it (ASCII only).
std::string Json(std::u32string_view text) {
  std::string out = "\"";
  for (char32_t c : text) {
    char buffer[8];
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c > 0x7E)
      (std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c)), out += buffer);
    else out += static_cast<char>(c);
  }
  return out + "\"";
}

std::u32string Latin1(std::string_view bytes) {
  std::u32string out;
  for (unsigned char b : bytes) out += static_cast<char32_t>(b);
  return out;
}

// The text a reader sees for one entry of an ASCII fragment.
std::u32string EntryText(const TrafficRecord& e) {
  std::u32string text;
  if (!e.timeStamp.empty()) text += U"\n" + Latin1(e.timeStamp) + U"\u00a0\u00a0\u00a0";
  // Every line break in the data (CR LF, LF or CR) is one line break.
  std::u32string data = Latin1(e.data);
  for (size_t at = 0; at < data.size(); ++at) {
    if (data[at] == U'\r' && at + 1 < data.size() && data[at + 1] == U'\n') data.erase(at, 1);
    if (data[at] == U'\r') data[at] = U'\n';
  }
  if (e.kind == Side::Command && HasScriptMarker(e.data)) return text + U"\n" + data + U"\n";
  return text + data;
}

std::string CellLine(const std::vector<RecordPtr>& entries) {
  std::u32string text;
  for (const RecordPtr& e : entries) text += EntryText(*e);
  // The reader drops the line breaks at either end of a cell (the layout's own).
  while (!text.empty() && text.front() == U'\n') text.erase(0, 1);
  while (!text.empty() && text.back() == U'\n') text.pop_back();
  return "cell: " + Json(text) + "\n";
}

class SavePageTest : public ::testing::Test {
 protected:
  // Runs the independent parser over `page`; its report.
  std::string ReadWithParser(const std::string& page) {
    const auto file = dir_ / "page.html";
    WriteFile(file, page);
    const auto run = testing::RunProgram(kPython, {CAPTURE_HTML_CHECK, file.string()}, dir_ / "profile.conf");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }
  void CheckGolden(const std::string& name, const std::string& text) {
    const std::filesystem::path golden = std::filesystem::path(CAPTURE_GOLDEN_DIR) / name;
    if (std::getenv("LINTROVA_UPDATE_GOLDEN") != nullptr) WriteFile(golden, text);
    EXPECT_EQ(text, ReadFile(golden)) << "differs from " << golden;
  }
  void SetUp() override {
    if (!std::filesystem::exists(kPython)) GTEST_SKIP() << "python3 is needed as the independent HTML parser";
  }
  TempDir dir_;
  SaveRecord record_ = SampleRecord();
};

const std::string kTags = "tags: b body br font head html meta p table td title tr\n";

TEST_F(SavePageTest, EachLayoutMatchesItsGoldenPageAndReadsBackAsTheRecord) {
  struct Case {
    const char* golden;
    SaveRequest request;
    std::vector<std::vector<RecordPtr>> cells;  // the traffic cells in page order
  };
  const SaveRecord& r = record_;
  const std::vector<Case> cases = {
      {"vertical.html", Request(SaveContent::Both, 0), {r.commands, r.responses}},
      {"horizontal.html", Request(SaveContent::Both, 1), {r.commands, r.responses}},
      {"no_split.html", Request(SaveContent::Both, 2), {r.all}},
      {"four_views.html", Request(SaveContent::Both, 3), {r.commands, r.responses}},  // then the hex row
      {"commands.html", Request(SaveContent::Commands, 0), {r.commands}},
      {"responses.html", Request(SaveContent::Responses, 2), {r.responses}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::string page = SaveText(c.request, record_);
    CheckGolden(c.golden, page);
    std::string expected = kTags;
    for (const auto& cell : c.cells) expected += CellLine(cell);
    const std::string read = ReadWithParser(page);
    // The tags line holds the page's own tags only: the device's "<script>"
    // and "<b>" are in the cells' text.
    EXPECT_EQ(read.substr(0, std::min(read.size(), expected.size())), expected);
  }
}

TEST_F(SavePageTest, HexadecimalPagesMatchTheirGoldenPages) {
  CheckGolden("vertical_hex.html", SaveText(Request(SaveContent::Both, 0, true, true), record_));
  const std::string fourViews = SaveText(Request(SaveContent::Both, 3), record_);
  const std::string read = ReadWithParser(fourViews);
  // The lower row of 4 Views: the commands as hexadecimal groups, the script
  // marker kept as text.
  EXPECT_NE(read.find(R"(cell: "BEGIN SCRIPT\n[31][2A][32][21][71]")"), std::string::npos) << read;
  EXPECT_NE(read.find("[3C][73][63][72][69][70][74][3E]"), std::string::npos) << read;
}

TEST_F(SavePageTest, AnEmptyRecordStillGivesTheFrameWithAnEmptyRow) {
  const std::string page = SaveText(Request(SaveContent::Both, 2), SaveRecord{});
  CheckGolden("empty.html", page);
  EXPECT_NE(page.find("<TR><TD>\n<BR>\n</TD></TR>\n</TABLE>"), std::string::npos) << page;
  EXPECT_EQ(ReadWithParser(page), kTags);
}

// Control bytes never end or corrupt the page: they are shown as control
// pictures, C1 bytes as hexadecimal groups, the rest as Latin-1 characters.
TEST_F(SavePageTest, EveryByteValueFromTheDeviceStaysInertText) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  SaveRecord r;
  r.responses = {Entry(Side::Response, everyByte)};
  r.all = r.responses;
  SaveRequest request = Request(SaveContent::Responses, 0);
  request.settings.userLineBreak = 0;  // no break inserted: the text is the bytes
  const std::string page = SaveText(request, r);
  EXPECT_EQ(page.find('\0'), std::string::npos);
  const std::string read = ReadWithParser(page);
  std::u32string expected;
  for (int b = 1; b < 256; ++b) {  // NUL is not shown, in the panes or here
    if (b == '\t') expected += static_cast<char32_t>(b);
    else if (b == '\n' || b == '\r') expected += U'\n';  // each a line break of its own
    else if (b >= 0x80 && b < 0xA0)
      expected += Latin1(CLintrovaUtil::FormatHexBytes(std::string(1, static_cast<char>(b))));
    else if (b < 0x20) expected += static_cast<char32_t>(0x2400 + b);
    else if (b == 0x7F) expected += U'\u2421';
    else expected += static_cast<char32_t>(b);
  }
  EXPECT_EQ(read, kTags + "cell: " + Json(expected) + "\n");
}

// A chunk of several lines shows them as lines in a browser in every
// layout, and the page is balanced, with its doctype and character set
// (the parser's exit code says so).
TEST_F(SavePageTest, TheLinesOfOneChunkAreLinesInABrowser) {
  SaveRecord r;
  r.commands = {Entry(Side::Command, "POWR?\r")};
  r.responses = {Entry(Side::Response, "ALPHA\r\nBRAVO\nCHARLIE\rDELTA", "10:00:00:000  ")};
  r.all = {r.commands[0], r.responses[0]};
  for (const int split : {0, 1, 2, 3}) {
    SCOPED_TRACE(split);
    const std::string read = ReadWithParser(SaveText(Request(SaveContent::Both, split), r));
    EXPECT_NE(read.find(R"(ALPHA\nBRAVO\nCHARLIE\nDELTA")"), std::string::npos) << read;
  }
}

TEST(SaveText, PlainTextsOfEachList) {
  const SaveRecord r = SampleRecord();
  SaveRequest request = Request(SaveContent::Commands, 0, false);
  EXPECT_EQ(SaveText(request, r), "\r\nCMD >> BEGIN SCRIPT\r\nCMD >> 1*2!\r\nCMD >> q");
  request.content = SaveContent::Both;
  EXPECT_EQ(SaveText(request, r),
            "\r\nCMD >> BEGIN SCRIPT\r\nCMD >> 1*2!\r\nRES >> [10:00:00.000] In1 All\r\nCMD >> q"
            "\r\nRES >> <script>alert(\"x\")</script> & <b>");
  // Hexadecimal display mode: groups, except the script marker.
  request = Request(SaveContent::Commands, 0, false, true);
  EXPECT_EQ(SaveText(request, r), "\r\nCMD >> BEGIN SCRIPT\r\nCMD >> [31][2A][32][21]\r\nCMD >> [71]");
  EXPECT_EQ(SaveText(request, SaveRecord{}), "");
}

// A text file cannot show NUL: the plain save writes it as "%00"; the
// hexadecimal form stays exact.
TEST(SaveText, NulIsWrittenVisiblyInPlainText) {
  SaveRecord r;
  r.responses = {Entry(Side::Response, std::string("A\0B\0", 4))};
  r.all = r.responses;
  SaveRequest request = Request(SaveContent::Responses, 0, false);
  EXPECT_EQ(SaveText(request, r), "\r\nRES >> A%00B%00");
  request = Request(SaveContent::Responses, 0, false, true);
  EXPECT_EQ(SaveText(request, r), "\r\nRES >> [41][00][42][00]");
}

TEST(SaveText, EscapingAndColours) {
  EXPECT_EQ(HtmlEscaped(std::string("<a href=\"x\">&\0\x1b\x7f\xe9", 17)),
            "&lt;a href=&quot;x&quot;&gt;&amp;&#x2400;&#x241B;&#x2421;&#233;");
  EXPECT_EQ(HtmlEscaped("\x80\x9f\xa0"), "[80][9F]&#160;");
  EXPECT_EQ(HtmlColour(255), "FF0000");
  EXPECT_EQ(HtmlColour(16711680), "0000FF");
  EXPECT_TRUE(HasScriptMarker("end of script"));
  EXPECT_FALSE(HasScriptMarker("BEGINNER"));
}

// The save streams: a refusing sink stops it at once, and the pieces come
// in chunks of about the size asked for, with progress up to the total.
TEST(SaveText, StreamsInChunksAndStopsWhenTheSinkRefuses) {
  SaveRecord r;
  for (int n = 0; n < 1000; ++n) r.responses.push_back(Entry(Side::Response, std::string(1000, 'x')));
  r.all = r.responses;
  const SaveRequest request = Request(SaveContent::Responses, 0, false);
  int pieces = 0;
  size_t lastDone = 0, lastTotal = 0;
  EXPECT_TRUE(WriteSave(
      request, r,
      [&](std::string_view piece) {
        EXPECT_LE(piece.size(), 70000u);
        ++pieces;
        return true;
      },
      [&](size_t done, size_t total) { lastDone = done, lastTotal = total; }, 65536));
  EXPECT_GE(pieces, 15);
  EXPECT_EQ(lastDone, 1000u);
  EXPECT_EQ(lastTotal, 1000u);
  pieces = 0;
  EXPECT_FALSE(WriteSave(
      request, r, [&](std::string_view) { return ++pieces < 3; }, {}, 65536));
  EXPECT_EQ(pieces, 3);
}

}  // namespace
}  // namespace lintrova
