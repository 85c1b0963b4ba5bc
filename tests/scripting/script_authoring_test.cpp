// Create New Script, Export as Script and the loop generator without their
// windows: the file texts as golden files (one per option combination that
// changes them), the generator's value sequences and messages, Create
// Script's checks, and a round trip: each dialog's script passes the
// validator and runs against ovalis-sim with its commands in order.
//
// LINTROVA_UPDATE_GOLDEN=1 rewrites the golden files from the code (then
// read the difference before committing it).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/error_prompt.h"
#include "platform/error_sink.h"
#include "scripting/create_script.h"
#include "scripting/loop_generator.h"
#include "scripting/script_validator.h"
#include "tests/sim/sim_process.h"
#include "tests/support/script_bench.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// GOLDEN_DIR is a path supplied to the build; the expected texts are read from it and, in update
// mode, written to it.
const std::filesystem::path kGolden = std::filesystem::path(GOLDEN_DIR);
// The data folder the form derives its log path from: with Acme and X1 the log becomes this folder
// plus "Acme_X1.log".
const std::string kData = "/home/installer/.local/share/Quoril/Lintrova/";

void ExpectGolden(const std::string& name, const std::string& text) {
  // In update mode the file is written before the comparison, so the comparison reads back the
  // same text and passes; otherwise the golden file must already exist and match.
  if (std::getenv("LINTROVA_UPDATE_GOLDEN") != nullptr) WriteFile(kGolden / name, text);
  EXPECT_EQ(text, ReadFile(kGolden / name)) << name;
}

CreateScriptForm AcmeForm() {
  CreateScriptForm form = NewCreateScriptForm(kData, 2, 0, 3);
  form.manufacturer = "Acme";
  form.model = "X1";
  // NamesChanged must follow the edits to manufacturer and model; without it fileName would keep
  // the placeholder "MANUFACTURER_MODEL#.TXT" and the log path would not follow.
  NamesChanged(form, kData);
  return form;
}

TEST(CreateScript, NameFieldsFollowManufacturerAndModel) {
  CreateScriptForm form = NewCreateScriptForm(kData, 0, 0, 0);
  EXPECT_EQ(form.fileName, "MANUFACTURER_MODEL#.TXT");
  // While the placeholders stand, the names count as not given.
  EXPECT_FALSE(NamesGiven(form));
  form = AcmeForm();
  EXPECT_EQ(form.fileName, "Acme_X1.txt");
  EXPECT_EQ(form.logPath, kData + "Acme_X1.log");
  EXPECT_TRUE(NamesGiven(form));
  form.model.clear();
  EXPECT_FALSE(NamesGiven(form));
  // RestorePlaceholders refills the emptied model field with its placeholder "MODEL#".
  RestorePlaceholders(form);
  EXPECT_EQ(form.model, "MODEL#");
  // The note depends only on the two numbers passed: this pair yields the filtering note and (0,
  // 1) yields none.
  EXPECT_EQ(DoNotDisplayNote(2, 3), "All characters with hexadecimal values higher than 0x7F will be filtered out.");
  EXPECT_EQ(DoNotDisplayNote(0, 1), "");
}

// The header for each choice that changes it.
TEST(CreateScript, HeaderGoldenFiles) {
  CreateScriptForm form = AcmeForm();
  ExpectGolden("create_defaults.txt", CreateScriptHeader(form));

  form.dataFormat = CreateScriptForm::DataFormat::Ascii;
  form.clearFirst = form.timeStamp = form.logEnabled = false;
  form.useTemplate = true;
  form.description = "Lobby projector, rack 2.";
  ExpectGolden("create_ascii_template.txt", CreateScriptHeader(form));

  // The form starts again from AcmeForm so that the ASCII and template choices above do not carry
  // into this golden file.
  form = AcmeForm();
  form.dataFormat = CreateScriptForm::DataFormat::Mapping;
  form.useLastCommands = form.useLoopGenerator = true;
  form.useTemplate = true;
  // The description is set while the template is on and the template is then turned off, so this
  // golden file records what the header holds once the template is off.
  form.description = "ignored without the template";
  form.useTemplate = false;
  ExpectGolden("create_mapping_last_loop.txt", CreateScriptHeader(form));
}

TEST(CreateScript, LastCommandsAreEscaped) {
  // Bytes that cannot stand in a QIRC line become % and two uppercase hex digits: "\r" (0x0D)
  // becomes %0D and a space (0x20) becomes %20, while letters, digits and "?" pass unchanged.
  EXPECT_EQ(EscapeForQirc("AB\r"), "AB%0D");
  EXPECT_EQ(EscapeForQirc("VOL 40"), "VOL%2040");
  EXPECT_EQ(LastCommandsSection({"AB\r"}),
            "// =============================================================\n// 10 Last Sent Commands\n"
            "// =============================================================\n\nQIRC=AB%0D\n");
}

// Everything one CreateScript call leaves behind: its result, the text of the written file (empty
// when nothing was written), and every message the prompt recorded.
struct Created {
  CreateScriptResult result;
  std::string text;
  std::vector<PromptMessage> messages;
};

Created Create(const TempDir& dir, CreateScriptForm form, CreateScriptContext context,
               std::vector<PromptAnswer> answers = {}) {
  RecordingPrompt prompt;
  // Answers are queued in order and consumed by the questions CreateScript asks through
  // AskThrough, such as whether to replace a file.
  for (PromptAnswer a : answers) prompt.QueueAnswer(a);
  // filePath is forced to the temporary folder, so fileName resolves there.
  form.filePath = dir.path().string();
  Created c;
  c.result = CreateScript(form, context, AskThrough(prompt));
  // Passing the result's messages to the prompt as well means messages holds both the questions
  // asked and the errors shown.
  ShowErrors(prompt, c.result.messages);  // as the dialog does
  if (c.result.written) c.text = ReadFile(*c.result.written);
  c.messages = prompt.Messages();
  return c;
}

CreateScriptContext Context(const TempDir& dir) {
  // The install folder is the parent of TEMPLATE_DIR, because the template is looked for under
  // installFolder plus "/Template", as the "no template" check shows; the second field is the data
  // folder, where the test places scrloop.tmp, and it keeps its trailing slash.
  return {std::filesystem::path(TEMPLATE_DIR).parent_path().string(),
          dir.path().string() + "/",
          {"POWR?\r", "VOL=40\r"},
          false};
}

TEST(CreateScript, WholeFileWithEveryBodyOption) {
  TempDir dir;
  // The loop generator's section is read from scrloop.tmp in the data folder, and the file is
  // expected to be gone after use.
  WriteFile(dir / "scrloop.tmp", "LOOP=2\n\nQIRC=1q%0D\nQIRC=2q%0D\nNEXT\n");
  CreateScriptForm form = AcmeForm();
  form.useTemplate = form.useLastCommands = form.useLoopGenerator = true;
  form.logEnabled = false;
  const Created c = Create(dir, form, Context(dir));
  ASSERT_TRUE(c.result.written) << (c.messages.empty() ? "" : c.messages[0].text);
  EXPECT_EQ(*c.result.written, (dir / "Acme_X1.txt").string());
  EXPECT_TRUE(c.messages.empty());
  // The file is assembled in this order: header, BEGIN and a blank line, the template, the last
  // commands, the loop section, END.
  EXPECT_EQ(c.text, CreateScriptHeader(form) + "BEGIN\n\n" + ReadFile(TEMPLATE_DIR "/DRIVER_TEMPLATE.TPL") +
                        LastCommandsSection({"POWR?\r", "VOL=40\r"}) +
                        LoopSection("LOOP=2\n\nQIRC=1q%0D\nQIRC=2q%0D\nNEXT\n") + "END\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "scrloop.tmp")) << "used, then removed";
  EXPECT_TRUE(ValidateScript(*c.result.written, DiskScriptFiles(), nullptr).ok);
}

// Create Script's checks, each with its message and no file written.
TEST(CreateScript, Checks) {
  TempDir dir;
  struct Row {
    const char* what;
    std::function<void(CreateScriptForm&, CreateScriptContext&)> change;
    std::vector<PromptAnswer> answers;
    std::string message;
    // A row that leaves focus at its default expects no field to be focused.
    CreateScriptFocus focus = CreateScriptFocus::None;
  };
  // This file exists so that the "existing file kept" row meets it and answers No; its content is
  // checked again after the loop.
  WriteFile(dir / "Exists_X1.txt", "keep me");
  // Both global wait values lie outside the allowed range, so each gives the same range message
  // and focuses the global wait field.
  const std::vector<Row> rows = {
      {"global wait 0",
       [](auto& f, auto&) { f.globalWait = "0"; },
       {},
       kGlobalWaitRangeMessage,
       CreateScriptFocus::GlobalWait},
      {"global wait 40000",
       [](auto& f, auto&) { f.globalWait = "40000"; },
       {},
       kGlobalWaitRangeMessage,
       CreateScriptFocus::GlobalWait},
      {"no file name",
       [](auto& f, auto&) { f.fileName.clear(); },
       {},
       "No file name is specified.\n\nPlease try again",
       CreateScriptFocus::FileName},
      {"existing file kept",
       [](auto& f, auto&) { f.fileName = "Exists_X1.txt"; },
       {PromptAnswer::No},
       "File " + (dir / "Exists_X1.txt").string() + " already exists.  Do you want to replace it?"},
      {"no template",
       [](auto& f, auto& c) {
         f.useTemplate = true;
         c.installFolder = "/nonexistent";
       },
       {},
       "The Lintrova script template is not found at\n\n/nonexistent/Template\n\n(No such file or directory)"},
      {"no loop syntax",
       [](auto& f, auto&) { f.useLoopGenerator = true; },
       {PromptAnswer::No},
       "No loop syntax has been generated.\n\nWould you like to continue?"},
      {"folder not writable", [](auto& f, auto&) { f.fileName = "missing/folder/Acme_X1.txt"; }, {}, ""},
  };
  for (const Row& row : rows) {
    // Each row starts from a fresh form and context, so one row's change cannot leak into the
    // next.
    CreateScriptForm form = AcmeForm();
    CreateScriptContext context = Context(dir);
    row.change(form, context);
    const Created c = Create(dir, form, context, row.answers);
    EXPECT_FALSE(c.result.written) << row.what;
    // Every check must write nothing and show exactly one message, whether it is a question
    // answered No or an error.
    ASSERT_EQ(c.messages.size(), 1u) << row.what;
    // The unwritable-folder row leaves its message empty because the text includes the path and a
    // system reason; it is checked separately below.
    if (!row.message.empty()) {
      EXPECT_EQ(c.messages[0].text, row.message) << row.what;
    }
    EXPECT_EQ(c.result.focus, row.focus) << row.what;
  }
  // Answering No to the replace question must leave the existing file untouched.
  EXPECT_EQ(ReadFile(dir / "Exists_X1.txt"), "keep me");
  const Created unwritable = Create(
      dir,
      [] {
        CreateScriptForm f = AcmeForm();
        f.fileName = "missing/folder/Acme_X1.txt";
        return f;
      }(),
      Context(dir));
  // find is used because the message begins with the path it could not create.
  EXPECT_NE(unwritable.messages[0].text.find("can NOT be created.  Please try again.\n\n(No such file or directory)"),
            std::string::npos)
      << unwritable.messages[0].text;
}

TEST(ExportAsScript, GoldenFile) {
  // A ".txt" extension is added only when the path has none, and an existing one is kept in any
  // case, so "ROOM.TXT" stays as it is.
  EXPECT_EQ(ExportPath("/tmp/room"), "/tmp/room.txt");
  EXPECT_EQ(ExportPath("/tmp/ROOM.TXT"), "/tmp/ROOM.TXT");
  ExpectGolden("export_from_display.txt", ExportScriptText("/tmp/room.txt", "POWR1\r\nVOL=40\r\n1*1!\r"));
}

// What the pane shows around a command is not part of it: each selected
// line becomes the command as it was sent, line end included.
TEST(ExportAsScript, EachLineIsTheCommandAsItWasSent) {
  const struct {
    std::string line, qirc;
  } cases[] = {
      {"POWR?", "POWR?%0D"},
      {"POWR?\r", "POWR?%0D"},
      {"12:03:04:005  POWR?", "POWR?%0D"},
      {"+0.700 s  POWR?", "POWR?%0D"},
      {"12:03:04:005  +12.700 s  VOL=40", "VOL=40%0D"},
      {"(latency 0.105 s)  POWR?", "POWR?%0D"},
      {"50%", "50%25%0D"},
      {"+1 s  X", "+1 s  X%0D"},  // not a gap text: kept
      {"", ""},
      {"   ", ""},
      {"--- 12:03:04:005 Disconnected ---", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExportedCommand(c.line), c.qirc) << c.line;
  // The blank display line produces no QIRC line, so the body holds exactly the two commands.
  const std::string text = ExportScriptText("/tmp/room.txt", "12:00:00:000  +0.700 s  POWR?\n\nVOL=40\n");
  EXPECT_NE(text.find("BEGIN\n\nQIRC=POWR?%0D\nQIRC=VOL=40%0D\n\nEND\n"), std::string::npos) << text;
}

// The generator's value sequences: positive and negative steps, two
// variables with var2 fastest, without carriage return.
TEST(LoopGenerator, CommandSequences) {
  struct Row {
    const char* what;
    int type;
    const char *command, *from1, *to1, *step1, *from2, *to2, *step2;
    bool noCr;
    const char* lines;
  };
  // With from 0, to 10 and step 4 the values are 0, 4 and 8, since 12 would pass the end; 10 down
  // to 0 by -5 gives 10, 5 and 0; two variables of 2 and 3 values give 6 commands with var2
  // changing fastest; without noCr each command ends in %0D.
  const Row rows[] = {
      {"one variable", 0, "var1q", "1", "3", "1", "0", "1", "1", false, "QIRC=1q%0D QIRC=2q%0D QIRC=3q%0D"},
      {"negative step", 0, "PRESET var1", "10", "0", "-5", "0", "1", "1", true,
       "QIRC=PRESET 10 QIRC=PRESET 5 QIRC=PRESET 0"},
      {"step past the end", 0, "var1!", "0", "10", "4", "0", "1", "1", true, "QIRC=0! QIRC=4! QIRC=8!"},
      {"two variables, var2 fastest", 1, "var1*var2!", "1", "2", "1", "1", "3", "1", true,
       "QIRC=1*1! QIRC=1*2! QIRC=1*3! QIRC=2*1! QIRC=2*2! QIRC=2*3!"},
      {"every occurrence replaced", 0, "var1-var1", "1", "2", "1", "0", "1", "1", true, "QIRC=1-1 QIRC=2-2"},
  };
  for (const Row& r : rows) {
    LoopGeneratorForm f;
    f.loopType = r.type;
    f.command = r.command;
    f.from1 = r.from1, f.to1 = r.to1, f.step1 = r.step1;
    f.from2 = r.from2, f.to2 = r.to2, f.step2 = r.step2;
    f.noCarriageReturn = r.noCr;
    // CommandLines is only called on a form that Validate accepts.
    ASSERT_FALSE(LoopGenerator::Validate(f).error) << r.what;
    std::string joined;
    // The lines are joined with single spaces so that a row can state them on one line.
    for (const auto& line : LoopGenerator::CommandLines(f)) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, r.lines) << r.what;
  }
}

TEST(LoopGenerator, ValidationMessages) {
  struct Row {
    const char* what;
    std::function<void(LoopGeneratorForm&)> change;
    std::string message;
    LoopField focus;
  };
  // Each row changes a default form, whose from1 is 0 and step1 is 1, as the rows show: setting
  // to1 to "0" makes FROM equal TO, and to1 = 2000000000 gives 2000000001 commands.
  const std::vector<Row> rows = {
      {"empty command", [](auto& f) { f.command.clear(); }, "Please enter a command", LoopField::Command},
      {"wait 0", [](auto& f) { f.waitInterval = "0"; },
       "The value for Wait Interval must be between 1ms and 30000ms.  Please try again.", LoopField::Wait},
      {"step 0", [](auto& f) { f.step1 = "0"; }, "The Step value for 'var1' cannot be zero.  Please try again.",
       LoopField::Step1},
      {"from equals to", [](auto& f) { f.to1 = "0"; },
       "For 'var1', the FROM value and TO value cannot be the same value.  Please try again.", LoopField::Step1},
      {"down with a positive step",
       [](auto& f) {
         f.from1 = "10";
         f.to1 = "0";
       },
       "For 'var1', the FROM value is greater than TO value.  The Step value must be a negative number.  Please try "
       "again.",
       LoopField::Step1},
      {"up with a negative step",
       [](auto& f) {
         f.to1 = "10";
         f.step1 = "-1";
       },
       "For 'var1', the FROM value is less than TO value.  The Step value must be a positive number.  Please try "
       "again.",
       LoopField::Step1},
      {"var2 checked for one variable too", [](auto& f) { f.step2 = "0"; },
       "The Step value for 'var2' cannot be zero.  Please try again.", LoopField::Step2},
      {"loop count 0", [](auto& f) { f.loopCount = "0"; },
       "The value for Loop Count must be between 1 and 1000.  Please try again", LoopField::Count},
      {"not a number", [](auto& f) { f.from1 = "ten"; }, "Please enter an integer.", LoopField::From1},
      {"too many commands", [](auto& f) { f.to1 = "2000000000"; },
       "These ranges give 2000000001 commands in one pass; at most 100000 are allowed.  Please narrow the ranges or "
       "take larger steps and try again.",
       LoopField::Step1},
      {"too many with two variables",
       [](auto& f) {
         f.loopType = 1;
         f.to1 = "999";
         f.to2 = "999";
       },
       "These ranges give 1000000 commands in one pass; at most 100000 are allowed.  Please narrow the ranges or "
       "take larger steps and try again.",
       LoopField::Step1},
  };
  for (const Row& r : rows) {
    LoopGeneratorForm f;
    r.change(f);
    const LoopCheck check = LoopGenerator::Validate(f);
    ASSERT_TRUE(check.error) << r.what;
    EXPECT_EQ(check.error->text, r.message) << r.what;
    EXPECT_EQ(check.focus, r.focus) << r.what;
  }
  // Validate may change the form it checks: with infinite set, a count of 5000 is accepted and
  // loopCount is rewritten to "2".
  LoopGeneratorForm infinite;
  infinite.loopCount = "5000";
  infinite.infinite = true;
  EXPECT_FALSE(LoopGenerator::Validate(infinite).error);
  EXPECT_EQ(infinite.loopCount, "2");
}

// Count 1 (no LOOP or NEXT lines, in Start Loop and in the export alike),
// a count of 3, and for ever.
TEST(LoopGenerator, StartLoopAndExportTexts) {
  LoopGeneratorForm f;
  f.from1 = "1";
  f.to1 = "2";
  f.fileName = "/tmp/loop.txt";
  f.loopCount = "1";
  // With a count of 1 there are no LOOP and NEXT lines; the default wait interval appears as
  // GLOBALWAIT=1000.
  EXPECT_EQ(LoopGenerator::StartLoopLines(f, false, false),
            (std::vector<std::string>{"GLOBALWAIT=1000", "BEGIN", "QIRC=1q%0D", "QIRC=2q%0D", "END"}));
  ExpectGolden("loop_export_count1.txt", LoopGenerator::ExportText(f, false, false));
  f.loopCount = "3";
  f.clearScreen = true;
  // clearScreen adds CLEAR, and the two true arguments add HEX and TIMESTAMP, ahead of the wait
  // and BEGIN.
  EXPECT_EQ(LoopGenerator::StartLoopLines(f, true, true),
            (std::vector<std::string>{"CLEAR", "HEX", "TIMESTAMP", "GLOBALWAIT=1000", "BEGIN", "LOOP=3", "QIRC=1q%0D",
                                      "QIRC=2q%0D", "NEXT", "END"}));
  ExpectGolden("loop_export_count3.txt", LoopGenerator::ExportText(f, true, true));
  // LoopSectionText is only the LOOP to NEXT block, the part Create Script inserts from
  // scrloop.tmp.
  EXPECT_EQ(LoopGenerator::LoopSectionText(f), "LOOP=3\n\nQIRC=1q%0D\nQIRC=2q%0D\nNEXT\n");
  f.infinite = true;
  ExpectGolden("loop_export_infinite.txt", LoopGenerator::ExportText(f, false, false));
}

TEST(LoopGenerator, FieldsAreStored) {
  TempDir dir;
  ProfileStore profile(dir / "p.conf");
  // An empty profile gives the defaults: test.txt in the data folder and the command "var1q".
  LoopGeneratorForm f = LoopGenerator::Load(profile, "/data/");
  EXPECT_EQ(f.fileName, "/data/test.txt");
  EXPECT_EQ(f.command, "var1q");
  // Switching to two variables replaces the command with the two-variable default.
  LoopGenerator::SetLoopType(f, 1);
  EXPECT_EQ(f.command, "var1*var2=");
  f.to2 = "7";
  f.waitInterval = "250";
  f.noCarriageReturn = true;
  LoopGenerator::Store(profile, f);
  const LoopGeneratorForm again = LoopGenerator::Load(profile, "/data/");
  EXPECT_EQ(again.loopType, 1);
  EXPECT_EQ(again.command, "var1*var2=");
  EXPECT_EQ(again.to2, "7");
  EXPECT_EQ(again.waitInterval, "250");
  EXPECT_TRUE(again.noCarriageReturn);
}

TEST(LoopGenerator, RecentFileNamesAreStoredAsFileNameAndFile2To4) {
  TempDir dir;
  ProfileStore profile(dir / "p.conf");
  LoopGeneratorForm f = LoopGenerator::Load(profile, "/data/");
  EXPECT_EQ(f.fileHistory, std::vector<std::string>{"/data/test.txt"});
  // Stored names go to the front of the history, which keeps four, and a name matching an earlier
  // one regardless of case replaces it: after a to e the history is e, d, c, b, then "/s/C.TXT"
  // removes "/s/c.txt" and leads, giving C.TXT, e, d, b.
  for (const char* name : {"/s/a.txt", "/s/b.txt", "/s/c.txt", "/s/d.txt", "/s/e.txt", "/s/C.TXT"}) {
    f.fileName = name;
    LoopGenerator::Store(profile, f);
  }
  EXPECT_EQ(profile.GetProfileString("LoopGenerator", "FileName", ""), "/s/C.TXT");
  EXPECT_EQ(profile.GetProfileString("LoopGenerator", "File #2", ""), "/s/e.txt");
  EXPECT_EQ(profile.GetProfileString("LoopGenerator", "File #3", ""), "/s/d.txt");
  EXPECT_EQ(profile.GetProfileString("LoopGenerator", "File #4", ""), "/s/b.txt");
  const LoopGeneratorForm again = LoopGenerator::Load(profile, "/data/");
  EXPECT_EQ(again.fileName, "/s/C.TXT");
  EXPECT_EQ(again.fileHistory, (std::vector<std::string>{"/s/C.TXT", "/s/e.txt", "/s/d.txt", "/s/b.txt"}));
}

// Each dialog's script passes the validator and runs against ovalis-sim;
// the commands arrive in order.
TEST(ScriptAuthoring, RoundTripAgainstTheSimulator) {
  TempDir dir;
  const auto arrivals = dir / "arrivals";
  // The simulator records each command it receives in the arrivals file, which the checks below
  // read in order.
  testing::SimProcess sim({"--telnet-port", "0", "--no-rarura", "--quiet", "--record-commands", arrivals.string()});
  ASSERT_TRUE(sim.Ready());
  const std::string connect = "CONNECT:IP=127.0.0.1," + std::to_string(sim.Port("telnet"));

  // Create New Script from Last Commands and the loop section; the
  // connection is added by hand, as an installer would.
  LoopGeneratorForm loop;
  loop.command = "var1*1!";
  loop.from1 = "1";
  // Values 1 to 3 with a count of 2 give 1*1!, 2*1! and 3*1!, played twice.
  loop.to1 = "3";
  loop.loopCount = "2";
  ASSERT_FALSE(LoopGenerator::Validate(loop).error);
  WriteFile(dir / "scrloop.tmp", LoopGenerator::LoopSectionText(loop));
  CreateScriptForm form = AcmeForm();
  form.globalWait = "20";
  form.logEnabled = false;
  form.useLastCommands = form.useLoopGenerator = true;
  CreateScriptContext context = Context(dir);
  context.lastCommands = {"VOL?\r", "POWR1\r"};
  const Created created = Create(dir, form, context);
  ASSERT_TRUE(created.result.written);
  std::string text = created.text;
  // The CONNECT line goes right after BEGIN, and the file is rewritten with it before the bench
  // runs it.
  text.replace(text.find("BEGIN\n"), 6, "BEGIN\n" + connect + "\n");
  WriteFile(*created.result.written, text);

  testing::ScriptBench bench;
  ASSERT_TRUE(bench.StartFile(*created.result.written)) << ::testing::PrintToString(bench.Messages());
  ASSERT_EQ(bench.RunToEnd(), ScriptOutcome::Completed) << ::testing::PrintToString(bench.Messages());
  // The last commands come first, then the loop section's two passes.
  EXPECT_EQ(testing::Commands(testing::ReadArrivals(arrivals)), "VOL? POWR1 1*1! 2*1! 3*1! 1*1! 2*1! 3*1!");

  // The loop generator's export, played on the connection the first run
  // left open, and its Start Loop lines.
  loop.fileName = (dir / "exported.txt").string();
  loop.waitInterval = "10";
  loop.loopCount = "1";
  // The export has no CONNECT line and runs on the connection left open by the first run; a count
  // of 1 plays the three commands once.
  WriteFile(loop.fileName, LoopGenerator::ExportText(loop, false, false));
  ASSERT_TRUE(bench.StartFile(loop.fileName)) << ::testing::PrintToString(bench.Messages());
  ASSERT_EQ(bench.RunToEnd(), ScriptOutcome::Completed);
  // The previous outcome is cleared before the Start Loop lines are run through script_ directly
  // rather than from a file.
  bench.outcome_.reset();
  ASSERT_TRUE(bench.script_.StartLines(LoopGenerator::StartLoopLines(loop, false, false)));
  ASSERT_EQ(bench.RunToEnd(), ScriptOutcome::Completed);
  // The arrivals accumulate across runs: six from the created script, then three from the export
  // and three from the Start Loop lines.
  EXPECT_EQ(testing::Commands(testing::ReadArrivals(arrivals)),
            "VOL? POWR1 1*1! 2*1! 3*1! 1*1! 2*1! 3*1! 1*1! 2*1! 3*1! 1*1! 2*1! 3*1!");
}

}  // namespace
}  // namespace lintrova
