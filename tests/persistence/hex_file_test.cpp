// The traffic hex file: the bytes of each record, round trips through the
// document, and files that are damaged or from elsewhere.
#include "persistence/hex_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include "persistence/import_export.h"
#include "platform/error_prompt.h"
#include "tests/support/temp_dir.h"
#include "tests/traffic/doc_fixture.h"
#include "platform/user_prompt.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Builds a shared, immutable TrafficRecord. The aggregate takes the time stamp, side and data in
// that order, and a record made without a stamp keeps an empty one.
RecordPtr Record(Side side, std::string data, std::string timeStamp = {}) {
  return std::make_shared<const TrafficRecord>(TrafficRecord{std::move(timeStamp), side, std::move(data)});
}

// A record is a 9-byte header followed by the raw payload. The header is five tag bytes that
// depend on the record type, then the payload length as hexadecimal text padded with NUL bytes to
// four places. Worked: 31 bytes give "1F\0\0", 4096 gives "1000" with no padding, and the 11-byte
// stamp "12:00:01.5 " gives "B\0\0\0". An empty record list encodes to no bytes at all, so there
// is no file header.
TEST(HexFile, RecordBytes) {
  EXPECT_EQ(EncodeHexRecord(HexRecordType::Command, std::string(31, 'x')), std::string("O2\x14\x01\x15"
                                                                                       "1F\0\0",
                                                                                       9) +
                                                                               std::string(31, 'x'));
  EXPECT_EQ(EncodeHexRecord(HexRecordType::Response, std::string(4096, 'y')).substr(0, 9), std::string("O2\x14\x02\x16"
                                                                                                       "1000",
                                                                                                       9));
  EXPECT_EQ(EncodeHexRecord(HexRecordType::TimeStamp, "12:00:01.5 "), std::string("O2\x14\x03\x17"
                                                                                  "B\0\0\0",
                                                                                  9) +
                                                                          "12:00:01.5 ");
  EXPECT_EQ(EncodeHexFile({}), "");
}

// The records cover both sides, stamped and unstamped records, and data holding NUL and 0xFF bytes
// that must not end the payload early. They also include a 4096-byte record, which comes back as
// one record because only longer payloads are split.
TEST(HexFile, RoundTripKeepsSidesOrderAndTimeStamps) {
  const std::vector<RecordPtr> records = {Record(Side::Command, "PWR1\r", "[10:00:00] "),
                                          Record(Side::Response, std::string("\0\x01\xFF ok", 6), "[10:00:01] "),
                                          Record(Side::Response, "more"),
                                          Record(Side::Command, std::string(4096, 'z'))};
  // DecodeHexFile returns the records it could read plus a problem code; None means nothing was
  // left over after the last complete record.
  const HexImport back = DecodeHexFile(EncodeHexFile(records));
  EXPECT_EQ(back.problem, HexImport::Problem::None);
  ASSERT_EQ(back.records.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(back.records[i].kind, records[i]->kind) << i;
    EXPECT_EQ(back.records[i].data, records[i]->data) << i;
    EXPECT_EQ(back.records[i].timeStamp, records[i]->timeStamp) << i;
  }
}

// One damaged-file case: the bytes to decode, how many records must come back before decoding
// stops, and the problem it must report.
struct DecodeCase {
  const char* what;
  std::string bytes;
  size_t records;
  HexImport::Problem problem;
};

// The decoder keeps every complete record before the first bad spot. It reports BadHeader when the
// bytes there are not a known tag, record type or hexadecimal length, and Truncated when a tag or
// payload ends early. A time stamp record is not counted on its own; its text rides on the record
// after it, so stamp plus response yields one record.
TEST(HexFile, DamagedAndForeignFiles) {
  const std::string good = EncodeHexRecord(HexRecordType::Response, "abc");
  // Here good is 12 bytes, so "payload cut short" appends its 9-byte header and only one of the
  // three payload bytes of "abc". "tag cut short" stops after three of the five tag bytes. In both
  // cases the first good record still comes back.
  const DecodeCase cases[] = {
      {"another program's file", "PK\x03\x04 and more bytes", 0, HexImport::Problem::BadHeader},
      {"good record, then garbage", good + "garbage!!!", 1, HexImport::Problem::BadHeader},
      {"unknown record type",
       std::string("O2\x14\x07\x1B"
                   "1\0\0\0x",
                   10),
       0, HexImport::Problem::BadHeader},
      {"length that is not hexadecimal",
       std::string("O2\x14\x01\x15"
                   "1G\0\0xx",
                   11),
       0, HexImport::Problem::BadHeader},
      {"payload cut short", good + good.substr(0, 10), 1, HexImport::Problem::Truncated},
      {"tag cut short", good + "O2\x14", 1, HexImport::Problem::Truncated},
      {"time stamp then response", EncodeHexRecord(HexRecordType::TimeStamp, "T ") + good, 1, HexImport::Problem::None},
  };
  for (const DecodeCase& c : cases) {
    const HexImport result = DecodeHexFile(c.bytes);
    EXPECT_EQ(result.records.size(), c.records) << c.what;
    EXPECT_EQ(result.problem, c.problem) << c.what;
  }
  // cases[6] is the stamp-then-response row, so this check depends on the table's order; the stamp
  // text "T " ends up on the response.
  EXPECT_EQ(DecodeHexFile(cases[6].bytes).records[0].timeStamp, "T ");
}

// A 10000-byte command comes back in order as pieces of at most 4096 bytes: 4096 + 4096 + 1808.
// Only the first piece carries the preceding time stamp, and the later pieces have empty stamps.
TEST(HexFile, LongRecordIsSplitIntoRecordsTheDocumentHolds) {
  std::string payload;
  // The repeating alphabet makes a piece that is dropped, doubled or moved show up in the
  // concatenation check below.
  for (int i = 0; i < 10000; ++i) payload += static_cast<char>('a' + i % 26);
  const HexImport result =
      DecodeHexFile(EncodeHexRecord(HexRecordType::TimeStamp, "T ") + EncodeHexRecord(HexRecordType::Command, payload));
  ASSERT_EQ(result.records.size(), 3u);
  EXPECT_EQ(result.records[0].data.size(), 4096u);
  EXPECT_EQ(result.records[2].data.size(), 10000u - 8192u);
  EXPECT_EQ(result.records[0].timeStamp, "T ");
  EXPECT_EQ(result.records[1].timeStamp, "");
  EXPECT_EQ(result.records[0].data + result.records[1].data + result.records[2].data, payload);
}

// Runs ExportHexFile and ImportHexFile in a temporary folder. RecordingPrompt keeps every message
// shown and answers questions from a queue, and imported collects what the sink is handed.
class ImportExportTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingPrompt prompt;
  std::vector<TrafficRecord> imported;
  // ImportHexFile hands each decoded record to this callback one at a time, so imported grows
  // across Import calls within one test.
  std::function<void(const TrafficRecord&)> sink = [this](const TrafficRecord& r) { imported.push_back(r); };

  // What the window does with each step: asks before replacing, shows what
  // comes back.
  std::optional<SystemError> Export(const std::string& path, const std::vector<RecordPtr>& records) {
    // The callback gets the existing file's path and returns true to replace it; the answer is
    // whatever the prompt has queued.
    auto error = ExportHexFile(path, records, [this](const std::string& existing) {
      return prompt.Show(ReplaceHexFileQuestion(existing)) == PromptAnswer::Yes;
    });
    if (error) prompt.Show(ToPrompt(*error));
    return error;
  }
  std::optional<SystemError> Import(const std::string& path) {
    auto error = ImportHexFile(path, sink);
    if (error) prompt.Show(ToPrompt(*error));
    return error;
  }
};

TEST_F(ImportExportTest, ExportAsksBeforeReplacingAndImportReportsProblems) {
  const std::string path = (dir / "site_HEX.BIN").string();
  const std::vector<RecordPtr> records = {Record(Side::Command, "go", "[1] "), Record(Side::Response, "ok")};
  // The path does not exist yet, so no replace question may appear; the empty message list shows
  // that neither a question nor an error was shown.
  Export(path, records);
  EXPECT_TRUE(prompt.Messages().empty());
  EXPECT_EQ(ReadFile(path), EncodeHexFile(records));

  prompt.QueueAnswer(PromptAnswer::No);
  // With No queued, exporting an empty list over the file asks once, naming the existing path, and
  // leaves the earlier bytes untouched.
  Export(path, {});
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.Messages()[0].text, "File " + path + " already exists.  Do you want to replace it?");
  EXPECT_EQ(ReadFile(path), EncodeHexFile(records)) << "No keeps the old file";

  prompt.Clear();
  // The parent folder does not exist, so the file cannot be created; the returned SystemError
  // keeps errno ENOENT and is shown with the error icon.
  const auto failed = Export((dir / "no-folder" / "x.bin").string(), records);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->error, ENOENT) << "the value keeps the system's reason";
  EXPECT_EQ(failed->severity, ErrorSeverity::Error);
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.Messages()[0].icon, PromptIcon::Error);
  // Compared as a prefix at position 0, so further text after "can NOT be created." is allowed.
  EXPECT_EQ(prompt.Messages()[0].text.find((dir / "no-folder" / "x.bin").string() + "\n\ncan NOT be created."), 0u);

  prompt.Clear();
  // Dropping the last byte cuts the payload of the final "ok" response, so decoding stops
  // Truncated after the command. The stamp "[1] " is not a record of its own, which leaves exactly
  // one imported record.
  WriteFile(dir / "cut.bin", ReadFile(path).substr(0, ReadFile(path).size() - 1));
  Import((dir / "cut.bin").string());
  EXPECT_EQ(imported.size(), 1u) << "the complete record before the cut";
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_NE(prompt.Messages()[0].text.find("truncated"), std::string::npos);

  prompt.Clear();
  Import((dir / "missing.bin").string());
  // An empty path gets its own message instead of being reported as a missing file.
  Import("");
  ASSERT_EQ(prompt.Messages().size(), 2u);
  EXPECT_EQ(prompt.Messages()[0].text, (dir / "missing.bin").string() + "\n\ndoes NOT exist.\n\nPlease try again");
  EXPECT_EQ(prompt.Messages()[1].text, "No import file name is specified.\n\nPlease try again");

  // A FIFO nobody writes to is refused at once with what it is.
  prompt.Clear();
  const std::string fifo = (dir / "pipe.bin").string();
  // Mode 0600 makes a named pipe that nobody writes to, and opening it for reading would block;
  // the import has to recognise it before it opens the path.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Import(fifo);
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.Messages()[0].text,
            fifo + "\n\ncan NOT be opened.  Please try again.\n\nIt is a FIFO (a named pipe), not a file.");
}

// OK returns every failure in the order the user sees them, with the
// settings hooks' reasons under the fixed text, and asks nothing itself.
TEST_F(ImportExportTest, RunReturnsFailuresInOrder) {
  // The settings hooks fail on every call: the export with ENOSPC, the import with error number 0
  // and no reason text. allRecords returns an empty list.
  ImportExportHooks hooks;
  hooks.allRecords = [] { return std::vector<RecordPtr>{}; };
  hooks.importRecord = sink;
  hooks.exportSettings = [](const std::string& path) { return SystemError{path, ENOSPC, "write", {}}; };
  hooks.importSettings = [](const std::string& path) { return SystemError{path, 0, "read", {}}; };
  ImportExportChoice choice;
  choice.exportHexPath = "";
  choice.exportSettingsPath = "/x/s.ltb";
  // The empty hex export path is reported first, as a Warning. The settings export's failure
  // follows, and its message ends with the system's text for ENOSPC after a blank line.
  const auto exported = RunImportExport(choice, hooks);
  ASSERT_EQ(exported.size(), 2u);
  EXPECT_EQ(exported[0].Message(), "No export file name is specified.\n\nPlease try again");
  EXPECT_EQ(exported[0].severity, ErrorSeverity::Warning);
  EXPECT_EQ(exported[1].Message(), "/x/s.ltb\n\ncan NOT be created.  Please try again.\n\nNo space left on device");
  EXPECT_EQ(exported[1].error, ENOSPC);

  WriteFile(dir / "s.ltb", "x");
  choice.exportHex = false;
  // The hex import names a missing file, so in the second run its failure comes first and carries
  // that path; the settings import's reason-less error follows it.
  choice.importHexPath = (dir / "missing.bin").string();
  choice.importSettings = true;
  choice.importSettingsPath = (dir / "s.ltb").string();
  const auto importing = RunImportExport(choice, hooks);
  ASSERT_EQ(importing.size(), 2u);
  EXPECT_EQ(importing[0].path, choice.importHexPath);
  // An error number of 0 adds no system text, so the message ends after the fixed sentence.
  EXPECT_EQ(importing[1].Message(), choice.importSettingsPath + "\n\ncan NOT be opened.  Please try again.")
      << "a hook without a reason adds no paragraph";
}

TEST_F(ImportExportTest, DefaultsAndBrowseChecks) {
  // Each default path joins the folder (which already ends in a slash), the address and a fixed
  // suffix: "_HEX.BIN" for traffic, "_HEX.LTB" for settings. Both exports start switched on.
  const ImportExportChoice choice = DefaultImportExportChoice("/data/", "127.0.0.1");
  EXPECT_EQ(choice.exportHexPath, "/data/127.0.0.1_HEX.BIN");
  EXPECT_EQ(choice.exportSettingsPath, "/data/127.0.0.1_HEX.LTB");
  EXPECT_TRUE(choice.exportHex);
  EXPECT_TRUE(choice.exportSettings);
  // CheckBrowsedPath returns nothing for an accepted name and a prompt otherwise. A .bin name
  // passes for the hex file but not for a settings import, and each refusal text starts with the
  // path and a blank line.
  EXPECT_FALSE(CheckBrowsedPath(BrowseKind::HexFile, "/a/x.bin"));
  EXPECT_EQ(CheckBrowsedPath(BrowseKind::HexFile, "/a/x.txt")->text,
            "/a/x.txt\n\n is not a correct binary file for Lintrova");
  EXPECT_EQ(CheckBrowsedPath(BrowseKind::SettingsImport, "/a/x.bin")->text,
            "/a/x.bin\n\n is not a correct settings file for Lintrova binary file import");
}

class HexFileDocument : public testing::DocTest {};

TEST_F(HexFileDocument, CaptureWithTimeStampsRoundTripsThroughTheDocument) {
  Doc().ToggleTimeStamp();
  Command("BEGIN script");
  Command("PWR1\r");
  Response("answer");
  const std::vector<RecordPtr> before = Doc().AllRecords();
  const std::string bytes = EncodeHexFile(before);
  Doc().ClearAll();
  // Time stamps are still switched on while the decoded records are imported. Matching stamps
  // below therefore show that ImportRecord keeps each record's stored stamp instead of stamping it
  // again.
  for (const TrafficRecord& r : DecodeHexFile(bytes).records) Doc().ImportRecord(r);
  const std::vector<RecordPtr> after = Doc().AllRecords();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i]->kind, before[i]->kind);
    EXPECT_EQ(after[i]->data, before[i]->data);
    EXPECT_EQ(after[i]->timeStamp, before[i]->timeStamp);
  }
  EXPECT_EQ(after[1]->timeStamp, "T1  ") << "the stamp of the typed command, not a new one";
  EXPECT_EQ(Doc().CommandRecords().size(), 2u);
  EXPECT_EQ(Doc().ResponseRecords().size(), 1u);
  // Re-encoding the imported records gives the same bytes, so the import neither drops nor adds
  // any field the file holds.
  EXPECT_EQ(EncodeHexFile(after), bytes);
}

}  // namespace
}  // namespace lintrova
