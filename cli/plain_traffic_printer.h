// A stand-in for the document in lintrova-cli: prints each traffic chunk as
// one line, "> " for the command side and "< " for the response side, with
// bytes outside printable ASCII (and "[" itself) written as [XX]. Typed
// characters are gathered into a line that is printed when it is committed
// (on CR, or before a response is shown) and added to Last Commands.
//
// Called from the console loop (and, with sockets, from reader threads);
// one lock keeps each line whole. Output is buffered; Flush() pushes it out.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "commands/last_commands.h"
#include "traffic/traffic_sink.h"

namespace lintrova {

class PlainTrafficPrinter final : public TrafficSink {
 public:
  PlainTrafficPrinter(std::FILE* out, LastCommands& lastCommands);

  void EchoCommand(const char* data, size_t length) override;
  void ShowResponse(const char* data, size_t length) override;
  void EchoTypedChar(char ch) override;
  void CommitTypedLine() override;
  void Flush();

  // "AB[0D][0A]" for "AB\r\n".
  static std::string Escaped(std::string_view bytes);

 private:
  void PrintLine(char side, std::string_view bytes);  // caller holds mutex_
  void CommitLocked();

  std::mutex mutex_;
  std::FILE* out_;
  LastCommands& lastCommands_;
  std::string typedLine_;  // guarded by mutex_
};

}  // namespace lintrova
