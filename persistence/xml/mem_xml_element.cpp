// The tree: attributes, the owning item lists, path look-up and building.
// Reading is in mem_xml_reader.cpp, writing in mem_xml_writer.cpp.
#include "persistence/xml/mem_xml_element.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "persistence/xml/mem_xml_exception.h"
#include "persistence/xml/mem_xml_streams.h"

namespace lintrova::xml {

namespace {

// The blanks TrimXmlValue removes. Other control characters and non-ASCII spaces stay in a value.
bool IsValueBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Element and attribute names compare without regard to ASCII case, so "Key" and "KEY" find the
// same item.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// atoi's reading of decimal text, clamped instead of overflowing.
int AtoiLike(std::string_view text) {
  // Leading whitespace is skipped and one sign is taken. Reading stops at the first non-digit, so
  // "12ab" gives 12 and "" gives 0.
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping just past INT_MAX + 1 keeps the long long from overflowing while still letting
    // "-2147483648" reach INT_MIN exactly.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  // For example, "99999999999" clamps to INT_MAX and "-99999999999" clamps to INT_MIN.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// One step of a look-up path.
struct PathStep {
  std::string name;
  // The zero-based position among children of this name. A bracketed negative number becomes 0.
  std::size_t index = 0;
  bool isMatch = false;  // "name=value"
  std::string value;
};

// Strips spaces and ']' from both ends, so "Key[2]" yields the name "Key" and the index text "2".
// Tabs are not removed.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == ']')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == ']')) text.remove_suffix(1);
  return text;
}

// Each ':' starts a new step. For example, "List:Key[2]:Id=5" gives List at index 0, Key at index
// 2, then a match step with name Id and value "5". The value keeps its inner blanks.
std::vector<PathStep> SplitPath(std::string_view path) {
  std::vector<PathStep> steps;
  while (true) {
    const auto colon = path.find(':');
    std::string_view piece = TrimBlanks(path.substr(0, colon));
    PathStep step;
    if (const auto eq = piece.find('='); eq != std::string_view::npos) {
      step.isMatch = true;
      step.name = TrimBlanks(piece.substr(0, eq));
      step.value = piece.substr(eq + 1);
    } else if (const auto open = piece.find('['); open != std::string_view::npos) {
      step.name = TrimBlanks(piece.substr(0, open));
      step.index = static_cast<std::size_t>(std::max(0, AtoiLike(piece.substr(open + 1))));
    } else {
      step.name = piece;
    }
    steps.push_back(std::move(step));
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return steps;
}

// Only a name without ':', '[' or '=' is first tried as an attribute of this element.
bool IsPlainName(std::string_view path) { return path.find_first_of(":[=") == std::string_view::npos; }

// True when the element has an attribute or child of that name with exactly
// that value.
bool HasValue(const CMemXMLElement& element, std::string_view name, std::string_view value) {
  for (const auto& attribute : element.Attributes())
    if (SameName(attribute->Name(), name) && attribute->Value() == value) return true;
  for (const auto& child : element.Children())
    if (SameName(child->Name(), name) && child->Value() == value) return true;
  return false;
}

}  // namespace

std::string_view TrimXmlValue(std::string_view text) {
  while (!text.empty() && IsValueBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsValueBlank(text.back())) text.remove_suffix(1);
  return text;
}

CMemXMLAttribute::CMemXMLAttribute(std::string_view name, std::string_view value) : name_(name) { SetValue(value); }

// Every stored value passes through TrimXmlValue, so SetString("A", " x\n") stores "x".
void CMemXMLAttribute::SetValue(std::string_view value) { value_ = TrimXmlValue(value); }

std::size_t CMemXMLAttribute::WriteLength() const {
  // The counter stream counts the bytes Write would produce without storing them, so this length
  // always agrees with Write.
  CMemXMLOutCounter counter;
  Write(counter);
  return counter.Position();
}

// Item lists.

template <class Item>
Item* CMemXMLItemList<Item>::Find(std::string_view name) const {
  // Returns the first item whose name matches, so a later duplicate is never reached by name.
  for (const auto& item : items_)
    if (SameName(item->Name(), name)) return item.get();
  return nullptr;
}

template <class Item>
std::string CMemXMLItemList<Item>::GetString(std::string_view name, std::string_view defaultValue) const {
  const Item* item = Find(name);
  // An item that is present but has an empty value gives "", not the default.
  return std::string(item ? std::string_view(item->Value()) : defaultValue);
}

template <class Item>
int CMemXMLItemList<Item>::GetInt(std::string_view name, int defaultValue) const {
  const Item* item = Find(name);
  // An empty value counts as missing. Non-numeric text such as "abc" still reads as 0.
  if (!item || item->Value().empty()) return defaultValue;
  return AtoiLike(item->Value());
}

template <class Item>
bool CMemXMLItemList<Item>::GetBool(std::string_view name, bool defaultValue) const {
  const Item* item = Find(name);
  if (!item || item->Value().empty()) return defaultValue;
  const char first = item->Value().front();
  // Only the first character decides: "1", "True" and "yes" read as true, while "0", "no" and "2"
  // read as false.
  return first == '1' || first == 'T' || first == 't' || first == 'Y' || first == 'y';
}

template <class Item>
void CMemXMLItemList<Item>::SetString(std::string_view name, std::string_view value) {
  // Changes the first item of that name and never adds a duplicate; an item is appended only when
  // none exists.
  if (Item* item = Find(name)) {
    item->SetValue(value);
    return;
  }
  Append(std::make_unique<Item>(name, value));
}

template <class Item>
void CMemXMLItemList<Item>::SetInt(std::string_view name, int value) {
  SetString(name, std::to_string(value));
}

template <class Item>
Item* CMemXMLItemList<Item>::Append(std::unique_ptr<Item> item) {
  if (!item) throw CMemXMLException("Memory Error");
  // Only element lists record a parent. The attribute list is built with a null owner.
  if constexpr (std::is_same_v<Item, CMemXMLElement>) item->parent_ = owner_;
  items_.push_back(std::move(item));
  return items_.back().get();
}

template <class Item>
std::unique_ptr<Item> CMemXMLItemList<Item>::Remove(const Item* item) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() != item) continue;
    std::unique_ptr<Item> taken = std::move(*it);
    items_.erase(it);
    if constexpr (std::is_same_v<Item, CMemXMLElement>) taken->parent_ = nullptr;
    return taken;
  }
  return nullptr;
}

template <class Item>
void CMemXMLItemList<Item>::SetCompact(bool compact) {
  for (auto& item : items_) item->SetCompact(compact);
}

template <class Item>
void CMemXMLItemList<Item>::Write(CMemXMLOutStream& out) const {
  bool first = true;
  for (const auto& item : items_) {
    // Items with an empty name are skipped without a separator, so the separator only appears
    // between written items.
    if (item->Name().empty()) continue;
    if (!first) out.Put(separator_);
    item->Write(out);
    first = false;
  }
}

// The member templates are defined here, so these two instantiations are what other files link
// against.
template class CMemXMLItemList<CMemXMLAttribute>;
template class CMemXMLItemList<CMemXMLElement>;

// Elements.

CMemXMLElement::CMemXMLElement(std::string_view name, std::string_view value)
    : CMemXMLAttribute(name, value), attributes_(' ', nullptr), children_('\n', this) {}

void CMemXMLElement::Clear() {
  children_.Clear();
  attributes_.Clear();
}

void CMemXMLElement::SetCompact(bool compact) {
  compact_ = compact;
  attributes_.SetCompact(compact);
  children_.SetCompact(compact);
}

// A plain name that matches an attribute returns that attribute at once. Otherwise the steps walk
// down the children. *owner ends as the parent of whatever is returned, which DetachElement relies
// on.
CMemXMLAttribute* CMemXMLElement::Resolve(std::string_view path, bool create, bool createAll, CMemXMLElement** owner) {
  *owner = this;
  if (IsPlainName(path)) {
    const std::string_view name = TrimBlanks(path);
    if (CMemXMLAttribute* attribute = attributes_.Find(name)) return attribute;
  }
  const std::vector<PathStep> steps = SplitPath(path);
  CMemXMLElement* current = this;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PathStep& step = steps[i];
    // A match clause either is the step itself or follows it. In "Key:Id=5" it filters the Key
    // children, so the first Key whose Id is "5" is chosen.
    const PathStep* match =
        step.isMatch ? &step : (i + 1 < steps.size() && steps[i + 1].isMatch ? &steps[i + 1] : nullptr);
    // A match clause standing alone selects among children of any name.
    const bool anyName = step.isMatch;
    // A step that is only a match clause ignores any index and takes the first child that fits.
    std::size_t remaining = anyName ? 0 : step.index;
    CMemXMLElement* found = nullptr;
    for (const auto& child : current->children_) {
      if (!anyName && !SameName(child->Name(), step.name)) continue;
      if (match && !HasValue(*child, match->name, match->value)) continue;
      if (remaining-- == 0) {
        found = child.get();
        break;
      }
    }
    // Creation happens only for steps without a match clause and only directly under this element.
    // A missing element deeper down returns nullptr.
    if (!found && create && !match && current == this) {
      std::size_t have = 0;
      for (const auto& child : children_) have += SameName(child->Name(), step.name) ? 1 : 0;
      // With createAll and one existing Key, "Key[3]" appends three Keys, and the last one (index
      // 3) is returned. Without createAll, a single element is appended whatever the index.
      do {
        found = children_.Append(std::make_unique<CMemXMLElement>(step.name));
      } while (createAll && have++ < step.index);
    }
    if (!found) return nullptr;
    *owner = current;
    current = found;
    // Skips the match step that was already applied to this step.
    if (match && !step.isMatch) ++i;  // the match clause was used with this step
  }
  return current == this ? nullptr : current;
}

CMemXMLAttribute* CMemXMLElement::FindElement(std::string_view path, bool create, bool createAll) {
  CMemXMLElement* owner = nullptr;
  return Resolve(path, create, createAll, &owner);
}

std::unique_ptr<CMemXMLAttribute> CMemXMLElement::DetachElement(std::string_view path) {
  CMemXMLElement* owner = nullptr;
  CMemXMLAttribute* found = Resolve(path, false, false, &owner);
  if (!found) return nullptr;
  // An element is removed from its parent's children. An attribute can only come from the
  // plain-name case, so it is removed from this element's attributes.
  if (found->IsElement()) return owner->children_.Remove(static_cast<CMemXMLElement*>(found));
  return owner->attributes_.Remove(found);
}

CMemXMLElement* CMemXMLElement::FindChild(std::string_view path) {
  CMemXMLAttribute* found = FindElement(path);
  // When this element has an attribute with the same plain name, the attribute is found first and
  // the result is nullptr.
  return found && found->IsElement() ? static_cast<CMemXMLElement*>(found) : nullptr;
}

const CMemXMLElement* CMemXMLElement::FindChild(std::string_view path) const {
  return const_cast<CMemXMLElement*>(this)->FindChild(path);
}

// An empty parentPath adds the child directly here. A path that does not resolve to an element
// adds nothing and returns nullptr.
CMemXMLElement* CMemXMLElement::AddChild(std::unique_ptr<CMemXMLElement> child, std::string_view parentPath,
                                         bool create) {
  if (!child) return nullptr;
  CMemXMLElement* parent = this;
  if (!parentPath.empty()) {
    CMemXMLAttribute* found = FindElement(parentPath, create);
    if (!found || !found->IsElement()) return nullptr;
    parent = static_cast<CMemXMLElement*>(found);
  }
  return parent->children_.Append(std::move(child));
}

void CMemXMLElement::SetAttributeTreeWide(std::string_view name, std::string_view value, bool create) {
  if (CMemXMLAttribute* attribute = attributes_.Find(name)) attribute->SetValue(value);
  else if (create) attributes_.Append(std::make_unique<CMemXMLAttribute>(name, value));
  // Applied to this element and every descendant. With create false, only existing attributes
  // change.
  for (const auto& child : children_) child->SetAttributeTreeWide(name, value, create);
}

void CMemXMLElement::SetAttribute(std::string_view name, double value) {
  char text[64];
  // "%f" always writes six decimals: 2.5 is stored as "2.500000".
  std::snprintf(text, sizeof text, "%f", value);
  attributes_.SetString(name, text);
}

}  // namespace lintrova::xml
