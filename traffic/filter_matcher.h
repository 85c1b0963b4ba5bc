// Removes a list of rendered filter strings from a chunk's text, in list
// order. Up to ten filters run on every chunk, on text that is four times
// longer in hexadecimal form, and most chunks contain none of them; so one
// pass over the text first finds which filters occur at all (by the first
// four characters of each filter, looked up in a small bit set), and only
// those, or every filter after a removal changed the text, are removed.
// The result is exactly that of removing each filter in turn.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace lintrova {

class FilterMatcher {
 public:
  static constexpr size_t kMaximumPatterns = 16;

  // The rendered filters in list order (at most kMaximumPatterns; the rest
  // are ignored); empty ones never match.
  void SetPatterns(std::vector<std::string> patterns);
  const std::vector<std::string>& Patterns() const { return patterns_; }
  // Removes every occurrence of each filter, left to right, in list order.
  void RemoveAll(std::string& text) const;

 private:
  static constexpr size_t kBuckets = 1024;
  static size_t Bucket(std::uint32_t head);
  std::array<bool, kMaximumPatterns> Occurring(const std::string& text) const;

  std::vector<std::string> patterns_;
  std::vector<std::uint32_t> heads_;  // the first four characters of each long filter
  std::bitset<kBuckets> headBuckets_;
};

}  // namespace lintrova
