// The keys of the table MANY: more than the 65,536 entries that an ordered
// table keeps in slot order, so that its ordered table keeps them in input
// order. The i-th key, of value i + 1; i * 40503 runs through every residue
// mod 65,537 (a prime), so no two are equal, and no key is one more than
// another.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kManyKeys = 65537;

constexpr std::uint32_t many_key(std::uint32_t i) {
  return static_cast<std::uint32_t>(std::uint64_t{i} * 40503 % kManyKeys * 3 + 1);
}
