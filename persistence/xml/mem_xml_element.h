// The in-memory XML tree that session files, settings exports, shortcut-key
// files and the discovery control's device lists are built on.
//
// It reads and writes a small subset of XML: elements, attributes in single
// or double quotes, character text, the five named entities and decimal
// character references. Declarations, processing instructions and comments
// are skipped on reading; there are no namespaces, no encodings and no
// validation: names and values are 8-bit text and every byte 0x01-0xFF is
// kept as it is. The bytes the writers produce are fixed (one element per
// line, no indentation, see Write) because other programs read these files.
//
// An element is an attribute (its tag name and its text) with an attribute
// list and a child list; lists own their items. The library throws only
// CMemXMLException; the document-level entry points never let one escape.
//
// This folder is its own library, linked by the program and by the
// discovery control; it depends on nothing else of the program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lintrova::xml {

class CMemXMLOutStream;
class CMemXMLElement;

// Nesting deeper than this, or input larger than this, is refused: a hostile
// file must not exhaust the stack or the memory.
inline constexpr int kMaxNestingDepth = 256;
inline constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;

// Removes leading and trailing blanks, tabs, CRs and LFs, as every value
// setter does.
std::string_view TrimXmlValue(std::string_view text);

// One name/value pair; the base of an element.
class CMemXMLAttribute {
 public:
  CMemXMLAttribute() = default;
  CMemXMLAttribute(std::string_view name, std::string_view value);
  virtual ~CMemXMLAttribute() = default;
  CMemXMLAttribute(const CMemXMLAttribute&) = delete;
  CMemXMLAttribute& operator=(const CMemXMLAttribute&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }
  // An attribute's value or an element's text.
  const std::string& Value() const { return value_; }
  // Stores the value without surrounding blanks, tabs, CRs and LFs.
  void SetValue(std::string_view value);

  virtual void SetCompact(bool compact) { compact_ = compact; }
  bool IsCompact() const { return compact_; }
  virtual bool IsSimple() const { return true; }
  virtual bool IsElement() const { return false; }

  // name="value" with the value escaped; nothing for an empty name.
  virtual void Write(CMemXMLOutStream& out) const;
  std::size_t WriteLength() const;

 protected:
  bool compact_ = false;
  std::string name_;
  std::string value_;
};

// An ordered, owning list of attributes (an element's attributes) or of
// elements (an element's children). Look-up by name is case-insensitive; the
// Get accessors read the value of the first item with that name.
template <class Item>
class CMemXMLItemList {
 public:
  CMemXMLItemList(char separator, CMemXMLElement* owner) : separator_(separator), owner_(owner) {}
  CMemXMLItemList(const CMemXMLItemList&) = delete;
  CMemXMLItemList& operator=(const CMemXMLItemList&) = delete;

  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  Item* At(std::size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
  Item* Find(std::string_view name) const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // The value of the first item with that name, or the default.
  std::string GetString(std::string_view name, std::string_view defaultValue) const;
  // Decimal text as atoi reads it; the default for a missing or empty value.
  int GetInt(std::string_view name, int defaultValue) const;
  // True when the value begins with 1, T, t, Y or y; the default for a
  // missing or empty value.
  bool GetBool(std::string_view name, bool defaultValue) const;
  // Sets the first item with that name, or appends a new one.
  void SetString(std::string_view name, std::string_view value);
  void SetInt(std::string_view name, int value);

  Item* Append(std::unique_ptr<Item> item);
  // Hands the item to the caller; null when it is not in the list.
  std::unique_ptr<Item> Remove(const Item* item);
  void Clear() { items_.clear(); }
  void SetCompact(bool compact);

  char Separator() const { return separator_; }
  // Every item, the separator between two written items; items with an empty
  // name are skipped without a separator.
  void Write(CMemXMLOutStream& out) const;

 private:
  std::vector<std::unique_ptr<Item>> items_;
  char separator_;
  CMemXMLElement* owner_;  // set as the parent of appended elements
};

using CMemXMLAttrList = CMemXMLItemList<CMemXMLAttribute>;
using CMemXMLChildList = CMemXMLItemList<CMemXMLElement>;

class CMemXMLElement : public CMemXMLAttribute {
 public:
  explicit CMemXMLElement(std::string_view name = {}, std::string_view value = {});
  ~CMemXMLElement() override = default;

  CMemXMLAttrList& Attributes() { return attributes_; }
  const CMemXMLAttrList& Attributes() const { return attributes_; }
  CMemXMLChildList& Children() { return children_; }
  const CMemXMLChildList& Children() const { return children_; }
  std::size_t GetChildCount() const { return children_.Count(); }
  CMemXMLElement* Parent() const { return parent_; }

  // Deletes children and attributes; the name and text stay.
  void Clear();
  // Compact writing for this element, its attributes and its whole subtree.
  void SetCompact(bool compact) override;
  // No children and no attributes.
  bool IsSimple() const override { return children_.Empty() && attributes_.Empty(); }
  bool IsElement() const override { return true; }

  // Path look-up. A plain name finds an attribute first, then a child;
  // otherwise the path is "step:step:..." where a step is "name" or
  // "name[index]" and the last step may be a match clause "name=value" that
  // selects, among the candidates of the step before it, those having an
  // attribute or child of that name with exactly that value. With `create`,
  // a missing first-level child is appended (with `createAll`, as many as the
  // index needs). Returns an attribute or an element, or null.
  CMemXMLAttribute* FindElement(std::string_view path, bool create = false, bool createAll = false);
  // The same look-up; the item found is taken out of its list and handed over.
  std::unique_ptr<CMemXMLAttribute> DetachElement(std::string_view path);
  // Look-up that must land on an element; null for an attribute or nothing.
  CMemXMLElement* FindChild(std::string_view path);
  const CMemXMLElement* FindChild(std::string_view path) const;

  // Appends the element to the element at `parentPath` (this one when the
  // path is empty); when there is none the element is dropped and null is
  // returned.
  CMemXMLElement* AddChild(std::unique_ptr<CMemXMLElement> child, std::string_view parentPath = {},
                           bool create = false);
  // Creates and adds an element; `attributes` is parsed as the inside of a
  // tag would be ("a=\"1\" b='2'"). Null when the parent is missing or the
  // attribute text is malformed.
  CMemXMLElement* AddNewChild(std::string_view name, std::string_view value, std::string_view parentPath = {},
                              bool create = false, std::string_view attributes = {});
  // Sets (or, with `create`, creates) the attribute on this element and on
  // every element below it.
  void SetAttributeTreeWide(std::string_view name, std::string_view value, bool create);
  // Sets an attribute to a number formatted as "%f".
  void SetAttribute(std::string_view name, double value);

  // Document level: empties the element and reads a document into it. False
  // for a file that cannot be read, is too large, nests too deeply or is not
  // well formed; `reason` (when given) then says which, in words for the user.
  bool ParseFile(const std::string& path, std::string* reason = nullptr);
  bool ParseBuffer(std::string_view text, std::string* reason = nullptr);
  // A negative length reads to the terminating NUL.
  bool ParseBuffer(const char* text, long long length);

  // Writes the optional declaration "<?xml version=\"1.0\"?>\n", the prologue
  // unchanged and the tree. SaveFile writes a temporary file in the same
  // folder and renames it over the path, so the old file survives a failure.
  bool SaveFile(const std::string& path, bool writeDeclaration, std::string_view prologue = {},
                std::string* reason = nullptr) const;
  // The same into a caller's buffer; a NUL follows with `terminate`. False
  // when the buffer is too small.
  bool SaveBuffer(char* buffer, std::size_t capacity, bool terminate, bool writeDeclaration,
                  std::string_view prologue = {}) const;
  // The bytes SaveBuffer writes before its terminator.
  std::size_t GetWriteLength(bool writeDeclaration, std::string_view prologue = {}) const;
  // The document as text, as SaveFile would write it.
  std::string ToText(bool writeDeclaration, std::string_view prologue = {}) const;

  // Writes the element tree (see the file's opening comment).
  void Write(CMemXMLOutStream& out) const override;

 private:
  friend class CMemXMLItemList<CMemXMLElement>;
  CMemXMLAttribute* Resolve(std::string_view path, bool create, bool createAll, CMemXMLElement** owner);

  CMemXMLAttrList attributes_;
  CMemXMLChildList children_;
  CMemXMLElement* parent_ = nullptr;
};

}  // namespace lintrova::xml
