// The fast table family: a seeded multiply-fold hash and the bucket, slot and
// tag rules of its tables. The runtime crate computes the same values bit for
// bit (rust/zuk/src/fast_hash.rs); docs/fast-hash.md defines them.
//
// A key's hash depends only on its ZukHash encoding (its bytes and their
// number), so keys that compare equal hash alike whatever their Rust type.
// Integer, char and bool keys are hashed from their value directly; every key
// of up to 16 bytes costs one multiply.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zuk/table_hash.hpp"

namespace zuk {

// The hash and its constants are the C++ runtime's (zuk/table_hash.hpp), so
// that the generator and C++ lookups share one definition; the reasons for
// each step are given here.
using hashing::kFastLengthMix;
using hashing::kFastLoad;
using hashing::kFastMultipliers;
using hashing::kFastSeedMix;

namespace fast_detail {

// The 128-bit product of x and y, its halves folded together.
using hashing::fold_mul;
using hashing::rotl32;

// Two words in one multiply. A product of a word that varies and one that
// does not is linear in the first, and keys that differ in one word only
// (counters at the end of a common prefix, 128-bit integers below 2^64) would
// then form a lattice that defeats the search. So the operands are mixed
// first, invertibly (a Feistel step), and each depends on both words.
using hashing::mix_block;

using hashing::length_mix;

// Up to 8 bytes, as one word v: v enters both operands, so the product is
// quadratic in it and one multiply suffices. Each operand is v xor-ed with a
// mask of the seed: s for the first, s rotated by half a word for the
// second. Were the masks a constant c apart (v ^ s and v ^ s ^ c), the keys
// v and v ^ c would multiply the same two operands, swapped, under every
// seed; this way the partner changes with the seed. (Adding the seed instead
// made the product of keys that differ by little nearly linear in them, and
// small keys then never parted.) The length goes into the second operand:
// two keys agreeing in both operands have equal words, so their lengths
// agree too.
using hashing::hash_word;

// 9 to 16 bytes, as their first and last 8 (overlapping below 16).
using hashing::hash_pair;

}  // namespace fast_detail

// Every key is hashed over its encoding: up to 8 bytes as one little-endian
// word, 9 to 16 as their first and last 8 bytes, longer ones 16 bytes per
// multiply with the running value chained into the next block, the last 16
// bytes (overlapping the previous block) finishing it. Past 8 bytes the
// length is folded in after the multiply, where no choice of bytes can cancel
// it.
inline uint64_t fast_hash_bytes(const void* data, size_t len, uint64_t seed) {
  return hashing::fast_bytes(static_cast<const unsigned char*>(data), len, seed);
}

// Integers, chars and bools from their value: the same hash as of their
// little-endian bytes at their width.
constexpr uint64_t fast_hash(bool v, uint64_t seed) {
  return fast_detail::hash_word(v ? 1 : 0, 1, seed);
}
constexpr uint64_t fast_hash(char32_t v, uint64_t seed) {
  return fast_detail::hash_word(uint32_t{v}, 4, seed);
}
constexpr uint64_t fast_hash(uint8_t v, uint64_t seed) {
  return fast_detail::hash_word(v, 1, seed);
}
constexpr uint64_t fast_hash(uint16_t v, uint64_t seed) {
  return fast_detail::hash_word(v, 2, seed);
}
constexpr uint64_t fast_hash(uint32_t v, uint64_t seed) {
  return fast_detail::hash_word(v, 4, seed);
}
constexpr uint64_t fast_hash(uint64_t v, uint64_t seed) {
  return fast_detail::hash_word(v, 8, seed);
}
constexpr uint64_t fast_hash(unsigned __int128 v, uint64_t seed) {
  return fast_detail::hash_pair(static_cast<uint64_t>(v), static_cast<uint64_t>(v >> 64), 16, seed);
}
constexpr uint64_t fast_hash(int8_t v, uint64_t seed) {
  return fast_hash(static_cast<uint8_t>(v), seed);
}
constexpr uint64_t fast_hash(int16_t v, uint64_t seed) {
  return fast_hash(static_cast<uint16_t>(v), seed);
}
constexpr uint64_t fast_hash(int32_t v, uint64_t seed) {
  return fast_hash(static_cast<uint32_t>(v), seed);
}
constexpr uint64_t fast_hash(int64_t v, uint64_t seed) {
  return fast_hash(static_cast<uint64_t>(v), seed);
}
constexpr uint64_t fast_hash(__int128 v, uint64_t seed) {
  return fast_hash(static_cast<unsigned __int128>(v), seed);
}
inline uint64_t fast_hash(std::string_view v, uint64_t seed) {
  return fast_hash_bytes(v.data(), v.size(), seed);
}
inline uint64_t fast_hash(const std::string& v, uint64_t seed) {
  return fast_hash_bytes(v.data(), v.size(), seed);
}
inline uint64_t fast_hash(std::span<const uint8_t> v, uint64_t seed) {
  return fast_hash_bytes(v.data(), v.size(), seed);
}
inline uint64_t fast_hash(const std::vector<uint8_t>& v, uint64_t seed) {
  return fast_hash_bytes(v.data(), v.size(), seed);
}
// A pointer (a string literal above all) would otherwise convert to bool.
template <class T>
uint64_t fast_hash(const T*, uint64_t) = delete;

template <class T>
concept FastHash = requires(const T& v, uint64_t seed) {
  { fast_hash(v, seed) } -> std::same_as<uint64_t>;
};

// ---- Table rules ------------------------------------------------------------
// A table of n keys has fast_bucket_count(n) pilot words. A key with hash h
// lies in slot fast_slot(h, pilots[fast_bucket(h, buckets)], n), and that
// slot's tag is fast_tag(h). No division: every reduction is a multiply-high.

using hashing::fast_bucket_count;

// The low hash word scaled to [0, buckets): its top bits.
using hashing::fast_bucket;

// h times the odd multiplier that the pilot's low byte selects, plus the
// pilot, scaled to [0, n) by its top bits. The multiply makes every bit of the
// hash count, so keys of one bucket that share the top bits still part under
// some multiplier; the addition turns the whole table under a multiplier like
// a ring, so any slot can be reached.
using hashing::fast_slot;

// The pilot word that moves the keys of a bucket d < n slots on (modulo n)
// from where multiplier_index alone puts them: d / n of the ring, rounded up
// to a multiple of 256, plus the index. A key whose product with n falls
// within 256 * n below a slot boundary (a chance of 256 * n / 2^64) may land
// one slot further; the search checks such keys one by one.
constexpr uint64_t fast_pilot(uint32_t multiplier_index, uint32_t d, uint32_t n) {
  const unsigned __int128 ring = static_cast<unsigned __int128>(d) << 56;
  return static_cast<uint64_t>((ring + n - 1) / n) << 8 | multiplier_index;
}

// The low byte: below the bits that choose the bucket, and reaching the slot
// only through the multiplier's carries.
using hashing::fast_tag;

// ---- ASCII-case-insensitive tables -------------------------------------------
// A table that ignores ASCII case hashes its text and byte keys folded, by
// the rule that the seed's top bit chooses (kExactFoldSeed): clear, the
// coarse fold, which takes every capital to its letter but also joins a few
// other bytes; set, the exact fold, every ASCII capital taken as its
// lower-case letter and every other byte (non-ASCII ones included) as it is.
// The folded hash of a key is the fast hash of its folded bytes, computed on
// the words as they are loaded.

using hashing::kExactFoldSeed;

namespace fast_detail {
using hashing::coarse_fold_word;
using hashing::fold_ascii_word;
}  // namespace fast_detail

inline uint64_t fast_hash_folded_bytes(const void* data, size_t len, uint64_t seed) {
  return hashing::fast_bytes_folded(static_cast<const unsigned char*>(data), len, seed);
}

inline uint64_t fast_hash_folded(std::string_view v, uint64_t seed) {
  return fast_hash_folded_bytes(v.data(), v.size(), seed);
}
inline uint64_t fast_hash_folded(std::span<const uint8_t> v, uint64_t seed) {
  return fast_hash_folded_bytes(v.data(), v.size(), seed);
}

// Whether a and b are equal once folded.
inline bool ascii_folded_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace zuk
