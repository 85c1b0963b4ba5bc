// A script run against the real parts: the document, the connection stack
// (the manager with the telnet link, command entry) and the script controller, with the
// test's thread playing the window thread (it takes the terminal view's
// requests). ovalis-sim is the device; its --record-commands log says when
// each command arrived.
#pragma once

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "capture/log_file.h"
#include "connections/connection_stack.h"
#include "scripting/script_controller.h"
#include "tests/support/recording_password_prompt.h"
#include "tests/support/recording_traffic.h"
#include "tests/support/shown_errors.h"
#include "tests/support/temp_dir.h"
#include "traffic/lintrova_doc.h"

namespace lintrova::testing {

class NullPanes final : public PaneOutput {
 public:
  void InsertText(int, std::string_view, int) override {}
  void ClearPane(int) override {}
  void MoveCaretToEnd(int) override {}
  void SetCaption(int, std::string_view) override {}
};

// One command line as ovalis-sim recorded it.
struct ArrivedCommand {
  long long micros = 0;
  std::string source;  // "telnet" or "pty"
  std::string command;
};

// The recorded commands, without the "**q" of the login.
inline std::vector<ArrivedCommand> ReadArrivals(const std::filesystem::path& file) {
  std::vector<ArrivedCommand> arrived;
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    ArrivedCommand c;
    fields >> c.micros >> c.source;
    std::getline(fields, c.command);
    if (!c.command.empty() && c.command[0] == ' ') c.command.erase(0, 1);
    if (c.command != "**q") arrived.push_back(c);
  }
  return arrived;
}

inline std::string Commands(const std::vector<ArrivedCommand>& arrived) {
  std::string all;
  for (const auto& c : arrived) all += (all.empty() ? "" : " ") + c.command;
  return all;
}

class ScriptBench {
 public:
  ScriptBench()
      : profile_(dir_ / "Lintrova.conf"),
        doc_(settings_, DocumentFlags{}, panes_),
        stack_({profile_, parameters_, doc_, doc_, status_, errors_, password_, requests_, doc_.lastCommands()}),
        logFile_(),
        scriptLog_(doc_, logFile_),
        scriptErrors_(prompt_),
        script_({parameters_, manager_, entry_, doc_, settings_, scriptLog_, scriptErrors_, requests_, profile_,
                 [this](int kind) { manager_.Connect(kind); }, AskThrough(prompt_)}) {
    doc_.WatchDisconnectedFlag(manager_.state().disconnected);
    script_.SetEndedHandler([this](ScriptOutcome outcome) { outcome_ = outcome; });
  }
  ~ScriptBench() {
    script_.Stop();
    Pump([] { return false; }, std::chrono::milliseconds(0));
    manager_.TearDown();
  }

  // Writes the script and starts it; false when it did not start.
  bool Start(const std::string& text, const std::string& name = "script.txt") {
    outcome_.reset();
    const auto path = dir_ / name;
    WriteFile(path, text);
    return script_.Start(path.string());
  }
  // Starts the script file at `path`.
  bool StartFile(const std::string& path) {
    outcome_.reset();
    return script_.Start(path);
  }
  // Plays the window thread until `done` holds, at most `limit`.
  template <typename Done>
  bool Pump(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      while (auto r = requests_.TryTake()) Handle(*r);
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      if (auto r = requests_.WaitTake(std::chrono::milliseconds(10))) Handle(*r);
    }
  }
  // Runs until the script has ended; its outcome.
  std::optional<ScriptOutcome> RunToEnd(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    Pump([this] { return outcome_.has_value(); }, limit);
    return outcome_;
  }
  void Handle(const Request& r) {
    if (!script_.HandleRequest(r) && !manager_.HandleRequest(r)) entry_.HandleRequest(r);
  }
  // Every command-side record's text, joined (the script's echoes among them).
  std::string Echoes() const {
    std::string all;
    for (const auto& record : doc_.CommandRecords()) all += record->data;
    return all;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : prompt_.Messages()) texts.push_back(m.text);
    return texts;
  }

  TempDir dir_;
  ProfileStore profile_;
  Settings settings_;
  NullPanes panes_;
  CLintrovaDoc doc_;
  ConnectionParameters parameters_;
  RecordingWindowStatus status_;
  RecordingPrompt prompt_;
  // The connection's errors land among the script's messages, as in the window.
  PromptErrorSink errors_{prompt_};
  RecordingPasswordPrompt password_;
  RequestQueue requests_;
  ConnectionStack stack_;
  ConnectionManager& manager_ = stack_.manager();
  CommandEntry& entry_ = stack_.entry();
  CFileUtil logFile_;
  DocumentScriptLog scriptLog_;
  ShownErrors scriptErrors_;
  ScriptController script_;
  std::optional<ScriptOutcome> outcome_;
};

}  // namespace lintrova::testing
