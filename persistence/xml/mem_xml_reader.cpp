// Reading a document into the tree.
//
// The reader works on the whole input in memory (files are limited to
// kMaxInputBytes) and keeps every byte 0x01-0xFF as it is, so accented
// names written by the writer come back unchanged; NUL bytes are dropped.
// Tags end at the first ">" outside quotes; "?", "!" and "%" tags are
// skipped, and a "<!X" tag inside an element (a DOCTYPE or CDATA opener) is
// kept as text. Nesting deeper than kMaxNestingDepth fails the parse.
#include <optional>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "persistence/xml/mem_xml_element.h"
#include "persistence/xml/mem_xml_exception.h"
#include "platform/regular_file.h"

namespace lintrova::xml {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Decodes the five named entities and decimal references up to 255; any
// other ampersand stays literal. A reference to 0 adds nothing.
std::string DecodeEntities(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    const std::string_view rest = text.substr(i);
    bool decoded = false;
    for (const auto& [entity, byte] : kNamed) {
      if (rest.substr(0, entity.size()) == entity) {
        out += byte;
        i += entity.size();
        decoded = true;
        break;
      }
    }
    if (!decoded && rest.size() > 2 && rest[1] == '#') {
      std::size_t j = 2;
      int value = 0;
      while (j < rest.size() && j < 8 && rest[j] >= '0' && rest[j] <= '9') value = value * 10 + (rest[j++] - '0');
      if (j > 2 && j < rest.size() && rest[j] == ';' && value <= 255) {
        if (value != 0) out += static_cast<char>(value);
        i += j + 1;
        decoded = true;
      }
    }
    if (!decoded) out += text[i++];
  }
  return out;
}

struct ParsedTag {
  bool closing = false;
  bool selfClosing = false;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
};

class TagScanner {
 public:
  explicit TagScanner(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }
  void Advance() { ++pos_; }
  std::string_view Name() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_]) && text_[pos_] != '=' && text_[pos_] != '/') ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // The quoted value after an equals sign; nullopt when malformed.
  std::optional<std::string_view> QuotedValue() {
    if (AtEnd() || (Peek() != '"' && Peek() != '\'')) return std::nullopt;
    const char quote = text_[pos_++];
    const std::size_t close = text_.find(quote, pos_);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view value = text_.substr(pos_, close - pos_);
    pos_ = close + 1;
    return value;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The attributes of one tag, and where each name (in lower case, as names
// compare) stands, so that a repeated name replaces the earlier value in
// constant time: a tag with many thousands of attributes reads in linear time.
class AttributeIndex {
 public:
  void SetOrReplace(std::vector<std::pair<std::string, std::string>>& attributes, std::string_view name,
                    std::string value) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto [at, added] = positions_.try_emplace(std::move(key), attributes.size());
    if (!added) {
      attributes[at->second].second = std::move(value);
      return;
    }
    attributes.emplace_back(std::string(name), std::move(value));
  }

 private:
  std::unordered_map<std::string, std::size_t> positions_;
};

// The attributes inside a tag, up to its end or a self-closing slash.
bool ScanAttributes(TagScanner& scan, ParsedTag& tag) {
  AttributeIndex index;
  while (true) {
    scan.SkipBlanks();
    if (scan.AtEnd()) return true;
    if (scan.Peek() == '/') {
      scan.Advance();
      scan.SkipBlanks();
      tag.selfClosing = true;
      return scan.AtEnd();
    }
    const std::string_view name = scan.Name();
    if (name.empty()) return false;
    scan.SkipBlanks();
    if (scan.AtEnd() || scan.Peek() != '=') return false;
    scan.Advance();
    scan.SkipBlanks();
    const auto value = scan.QuotedValue();
    if (!value) return false;
    if (!scan.AtEnd() && scan.Peek() != '/' && !IsBlank(scan.Peek())) return false;
    index.SetOrReplace(tag.attributes, name, DecodeEntities(*value));
  }
}

std::optional<ParsedTag> ParseTag(std::string_view text) {
  TagScanner scan(text);
  ParsedTag tag;
  scan.SkipBlanks();
  if (!scan.AtEnd() && scan.Peek() == '/') {
    tag.closing = true;
    scan.Advance();
    scan.SkipBlanks();
  }
  tag.name = scan.Name();
  if (tag.name.empty()) return std::nullopt;
  if (tag.closing) {
    scan.SkipBlanks();
    if (!scan.AtEnd()) return std::nullopt;
    return tag;
  }
  if (!ScanAttributes(scan, tag)) return std::nullopt;
  return tag;
}

class DocumentParser {
 public:
  explicit DocumentParser(std::string_view input) : in_(input) {}

  void Document(CMemXMLElement& root) {
    std::string ignored;
    while (true) {
      if (!TextUntilTag(ignored)) Fail("no root element");
      ignored.clear();
      const std::string_view tag = Tag();
      const char kind = Kind(tag);
      if (kind == '?' || kind == '!' || kind == '%') continue;
      const auto parsed = ParseTag(tag);
      if (!parsed || parsed->closing) Fail("malformed tag");
      Open(root, *parsed, 1);
      return;  // anything after the root is not read
    }
  }

 private:
  [[noreturn]] void Fail(const char* reason) { throw CMemXMLException(reason); }

  // Appends the text up to the next "<" and steps over it; false at the end.
  bool TextUntilTag(std::string& content) {
    const std::size_t open = in_.find('<', pos_);
    const std::size_t end = open == std::string_view::npos ? in_.size() : open;
    content.append(in_.substr(pos_, end - pos_));
    pos_ = end;
    if (open == std::string_view::npos) return false;
    ++pos_;
    return true;
  }

  // The tag text up to the next ">" outside quotes.
  std::string_view Tag() {
    const std::size_t start = pos_;
    char quote = 0;
    for (; pos_ < in_.size(); ++pos_) {
      const char c = in_[pos_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return in_.substr(start, pos_++ - start);
      }
    }
    Fail("the file ends inside a tag");
  }

  static char Kind(std::string_view tag) {
    std::size_t i = 0;
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    return i < tag.size() ? tag[i] : '\0';
  }

  static bool IsTextLikeDeclaration(std::string_view tag) {
    std::size_t i = 0;
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    return i + 1 < tag.size() && tag[i] == '!' && tag[i + 1] != '-';
  }

  void Open(CMemXMLElement& element, const ParsedTag& tag, int depth) {
    if (depth > kMaxNestingDepth) Fail("the elements are nested too deeply");
    element.SetName(tag.name);
    for (const auto& [name, value] : tag.attributes)
      element.Attributes().Append(std::make_unique<CMemXMLAttribute>(name, value));
    if (!tag.selfClosing) Content(element, depth);
  }

  void Content(CMemXMLElement& element, int depth) {
    std::string content;
    while (true) {
      if (!TextUntilTag(content)) Fail("the file ends inside an element");
      const std::string_view tag = Tag();
      if (IsTextLikeDeclaration(tag)) {
        content += '<';
        content.append(tag);
        content += '>';
        continue;
      }
      const char kind = Kind(tag);
      if (kind == '?' || kind == '!' || kind == '%') continue;
      const auto parsed = ParseTag(tag);
      if (!parsed) Fail("malformed tag");
      if (parsed->closing) {
        if (!SameName(parsed->name, element.Name())) Fail("a closing tag does not match its element");
        element.SetValue(DecodeEntities(content));
        return;
      }
      CMemXMLElement* child = element.Children().Append(std::make_unique<CMemXMLElement>());
      Open(*child, *parsed, depth + 1);
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
};

// NUL bytes never reach names or values.
std::string WithoutNul(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\0') out += c;
  return out;
}

// The file's bytes with every CR LF pair turned into LF. Only a regular file
// is read: a FIFO or a device is refused at once instead of blocking, and the
// reason names what the path is.
std::optional<std::string> ReadFileText(const std::string& path, std::string& reason) {
  std::string raw;
  if (const auto error = ReadRegularFile(path, kMaxInputBytes, raw)) {
    reason = error->Reason();
    return std::nullopt;
  }
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  return text;
}

}  // namespace

bool CMemXMLElement::ParseBuffer(std::string_view text, std::string* reason) {
  std::string why;
  try {
    Clear();
    if (text.empty()) {
      why = "the file is empty";
    } else if (text.size() > kMaxInputBytes) {
      why = "the file is larger than 16 MB";
    } else {
      const std::string input = WithoutNul(text);
      DocumentParser(input).Document(*this);
      return true;
    }
  } catch (const CMemXMLException& e) {
    why = std::string("it is not a well-formed XML document: ") + e.what();
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "unexpected failure";
  }
  if (reason) *reason = why;
  return false;
}

bool CMemXMLElement::ParseBuffer(const char* text, long long length) {
  if (!text) return false;
  const std::string_view view =
      length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(length));
  return ParseBuffer(view);
}

bool CMemXMLElement::ParseFile(const std::string& path, std::string* reason) {
  std::string why;
  try {
    Clear();
    if (const auto text = ReadFileText(path, why)) return ParseBuffer(*text, reason);
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "unexpected failure";
  }
  if (reason) *reason = why;
  return false;
}

CMemXMLElement* CMemXMLElement::AddNewChild(std::string_view name, std::string_view value, std::string_view parentPath,
                                            bool create, std::string_view attributes) {
  auto child = std::make_unique<CMemXMLElement>(name, value);
  if (!attributes.empty()) {
    TagScanner scan(attributes);
    ParsedTag tag;
    if (!ScanAttributes(scan, tag)) return nullptr;
    for (auto& [attributeName, attributeValue] : tag.attributes)
      child->Attributes().SetString(attributeName, attributeValue);
  }
  return AddChild(std::move(child), parentPath, create);
}

}  // namespace lintrova::xml
