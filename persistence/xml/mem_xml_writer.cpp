// Writing the tree. The bytes are fixed because other programs read them:
// one element per line without indentation, attributes separated by single
// blanks in double quotes, "/>" with no blank before it, no line feed after
// the last closing tag. Compact elements keep start tag, text and closing
// tag on one line. Bytes above 0x7F are written unchanged.
#include <cstring>

#include "persistence/xml/mem_xml_element.h"
#include "persistence/xml/mem_xml_exception.h"
#include "persistence/xml/mem_xml_streams.h"

namespace lintrova::xml {

namespace {

// Written first by WriteDocument when a declaration is asked for; the trailing line feed puts the
// prologue or root on its own line.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>\n";
constexpr std::size_t kFileStage = 1024;

// Escapes all five XML special characters, both quote kinds included, because
// CMemXMLAttribute::Write puts the value inside double quotes. Every other byte is copied as is,
// and an empty value gives an empty string.
std::string EscapeAttribute(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Element text: quotes stay. In compact mode a whole comment "<!-- ... -->"
// is copied unchanged.
std::string EscapeText(std::string_view text, bool compact) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // substr is clamped at the end of the text, so a trailing "<!-" compares unequal and is
    // escaped. Example: "a<!--x-->b" finds close at 6, copies "<!--x-->" whole and sets i to 8, so
    // the loop goes on at index 9, 'b'.
    if (compact && c == '<' && text.substr(i, 4) == "<!--") {
      const std::size_t close = text.find("-->", i + 4);
      // Without a closing "-->" the '<' is escaped like ordinary text.
      if (close != std::string_view::npos) {
        out.append(text.substr(i, close + 3 - i));
        i = close + 2;
        continue;
      }
    }
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c;
    }
  }
  return out;
}

// Every save, length and text method goes through here, so all four produce the same bytes. The
// prologue is written verbatim, unescaped, between the declaration and the root.
void WriteDocument(const CMemXMLElement& root, CMemXMLOutStream& out, bool declaration, std::string_view prologue) {
  if (declaration) out.Write(kDeclaration);
  if (!prologue.empty()) out.Write(prologue);
  root.Write(out);
}

}  // namespace

void CMemXMLOutBuffer::Write(std::string_view bytes) {
  // Compares against the room left rather than adding to fill_. On a throw, fill_ is unchanged and
  // earlier bytes stay in the buffer. Example: capacity 10 and fill 8 means writing 3 bytes
  // throws.
  if (bytes.size() > capacity_ - fill_) throw CMemXMLException("Write buffer overflow");
  std::memcpy(buffer_ + fill_, bytes.data(), bytes.size());
  fill_ += bytes.size();
}

CMemXMLOutFile::CMemXMLOutFile(const std::string& path) : file_(path) {
  // Open failures become exceptions, so SaveFile's catch turns their message into its reason.
  if (const auto error = file_.Open()) throw CMemXMLException(error->Message());
  staged_.reserve(kFileStage);
}

void CMemXMLOutFile::Write(std::string_view bytes) {
  // Staged bytes are flushed first so they reach the file before the large block, which keeps the
  // byte order.
  if (bytes.size() > kFileStage) {
    Flush();
    if (const auto error = file_.Write(bytes)) throw CMemXMLException(error->Message());
    written_ += bytes.size();
    return;
  }
  // Example: with 1000 bytes staged, 30 more would exceed 1024, so the 1000 go out and the 30
  // start a new stage.
  if (staged_.size() + bytes.size() > kFileStage) Flush();
  staged_.append(bytes);
}

void CMemXMLOutFile::Flush() {
  if (staged_.empty()) return;
  if (const auto error = file_.Write(staged_)) throw CMemXMLException(error->Message());
  written_ += staged_.size();
  staged_.clear();
}

// Bytes still staged must reach the file before its Commit, or they would be left out.
void CMemXMLOutFile::Commit() {
  Flush();
  if (const auto error = file_.Commit()) throw CMemXMLException(error->Message());
}

void CMemXMLAttribute::Write(CMemXMLOutStream& out) const {
  // An attribute without a name writes nothing.
  if (name_.empty()) return;
  out.Write(name_);
  out.Write("=\"");
  out.Write(EscapeAttribute(value_));
  out.Put('"');
}

void CMemXMLElement::Write(CMemXMLOutStream& out) const {
  // An element without a name is skipped together with its attributes, text and children.
  if (name_.empty()) return;
  out.Put('<');
  out.Write(name_);
  for (const auto& attribute : attributes_) {
    if (attribute->Name().empty()) continue;
    out.Put(' ');
    attributes_.Write(out);
    break;
  }
  // The text is escaped before the start tag is closed because an empty result chooses between
  // "/>" and a full closing tag.
  const std::string text = EscapeText(value_, compact_);
  if (children_.Empty() && text.empty()) {
    out.Write("/>");
    return;
  }
  out.Put('>');
  // When not compact, children and then text sit between two line feeds; in both modes children
  // are written before the text.
  if (!compact_) out.Put('\n');
  children_.Write(out);
  out.Write(text);
  if (!compact_) out.Put('\n');
  out.Write("</");
  out.Write(name_);
  out.Put('>');
}

bool CMemXMLElement::SaveFile(const std::string& path, bool writeDeclaration, std::string_view prologue,
                              std::string* reason) const {
  try {
    CMemXMLOutFile out(path);
    WriteDocument(*this, out, writeDeclaration, prologue);
    out.Commit();
    return true;
  } catch (const std::exception& e) {
    // The reason is optional; when it is null the caller only gets false.
    if (reason) *reason = e.what();
  } catch (...) {
    if (reason) *reason = path + ": unexpected failure";
  }
  return false;
}

bool CMemXMLElement::SaveBuffer(char* buffer, std::size_t capacity, bool terminate, bool writeDeclaration,
                                std::string_view prologue) const {
  // Any throw, such as an overflow, returns false with the buffer partly written. The terminating
  // NUL also counts against capacity.
  if (!buffer) return false;
  try {
    CMemXMLOutBuffer out(buffer, capacity);
    WriteDocument(*this, out, writeDeclaration, prologue);
    if (terminate) out.Put('\0');
    return true;
  } catch (...) {
    return false;
  }
}

// The length is counted by a counting stream without building the text. The NUL that SaveBuffer
// adds when terminating is not included.
std::size_t CMemXMLElement::GetWriteLength(bool writeDeclaration, std::string_view prologue) const {
  CMemXMLOutCounter counter;
  WriteDocument(*this, counter, writeDeclaration, prologue);
  return counter.Position();
}

std::string CMemXMLElement::ToText(bool writeDeclaration, std::string_view prologue) const {
  CMemXMLOutString out;
  WriteDocument(*this, out, writeDeclaration, prologue);
  return out.Text();
}

}  // namespace lintrova::xml
