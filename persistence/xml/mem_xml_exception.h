// The one exception type of the XML library. The library throws it from deep
// inside parsing, writing and tree building; the document-level entry points
// (ParseFile, ParseBuffer, SaveFile, SaveBuffer) catch it, and every other
// exception, and answer with false, so callers of those never see one.
#pragma once

#include <stdexcept>
#include <string>

namespace lintrova::xml {

class CMemXMLException : public std::runtime_error {
 public:
  explicit CMemXMLException(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
  std::string Message() const { return what(); }
  int Code() const { return code_; }

 private:
  int code_;
};

}  // namespace lintrova::xml
