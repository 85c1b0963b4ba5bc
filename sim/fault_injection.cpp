/*
 * Turns a "~word [argument]" line typed in a session into a Fault, and makes the bytes that flood
 * and garbage faults send. ParseControlCommand looks the word up in a fixed table that says
 * whether a byte count must follow. FillFloodBytes derives each byte from its position alone, so a
 * flood can be written in chunks of any size. GarbageSource keeps a running state, so successive
 * calls continue one reproducible sequence.
 */
#include "sim/fault_injection.h"

#include <array>
#include <charconv>

namespace lintrova::sim {

namespace {

// One control word, the fault it yields, and whether a decimal byte count must follow it.
struct ControlWord {
  std::string_view word;
  FaultKind kind;
  bool takesBytes;
};

constexpr std::array<ControlWord, 7> kControls{{
    {"reset", FaultKind::Reset, false},
    {"close", FaultKind::Close, false},
    {"stall", FaultKind::Stall, false},
    {"refuse", FaultKind::Refuse, false},
    {"accept", FaultKind::Accept, false},
    {"garbage", FaultKind::Garbage, true},
    {"flood", FaultKind::Flood, true},
}};

}  // namespace

// Example: "~garbage 100" splits into word "garbage" and argument "100" and gives Fault{Garbage,
// 100}; "~reset now" and a bare "~flood" both give nullopt, as does any line without the leading
// tilde.
std::optional<Fault> ParseControlCommand(std::string_view line) {
  if (!line.starts_with('~')) return std::nullopt;
  line.remove_prefix(1);
  const auto blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  const std::string_view argument = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  for (const ControlWord& control : kControls) {
    if (word != control.word) continue;
    // A word that takes no count rejects any argument at all, even a lone trailing blank, which
    // leaves an empty word-less argument only when nothing follows.
    if (!control.takesBytes) return argument.empty() ? std::optional(Fault{control.kind}) : std::nullopt;
    std::uint64_t bytes = 0;
    const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), bytes);
    // The number must fill the whole argument, so "12x", "-3" and "+3" are refused, as is an
    // argument that overflows 64 bits.
    if (argument.empty() || error != std::errc() || end != argument.data() + argument.size()) return std::nullopt;
    if (control.kind == FaultKind::Garbage && bytes > kMaxGarbageBytes) return std::nullopt;
    return Fault{control.kind, bytes};
  }
  return std::nullopt;
}

// Each byte depends only on its absolute offset, so chunks line up: offset 254 with count 3 writes
// 254, 255, 0.
void FillFloodBytes(std::uint64_t offset, char* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<char>((offset + i) & 0xFF);
}

// xorshift64*: small, fast and reproducible.
std::string GarbageSource::Next(std::size_t count) {
  // Every output byte advances the state once, so the same starting state always gives the same
  // bytes.
  std::string bytes(count, '\0');
  for (char& b : bytes) {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    b = static_cast<char>((state_ * 0x2545F4914F6CDD1DULL) >> 56);
  }
  return bytes;
}

}  // namespace lintrova::sim
