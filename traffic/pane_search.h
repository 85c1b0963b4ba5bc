// Find in a pane: what the user typed into the find bar (plain text, or
// bytes in the %NN notation) and where it occurs in the text a pane keeps.
//
// A pane shows its text one byte per character, with every line end (CR,
// LF, CR LF) as one "\n" (see traffic/pane_output.h). The search runs over
// that text as bytes, so a query written with %NN finds control bytes and
// bytes from 0x80, and a CR, LF or CR LF in the query finds a line end.
// Offsets are byte offsets into the pane text, which are also the pane's
// character positions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lintrova {

struct FindQuery {
  std::string bytes;  // what to look for, line ends already "\n"
  bool matchCase = false;
  bool Empty() const { return bytes.empty(); }
};

// The find bar's text: %NN and the backslash escapes are expanded as in a
// command string ("%41" is "A", "%25" a percent sign, "\r" a line end).
FindQuery MakeFindQuery(std::string_view typed, bool matchCase);

// Every place `query` starts in `text`, in order. Matches do not overlap
// (the next one is looked for after the end of the previous one). Case is
// folded for ASCII letters only: the pane's bytes have no encoding beyond
// that.
std::vector<size_t> FindAll(std::string_view text, const FindQuery& query);

// The index (into `matches`) of the match that Next (or Previous) goes to from a selection that starts at
// `from`: the first match after it, or the last one before it, wrapping at
// the ends. nullopt when there is no match.
std::optional<size_t> NextMatch(const std::vector<size_t>& matches, size_t from);
std::optional<size_t> PreviousMatch(const std::vector<size_t>& matches, size_t from);

// "3 of 12", "No match", or empty for an empty query.
std::string MatchCountText(const std::vector<size_t>& matches, std::optional<size_t> current, bool emptyQuery);

}  // namespace lintrova
