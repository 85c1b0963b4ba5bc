// ovalis-sim: an Ovalis network-to-serial interface on loopback, with a
// device behind it, or a device on a pseudo-terminal. One thread, one poll()
// loop; SIGINT and SIGTERM end it. See `ovalis-sim --help`.
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/version.h"
#include "sim/command_recorder.h"
#include "sim/discovery_setup.h"
#include "sim/event_log.h"
#include "sim/event_loop.h"
#include "sim/many_interfaces.h"
#include "sim/options.h"
#include "sim/pty_device.h"
#include "sim/rarura_ports.h"
#include "sim/telnet_interface.h"

namespace {

using namespace lintrova::sim;

// Prints the error with the program's prefix on standard error and returns exit code 1 for the
// caller to pass on.
int Fail(const std::string& error) {
  std::fprintf(stderr, "ovalis-sim: %s\n", error.c_str());
  return 1;
}

// Flushed at once, so a parent reading standard output through a pipe sees each line, "ready"
// above all, without waiting for a full buffer.
void Announce(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The device lives on this frame, so it stays open for as long as Run runs; a failure to open
// returns 1 before the loop starts.
int RunPty(EventLoop& loop, const EventLog& log, CommandRecorder& recorder) {
  PtyDevice device(loop, log);
  if (const std::string error = device.Open(); !error.empty()) return Fail(error);
  device.SetRecorder(&recorder);
  Announce("pty device " + device.Path());
  Announce("ready");
  loop.Run();
  return 0;
}

// Every address and port is announced before "ready", so a reader that waits for "ready" already
// knows where to connect; any open or discovery failure returns 1 before the loop runs.
int RunInterface(EventLoop& loop, const SimOptions& options, const EventLog& log, CommandRecorder& recorder) {
  TelnetInterface telnet(loop, options, log);
  if (const std::string error = telnet.Open(); !error.empty()) return Fail(error);
  telnet.SetRecorder(&recorder);
  Announce("telnet listening on " + options.address + ":" + std::to_string(telnet.Port()));
  // Held by pointer so the Rarura ports exist only when enabled; the SIGUSR1 action checks for
  // null.
  std::unique_ptr<RaruraPorts> rarura;
  if (options.rarura) {
    rarura = std::make_unique<RaruraPorts>(loop, options, log);
    if (const std::string error = rarura->Open(); !error.empty()) return Fail(error);
    for (int i = 0; i < RaruraPorts::kPorts; ++i)
      Announce("rarura port " + std::to_string(i + 1) + " listening on " + options.address + ":" +
               std::to_string(rarura->Port(i)));
  }
  StartedDiscovery discovery = StartDiscovery(options, telnet.Port());
  if (!discovery.error.empty()) return Fail(discovery.error);
  if (discovery.responder) Announce(discovery.announcement);
  // The action reaches telnet, rarura and log on this frame by reference; they are alive while Run
  // runs here.
  loop.OnSignal(SIGUSR1, [&] {
    log.Line("SIGUSR1: resetting every session");
    telnet.ResetAll();
    if (rarura) rarura->ResetAll();
  });
  Announce("ready");
  loop.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0], the program name, is left out of the parsed arguments.
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  // The comma operator prints the text, then yields exit code 0.
  if (parsed.help) return std::printf("%s", HelpText().c_str()), 0;
  if (parsed.version) {
    const lintrova::Version v = lintrova::ProgramVersion();
    return std::printf("ovalis-sim %d.%d.%d.%d\n", v.major, v.minor, v.patch, v.build), 0;
  }
  // Command-line errors exit with 2, failures while running with 1.
  if (!parsed.options) return std::fprintf(stderr, "ovalis-sim: %s\n", parsed.error.c_str()), 2;
  try {
    EventLoop loop;
    const EventLog log(parsed.options->quiet);
    CommandRecorder recorder;
    if (!parsed.options->recordCommands.empty())
      if (const std::string error = recorder.Open(parsed.options->recordCommands); !error.empty()) return Fail(error);
    // --pty wins over --interfaces; otherwise a count above zero selects the many-interfaces mode,
    // else one interface.
    const int code = parsed.options->pty              ? RunPty(loop, log, recorder)
                     : parsed.options->interfaces > 0 ? RunManyInterfaces(loop, *parsed.options, log, recorder)
                                                      : RunInterface(loop, *parsed.options, log, recorder);
    // "stopped" is logged only after a run that ended normally.
    if (code == 0) log.Line("stopped");
    return code;
  } catch (const std::exception& error) {
    // An exception from building the loop, the log or the recorder, or from a run, also ends with
    // code 1.
    return Fail(error.what());
  }
}
