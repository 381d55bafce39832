// Table layout for the fast family: one pilot word per bucket, found by the
// same candidate loop and largest-bucket-first discipline as the SipHash
// family, over the hash and slot rule of zuk/fast_hash.hpp.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zuk/fast_hash.hpp"
#include "zuk/generator.hpp"

namespace zuk {

// An ordered table of at most this many entries keeps them in slot order,
// with the slot of each in source order and the position of each slot's
// entry as u16 arrays; a larger one keeps them in source order, with the
// entry of each slot as u32.
inline constexpr size_t kOrderedNarrowEntries = 65536;

// The slot of each entry, in entry order: the inverse of a layout's `slots`
// (the entry in each slot), which is an ordered table's `order`.
inline std::vector<size_t> slots_by_entry(std::span<const size_t> slots) {
  std::vector<size_t> order(slots.size());
  for (size_t s = 0; s < slots.size(); ++s) {
    if (slots[s] >= slots.size()) throw Panic{"internal error: slot index out of range"};
    order[slots[s]] = s;
  }
  return order;
}

struct FastState {
  uint64_t seed = 0;
  std::vector<uint64_t> pilots;  // by bucket number: fast_pilot(multiplier index, displacement, n)
  std::vector<uint8_t> tags;     // by slot: fast_tag of the hash of the key there
  std::vector<size_t> slots;     // entry index per slot
  friend bool operator==(const FastState&, const FastState&) = default;
};

// A bucket's pilot is fast_pilot(i, d, n) for the first (multiplier index i,
// displacement d) in the order (0, 0), (0, 1), ..., (0, n-1), (1, 0), ...,
// (kFastMultipliers-1, n-1) that puts all of its keys into free, distinct
// slots; the buckets go most keys first, ties by bucket number. These
// kFastMultipliers * n trials are a bucket's whole budget: if none fits, the
// attempt fails and the next candidate seed is tried.
std::optional<FastState> try_generate_fast_from(std::span<const uint64_t> hashes, uint64_t seed);

// The candidate bits of a table that ignores ASCII case, from its keys'
// folded hashes under seed 0 (whose top bit is clear, so the coarse rule):
// equal hashes tell keys that the coarse fold may join, and then every seed
// chooses the exact fold (a rare equal hash of two keys apart costs only
// their lookup speed). Reorders the hashes.
detail::KeyBits folded_key_bits(std::vector<uint64_t>& coarse_hashes);

struct FastFamily {
  using Hash = uint64_t;
  using State = FastState;
  template <FastHash T>
  static uint64_t hash(const T& entry, uint64_t seed) {
    return fast_hash(entry, seed);
  }
  static std::optional<FastState> search(std::span<const uint64_t> hashes, uint64_t seed) {
    return try_generate_fast_from(hashes, seed);
  }
};

// The same tables for keys that ignore ASCII case: hashed folded
// (fast_hash_folded), coarsely unless two keys fold coarsely alike, which no
// seed would separate: then every candidate seed has the bit that chooses the
// exact fold. Only text and byte keys have an ASCII case.
template <class T>
concept FoldedFastHash = requires(const T& v, uint64_t seed) {
  { fast_hash_folded(v, seed) } -> std::same_as<uint64_t>;
};

struct FoldedFastFamily {
  using Hash = uint64_t;
  using State = FastState;
  template <FoldedFastHash T>
  static uint64_t hash(const T& entry, uint64_t seed) {
    return fast_hash_folded(entry, seed);
  }
  static std::optional<FastState> search(std::span<const uint64_t> hashes, uint64_t seed) {
    return try_generate_fast_from(hashes, seed);
  }
  template <FoldedFastHash T>
  static detail::KeyBits key_bits(std::span<const T> entries) {
    std::vector<uint64_t> hashes(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) hashes[i] = fast_hash_folded(entries[i], 0);
    return folded_key_bits(hashes);
  }
};

template <FastHash T>
FastState generate_fast_hash(std::span<const T> entries, uint64_t max_attempts = kMaxAttempts) {
  return generate_table<FastFamily>(entries, max_attempts);
}

}  // namespace zuk
