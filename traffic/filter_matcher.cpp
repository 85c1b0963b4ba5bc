#include "traffic/filter_matcher.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <cstring>

#include "traffic/render.h"

namespace lintrova {
namespace {

std::uint32_t Head(const char* text) {
  std::uint32_t head;
  std::memcpy(&head, text, 4);
  return head;
}

}  // namespace

size_t FilterMatcher::Bucket(std::uint32_t head) { return (head * 2654435761u) >> 22; }

void FilterMatcher::SetPatterns(std::vector<std::string> patterns) {
  patterns_ = std::move(patterns);
  if (patterns_.size() > kMaximumPatterns) patterns_.resize(kMaximumPatterns);
  heads_.assign(patterns_.size(), 0);
  headBuckets_.reset();
  for (size_t f = 0; f < patterns_.size(); ++f) {
    if (patterns_[f].size() < 4) continue;
    heads_[f] = Head(patterns_[f].data());
    headBuckets_.set(Bucket(heads_[f]));
  }
}

// Which filters occur in `text`: long ones from one pass over the text,
// short ones (under four characters) by a plain search each.
std::array<bool, FilterMatcher::kMaximumPatterns> FilterMatcher::Occurring(const std::string& text) const {
  std::array<bool, kMaximumPatterns> found{};
  if (headBuckets_.any() && text.size() >= 4) {
    const char* data = text.data();
    for (size_t i = 0; i + 4 <= text.size(); ++i) {
      const std::uint32_t word = Head(data + i);
      if (!headBuckets_.test(Bucket(word))) continue;
      for (size_t f = 0; f < patterns_.size(); ++f) {
        const std::string& p = patterns_[f];
        if (found[f] || p.size() < 4 || heads_[f] != word || i + p.size() > text.size()) continue;
        if (std::memcmp(data + i + 4, p.data() + 4, p.size() - 4) == 0) found[f] = true;
      }
    }
  }
  for (size_t f = 0; f < patterns_.size(); ++f)
    if (!patterns_[f].empty() && patterns_[f].size() < 4) found[f] = text.find(patterns_[f]) != std::string::npos;
  return found;
}

namespace {

// Removes every occurrence of `pattern`. `joins` (sorted positions where
// text from both sides of an earlier removal meets) is moved to the new text
// and receives the joins of this removal.
bool RemoveEvery(std::string& text, const std::string& pattern, std::vector<size_t>& joins) {
  std::vector<size_t> starts;
  for (size_t at = FindPattern(text, pattern, 0); at != std::string::npos;
       at = FindPattern(text, pattern, at + pattern.size()))
    starts.push_back(at);
  if (starts.empty()) return false;
  const size_t length = pattern.size();
  std::string out;
  out.reserve(text.size());
  std::vector<size_t> newJoins;
  size_t from = 0;
  for (const size_t start : starts) {
    out.append(text, from, start - from);
    newJoins.push_back(out.size());
    from = start + length;
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
  // An old join moves left by the removals before it; one inside a removed
  // occurrence becomes that occurrence's new join.
  std::vector<size_t> moved;
  size_t before = 0;
  for (const size_t join : joins) {
    while (before < starts.size() && starts[before] + length <= join) ++before;
    if (before < starts.size() && starts[before] < join) continue;
    moved.push_back(join - before * length);
  }
  joins.clear();
  std::merge(moved.begin(), moved.end(), newJoins.begin(), newJoins.end(), std::back_inserter(joins));
  joins.erase(std::unique(joins.begin(), joins.end()), joins.end());
  return true;
}

// True when `pattern` occurs across one of the joins: starting before the
// join and ending after it.
bool OccursAcross(const std::string& text, const std::string& pattern, const std::vector<size_t>& joins) {
  const size_t length = pattern.size();
  if (length < 2) return false;  // a single character cannot span a join
  for (const size_t join : joins) {
    const size_t first = join >= length - 1 ? join - (length - 1) : 0;
    for (size_t at = first; at < join && at + length <= text.size(); ++at)
      if (text[at] == pattern[0] && std::memcmp(text.data() + at, pattern.data(), length) == 0) return true;
  }
  return false;
}

}  // namespace

void FilterMatcher::RemoveAll(std::string& text) const {
  if (patterns_.empty()) return;
  const auto found = Occurring(text);
  std::vector<size_t> joins;
  for (size_t f = 0; f < patterns_.size(); ++f) {
    // A removal can join text into an occurrence of a later filter, but only
    // across a place where something was removed.
    if (patterns_[f].empty()) continue;
    if (!found[f] && (joins.empty() || !OccursAcross(text, patterns_[f], joins))) continue;
    RemoveEvery(text, patterns_[f], joins);
  }
}

}  // namespace lintrova
