// The CONNECT lines of a script: "CONNECT:IP=address,port[,password]" and
// "CONNECT:COMn,baud,parity,data bits,stop bits,handshake" (the grammar of
// the command line's /COM switch). Parsing only; the runner and the window
// thread carry the connection out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/line_settings.h"
#include "platform/user_prompt.h"

namespace lintrova {

struct ScriptConnect {
  enum class Kind { Other, TcpIp, Rs232 };
  Kind kind = Kind::Other;
  // TCP/IP.
  std::string address;
  int port = 0;
  std::string password;
  // RS-232.
  std::string comPort;
  LineSettings line;
  // Set when the line cannot be used; the run ends with it.
  std::optional<PromptMessage> error;
};

// Forms other than :IP and :COM give Kind::Other (passed over).
ScriptConnect ParseConnectLine(std::string_view line);

// The echo of a connect: "\r\nConnecting <address>...\r\n" or
// "\r\nConnecting <port> @<line settings>...\r\n".
std::string ConnectingEcho(const ScriptConnect& connect);

}  // namespace lintrova
