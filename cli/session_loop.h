// The console session of lintrova-cli: connects with the parameters that the
// command line (or the stored settings) selected, then plays the window
// thread: it takes the terminal view's requests (connect, serial data,
// disconnect, the last-line repeat) and types what arrives on standard input.
//
// Standard input is typed character by character: a terminal in raw mode
// (Ctrl+] ends the session), anything else line by line, each line ended by
// CR. From a terminal, Ctrl+F1..F10 and Shift+F1..F10 (where the terminal
// reports them) send the stored shortcut keys. Input that is not typed by
// hand (a pipe, a file), --send and --send-key are held until the telnet
// login is over, so they are never taken as a password or as the answer to
// the login, and they are typed only as fast as the device
// takes them, so the loop never waits on a send. The end of standard input
// ends the session unless --for gave it a length: once the device has been
// quiet for the quiet time (1 s, --quiet-time) and what was sent has been
// delivered. --for is the user's limit: the session ends on time and says
// what could not be delivered. SIGINT, SIGTERM and SIGHUP end it cleanly
// (SIGINT with exit code 130): what the port still holds is read and
// everything printed is flushed; so does a standard output that was closed
// (the log file stays complete).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lintrova_app.h"
#include "traffic/pane_output.h"
#include "traffic/lintrova_doc.h"

namespace lintrova {

struct SessionOptions {
  std::optional<std::string> send;    // --send TEXT: a command string, escapes and all
  std::vector<int> sendKeys;          // --send-key NAME: shortcut key codes, sent after --send
  std::optional<double> seconds;      // --for SECONDS
  double quietSeconds = 1.0;          // --quiet-time SECONDS
  std::optional<std::string> script;  // --script FILE ("-": standard input)
  std::optional<bool> dtr, rts;       // --dtr on|off, --rts on|off: levels once the serial port is open
  bool sendBreak = false;             // --break: a break once connected
  std::optional<std::string> report;  // --report FILE (.xml or .json), with --script
};

class ScriptLog;

// True (after saying so on standard error) when the command line named a
// serial port that another program holds, so the session must not start.
// `devicePath` is a device named alone on the command line.
bool CommandLinePortRefused(CLintrovaApp& app, const std::string& commandLine, const std::string& devicePath = {});

// Runs the session; returns the process's exit code (0, or 1 when no
// connection could be made or it was lost; with --script the codes of
// cli/script_console.h). `flush` pushes the traffic output out; it is called
// whenever the loop waits, and returns false once standard output is closed.
// `scriptLog` takes a script's LOGFILE.
int RunSession(CLintrovaApp& app, const SessionOptions& options, CLintrovaDoc& doc, WindowStatus& status,
               const std::function<bool()>& flush, ScriptLog* scriptLog = nullptr);

}  // namespace lintrova
