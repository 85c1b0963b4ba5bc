/*
 * Builds text identifiers of 36 upper-case hex characters from the clock's microseconds, a
 * per-process 14-bit counter and a 48-bit random node drawn once. The result is laid out as a
 * time-based UUID, with version digit 1 and the high bit of the fourth group set.
 */
#include "persistence/session_guid.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace lintrova {

namespace {

std::uint64_t ProcessNode() {
  // The static lambda runs once per process; two 32-bit draws are joined and masked to 48 bits,
  // the width of the last group.
  static const std::uint64_t node = [] {
    std::random_device device;
    const std::uint64_t high = device();
    return ((high << 32) | device()) & 0xFFFFFFFFFFFFull;
  }();
  return node;
}

}  // namespace

std::string NewSessionGuid() {
  static std::atomic<std::uint32_t> sequence{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  // The count wraps after 16384 calls; the & 0x3FFF keeps 0x8000 as the fourth group's top bits.
  const std::uint32_t count = sequence.fetch_add(1) & 0x3FFF;
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(ticks >> 28),
                static_cast<unsigned>((ticks >> 12) & 0xFFFF), static_cast<unsigned>(0x1000 | (ticks & 0xFFF)),
                static_cast<unsigned>(0x8000 | count), static_cast<unsigned long long>(ProcessNode()));
  return text;
}

}  // namespace lintrova
