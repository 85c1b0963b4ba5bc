// Every text a script run shows: the validator's and the runner's messages,
// and the markers the runner echoes into the traffic display. Texts are used
// exactly as they stand; "%s" is filled with FormatMessage.
#pragma once

#include <string_view>

#include "settings/messages.h"

namespace lintrova::script_messages {

// Validation of the primary file and of READFILE's secondary files.
inline constexpr MessageText kWrongExtension{
    0, "%s\n\ndoes not have the correct type of file extension.\n\nPlease edit the file and try again."};
inline constexpr MessageText kDoesNotExist{0, "'%s' does not exist.\nPlease specify a valid file and try again."};
inline constexpr MessageText kAccessDenied{0, "Access denied.\n\nCannot open %s.\n\nAnother process is using it."};
// A script or READFILE target that is no regular file or too large: the
// path, then the reason.
inline constexpr MessageText kCannotRead{0,
                                         "Cannot open %s:\n\n%s.\n\nPlease specify a plain script file and try again."};
inline constexpr MessageText kInvalidCommand{
    0, "%s\n\ncontains invalid script command.  Please edit the script and try again."};
inline constexpr MessageText kMoreThanOneBeginEnd{
    0,
    "%s\n\nMore than one matching BEGIN-END statement is found.\nThere can only exist one matching BEGIN-END "
    "statement per script file.\n\nPlease edit the script and try again."};
inline constexpr MessageText kHexAfterBegin{
    0, "%s must be placed prior to BEGIN-END statement.\n\nPlease edit the script file and try again."};
inline constexpr MessageText kMustBeWithinBeginEnd{
    0, "'%s'\n\nmust be placed within BEGIN-END statement.\n\nPlease edit the script file and try again."};
// Two arguments: the line, then the script path.
inline constexpr MessageText kIncompleteIn{
    0, "'%s'\n\nis incomplete command in\n\n%s.\n\nPlease edit the script file and try again."};
inline constexpr MessageText kPrimaryReferenced{
    0,
    "%s\nis the primary script file which is currently being referenced.\n\nPlease provide another file and try "
    "again."};
inline constexpr MessageText kOneLogFile{
    0, "There can only be one LOGFILE per script file.\n\nPlease edit the script and try again."};
inline constexpr MessageText kLogPathIncomplete{
    0,
    "'%s'\n\nis incomplete.\n\nIf you are trying to print \"%\", it must be represented in hexadecimal "
    "format.\n\nPlease edit the script file and try again."};
inline constexpr MessageText kNestedLoop{0, "Nested loop is currently not supported in this build"};
inline constexpr MessageText kNoMatchingLoopNext{
    0, "No matching LOOP-NEXT statement found in \n\n%s\n\nPlease edit the script file and try again."};
inline constexpr MessageText kNoMatchingBeginEnd{
    0, "No matching BEGIN-END statement found in \n\n%s\n\nPlease edit the script file and try again."};
inline constexpr MessageText kNoConnection{
    0,
    "An error has occurred due to the following reasons:\n\n  a) No active connection is found.\n  b) No CONNECT "
    "command is found in the script.\n  c) CONNECT command must follow after BEGIN statement.\n\nPlease edit the "
    "script and try again."};
inline constexpr MessageText kSecondaryClear{
    0,
    "'%s'\nis a secondary script file to be sent within a script file.\n\nCLEAR command will clear all the data in "
    "buffer.\n\n Do you want to proceed with the command?"};
// Two arguments: the secondary path, then the line.
inline constexpr MessageText kSecondaryForbidden{
    0,
    "'%s'\n\nis a secondary script file and\nit should not contain '%s' command.\n\nPlease edit the script file "
    "and try again."};
// Two arguments: the line, then the secondary path.
inline constexpr MessageText kSecondaryOutsideBeginEnd{
    0,
    "'%s'\n\nfound in %s\n\nshould be contained within BEGIN-END statement.\n\nPlease edit the script file and "
    "try again."};

// The runner.
inline constexpr MessageText kIncompleteScriptCommand{
    0, "%s is incomplete command. Please edit the script file and try again."};
inline constexpr MessageText kWaitRange{
    0, "The value must be between 1 and 30000.\n\nPlease enter a valid value within this range\nand try again."};
inline constexpr MessageText kNotCorrectCommand{
    0, "%s\n\n is not a correct script command\n\nPlease edit the script and try again."};
inline constexpr MessageText kLoopCount{
    0, "LOOP count must be greater than 2.\n\nPlease edit the script file and try again"};
inline constexpr MessageText kTcpIpUnsuccessful{
    0,
    "The TCP/IP connection was unsuccessful. Please check if the target is password protected and powered on "
    "then try again."};

// The checks (EXPECT, ONFAIL), extensions of ours, in the same voice.
inline constexpr MessageText kExpectIncomplete{
    0,
    "'%s'\n\nis incomplete.\n\nEXPECT needs the text to wait for, and may give a time in milliseconds from 1 "
    "to 600000 after a comma: EXPECT=text or EXPECT=text,ms.\n\nPlease edit the script file and try again."};
inline constexpr MessageText kOnFailValue{
    0,
    "'%s'\n\nis not a correct script command.\n\nONFAIL must be ONFAIL=STOP or ONFAIL=CONTINUE.\n\nPlease "
    "edit the script file and try again."};
// BREAK (an extension of ours) on a connection that cannot send one: the
// line, then the reason ("no serial port is open", the driver's refusal).
inline constexpr MessageText kBreakNotSent{
    0,
    "'%s'\n\ncould not be carried out: %s.\n\nBREAK sends a break on a serial connection only; TCP/IP and USB "
    "connections have none.\n\nPlease edit the script file and try again."};
inline constexpr std::string_view kEchoBreak = "\r\nBreak sent\r\n";
// A command with text that could not reach the device (no connection, a
// session being made again, a serial device that went away): shown once per
// run, since the text itself is fine; the end of the run counts them.
inline constexpr MessageText kCommandNotSent{
    0,
    "%s was not sent: the connection to the device is not up.\n\nCommands that cannot be sent are counted, and "
    "the run says how many when it ends."};
inline constexpr std::string_view kEchoNotSent = "\r\n%s of the run's commands could not be sent\r\n";

// What the runner echoes into the traffic display.
inline constexpr std::string_view kEchoTerminate = "\r\nTerminate Scripting\r\n";
inline constexpr std::string_view kEchoBeginFile = "\r\nBegin %s";
inline constexpr std::string_view kEchoLogFile = "\r\nLog file %s\r\n";
inline constexpr std::string_view kEchoBegin = "\r\nBegin Scripting\r\n";
inline constexpr std::string_view kEchoEnd = "\r\nEnd of Scripting";
inline constexpr std::string_view kEchoEndFile = "\r\nEnd of %s\r\n";
inline constexpr std::string_view kEchoConnectingIp = "\r\nConnecting %s...\r\n";
inline constexpr std::string_view kEchoConnectingCom = "\r\nConnecting %s @%s...\r\n";
inline constexpr std::string_view kEndOfReadFile = "EREAD=%s";

}  // namespace lintrova::script_messages
