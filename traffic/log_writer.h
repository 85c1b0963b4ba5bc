// Where the document's log lines go. The log file object implements it; the
// console front end prints the lines; the tests record them.
//
// The document calls LogWrite while holding its own lock, so that each side's
// lines keep the order of the chunks. An implementation must therefore not
// block on another thread or prompt the user from LogWrite.
#pragma once

#include <string_view>

namespace lintrova {

class LogWriter {
 public:
  virtual ~LogWriter() = default;
  // Writes the text exactly as given; the callers supply the line breaks.
  virtual void LogWrite(std::string_view text) = 0;
};

}  // namespace lintrova
