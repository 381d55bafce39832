// Perfect-hash construction: one displacement search per candidate hash key,
// candidates drawn from a fixed-seed PCG stream so output is reproducible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "zuk/hash.hpp"
#include "zuk/panic.hpp"

namespace zuk {

struct HashState {
  uint64_t key = 0;
  std::vector<std::pair<uint32_t, uint32_t>> disps;  // by bucket number
  std::vector<size_t> slots;                         // entry index per slot
  friend bool operator==(const HashState&, const HashState&) = default;
};

inline constexpr uint64_t kFixedSeed = 1234567890;
inline constexpr uint64_t kMaxAttempts = 10000;  // safety net only

// PCG 128-bit MCG with XSL RR output, seeded through PCG32.
class CandidateStream {
 public:
  explicit CandidateStream(uint64_t seed = kFixedSeed);
  uint64_t next();
  unsigned __int128 state() const { return state_; }

 private:
  unsigned __int128 state_;
};

// The displacement search over precomputed hash words (entry i has hashes[i]).
std::optional<HashState> try_generate_hash_from(std::span<const Hashes> hashes, uint64_t key);

template <ZukHash T>
std::optional<HashState> try_generate_hash(std::span<const T> entries, uint64_t key) {
  std::vector<Hashes> hashes;
  hashes.reserve(entries.size());
  for (const T& e : entries) hashes.push_back(hash(e, key));
  return try_generate_hash_from(hashes, key);
}

namespace detail {

// Entry i's hash under a candidate key, and the search of one table, behind
// function pointers: the candidate loop is then compiled once per kind of
// hash word and table instead of once per family and entry type. One
// indirect call per entry and attempt is nothing beside the hash itself.
template <class Hash>
struct EntryHasher {
  const void* entries;
  Hash (*hash)(const void* entries, size_t i, uint64_t key);
};

// The bits of each candidate that a family keeps, and those it sets: a
// family whose hash rule a bit of the key chooses fixes that bit.
struct KeyBits {
  uint64_t keep = ~uint64_t{0};
  uint64_t set = 0;
};

template <class State, class Hash>
State generate_table_with(size_t n, EntryHasher<Hash> entries,
                          std::optional<State> (*search)(std::span<const Hash>, uint64_t),
                          uint64_t max_attempts, KeyBits bits) {
  if (n > UINT32_MAX) throw Panic{"failed to solve ZUK"};
  CandidateStream candidates;
  std::vector<Hash> hashes(n);
  for (uint64_t attempt = 0; attempt < max_attempts; ++attempt) {
    const uint64_t key = (candidates.next() & bits.keep) | bits.set;
    for (size_t i = 0; i < n; ++i) hashes[i] = entries.hash(entries.entries, i, key);
    if (std::optional<State> state = search(std::span<const Hash>(hashes), key))
      return std::move(*state);
  }
  throw Panic{"failed to solve ZUK"};
}

}  // namespace detail

// The search over candidates, for any table family: F::hash(entry, key) gives
// an entry's hash under one candidate key, F::search(hashes, key) lays out
// one table under it or fails. Each attempt hashes every entry afresh. A
// family with F::key_bits(entries) fixes those bits of every candidate.
//
// Throws Panic{"failed to solve ZUK"} after max_attempts failed candidates
// (in practice only keys that no hash key separates get there), or at once
// when the table would be too large for 32-bit slot numbers.
template <class F, class T>
typename F::State generate_table(std::span<const T> entries, uint64_t max_attempts = kMaxAttempts) {
  const detail::EntryHasher<typename F::Hash> hasher{
      entries.data(), [](const void* all, size_t i, uint64_t key) {
        return F::hash(static_cast<const T*>(all)[i], key);
      }};
  detail::KeyBits bits;
  if constexpr (requires { F::key_bits(entries); }) bits = F::key_bits(entries);
  return detail::generate_table_with<typename F::State>(entries.size(), hasher, &F::search,
                                                        max_attempts, bits);
}

// The zuk_map! family: SipHash-1-3 words and displacement pairs.
struct SipHashFamily {
  using Hash = Hashes;
  using State = HashState;
  template <ZukHash T>
  static Hashes hash(const T& entry, uint64_t key) {
    return zuk::hash(entry, key);
  }
  static std::optional<HashState> search(std::span<const Hashes> hashes, uint64_t key) {
    return try_generate_hash_from(hashes, key);
  }
};

template <ZukHash T>
HashState generate_hash(std::span<const T> entries, uint64_t max_attempts = kMaxAttempts) {
  return generate_table<SipHashFamily>(entries, max_attempts);
}

}  // namespace zuk
