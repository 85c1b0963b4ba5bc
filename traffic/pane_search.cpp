/*
 * Turns what the user typed into the find bar into a byte query, and finds every non-overlapping
 * place it occurs in the pane text with a Boyer–Moore–Horspool searcher, folding ASCII case when
 * asked. The query goes through escape expansion and then the same line-end rule the pane applies,
 * so FindAll compares like with like. NextMatch and PreviousMatch turn the sorted offsets from
 * FindAll into an index, wrapping at either end. MatchCountText turns that index into the label
 * text.
 */
#include "traffic/pane_search.h"

#include <algorithm>
#include <functional>

#include "settings/escapes.h"

namespace lintrova {
namespace {

// Only A–Z are lowered and bytes from 0x80 stay as they are, so FoldHash and FoldEqual agree on
// every byte.
unsigned char FoldCase(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// The pane turns CR, LF and CR LF into one "\n"; the query must too.
std::string PaneLineEnds(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      out += '\n';
      // Skipping the LF after a CR makes "a\r\nb" become "a\nb", while a lone "\r" or "\n" each
      // becomes one "\n".
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

template <typename Searcher>
std::vector<size_t> Collect(std::string_view text, size_t length, const Searcher& searcher) {
  std::vector<size_t> found;
  auto at = text.begin();
  while (true) {
    const auto hit = searcher(at, text.end()).first;
    if (hit == text.end()) break;
    found.push_back(static_cast<size_t>(hit - text.begin()));
    // The next search starts after the end of this hit, so "aa" in "aaaa" gives 0 and 2, not 1;
    // length is never zero here because FindAll returns early on an empty query.
    at = hit + static_cast<std::ptrdiff_t>(length);
  }
  return found;
}

}  // namespace

FindQuery MakeFindQuery(std::string_view typed, bool matchCase) {
  return {PaneLineEnds(ExpandEscapes(typed)), matchCase};
}

std::vector<size_t> FindAll(std::string_view text, const FindQuery& query) {
  // A needle longer than the text cannot match, so the searcher is not built.
  if (query.Empty() || query.bytes.size() > text.size()) return {};
  const std::string_view needle = query.bytes;
  if (query.matchCase)
    return Collect(text, needle.size(), std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
  // The hash must be equal for bytes that FoldEqual calls equal, so it hashes the folded byte.
  struct FoldHash {
    size_t operator()(char c) const { return FoldCase(static_cast<unsigned char>(c)); }
  };
  struct FoldEqual {
    bool operator()(char a, char b) const {
      return FoldCase(static_cast<unsigned char>(a)) == FoldCase(static_cast<unsigned char>(b));
    }
  };
  return Collect(text, needle.size(),
                 std::boyer_moore_horspool_searcher(needle.begin(), needle.end(), FoldHash{}, FoldEqual{}));
}

std::optional<size_t> NextMatch(const std::vector<size_t>& matches, size_t from) {
  if (matches.empty()) return std::nullopt;
  // upper_bound gives the first match strictly after `from`: with matches {5, 20}, from 5 gives
  // index 1, and from 30 reaches the end and wraps to 0.
  const auto it = std::upper_bound(matches.begin(), matches.end(), from);
  return static_cast<size_t>(it == matches.end() ? 0 : it - matches.begin());
}

std::optional<size_t> PreviousMatch(const std::vector<size_t>& matches, size_t from) {
  if (matches.empty()) return std::nullopt;
  // lower_bound gives the first match at or after `from`, so the one before it is strictly
  // earlier: with {5, 20}, from 20 gives 0, and from 5 is at begin and wraps to the last index, 1.
  const auto it = std::lower_bound(matches.begin(), matches.end(), from);
  return static_cast<size_t>(it == matches.begin() ? matches.size() - 1 : (it - matches.begin()) - 1);
}

std::string MatchCountText(const std::vector<size_t>& matches, std::optional<size_t> current, bool emptyQuery) {
  if (emptyQuery) return {};
  if (matches.empty()) return "No match";
  if (!current) return std::to_string(matches.size()) + (matches.size() == 1 ? " match" : " matches");
  // `current` is zero-based and is shown one-based, so index 2 of 12 matches reads "3 of 12".
  return std::to_string(*current + 1) + " of " + std::to_string(matches.size());
}

}  // namespace lintrova
