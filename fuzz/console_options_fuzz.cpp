// Fuzzes the option parsers of the two console programs, lintrova-cli and
// ovalis-sim: the input is split at line breaks into arguments, and any list
// of arguments must give options or a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "sim/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"lintrova-cli"};
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string arg; std::getline(lines, arg) && args.size() < 64;) args.push_back(arg);

  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  lintrova::CliOptions options;
  (void)lintrova::ParseCliOptions(static_cast<int>(args.size()), argv.data(), options);

  const lintrova::sim::ParsedOptions parsed = lintrova::sim::ParseOptions({args.begin() + 1, args.end()});
  if (!parsed.options && !parsed.help && !parsed.version && parsed.error.empty()) __builtin_trap();
  return 0;
}
