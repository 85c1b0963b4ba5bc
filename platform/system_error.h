// The one error value of file operations: the path, the system's error number
// and what was being done, so that a message names all three ("Cannot write
// /home/x/log.txt: No space left on device"). A refusal that no error number
// describes well (a socket where a file was expected) carries its own reason.
#pragma once

#include <string>

namespace lintrova {

struct SystemError {
  std::string path;
  int error = 0;       // errno; 0 when `detail` says why
  std::string what;    // what was being done, a verb phrase: "write", "replace"
  std::string detail;  // the reason when it is not the system's text of `error`

  // The system's text of `error` ("Permission denied"), or `detail`.
  std::string Reason() const;
  // "Cannot <what> <path>: <reason>".
  std::string Message() const;
};

}  // namespace lintrova
