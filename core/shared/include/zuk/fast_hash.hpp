// The fast table family: a seeded multiply-fold hash and the bucket, slot and
// tag rules of its tables. The runtime crate computes the same values bit for
// bit (rust/zuk/src/fast_hash.rs); docs/fast-hash.md defines them.
//
// A key's hash depends only on its ZukHash encoding (its bytes and their
// number), so keys that compare equal hash alike whatever their Rust type.
// Integer, char and bool keys are hashed from their value directly; every key
// of up to 16 bytes costs one multiply.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuk {

// The second operand's seed is seed ^ kFastSeedMix; the length enters as
// length * kFastLengthMix.
inline constexpr uint64_t kFastSeedMix = 0x243F6A8885A308D3ULL;
inline constexpr uint64_t kFastLengthMix = 0x9E3779B97F4A7C15ULL;

// Keys per bucket, rounded up: a pilot word per bucket costs 8 / 5 bytes a key.
inline constexpr uint32_t kFastLoad = 5;
// A pilot word's low byte selects the multiplier; the word is also added in.
inline constexpr uint32_t kFastMultipliers = 256;

namespace fast_detail {

// The 128-bit product of x and y, its halves folded together.
constexpr uint64_t fold_mul(uint64_t x, uint64_t y) {
  const unsigned __int128 p = static_cast<unsigned __int128>(x) * y;
  return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}

constexpr uint64_t rotl32(uint64_t x) { return (x << 32) | (x >> 32); }

// Two words in one multiply. A product of a word that varies and one that
// does not is linear in the first, and keys that differ in one word only
// (counters at the end of a common prefix, 128-bit integers below 2^64) would
// then form a lattice that defeats the search. So the operands are mixed
// first, invertibly (a Feistel step), and each depends on both words.
constexpr uint64_t mix_block(uint64_t x, uint64_t y) {
  const uint64_t u = x + rotl32(y);
  return fold_mul(u, y ^ rotl32(u));
}

inline uint64_t load64(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

inline uint64_t load32(const unsigned char* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

constexpr uint64_t length_mix(uint64_t len) { return len * kFastLengthMix; }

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
constexpr uint64_t hash_word(uint64_t v, uint64_t len, uint64_t seed) {
  return fold_mul(v ^ seed, v ^ rotl32(seed) ^ kFastSeedMix ^ length_mix(len));
}

// 9 to 16 bytes, as their first and last 8 (overlapping below 16).
constexpr uint64_t hash_pair(uint64_t a, uint64_t b, uint64_t len, uint64_t seed) {
  return mix_block(a ^ seed, b ^ seed ^ kFastSeedMix) ^ length_mix(len);
}

}  // namespace fast_detail

// Every key is hashed over its encoding: up to 8 bytes as one little-endian
// word, 9 to 16 as their first and last 8 bytes, longer ones 16 bytes per
// multiply with the running value chained into the next block, the last 16
// bytes (overlapping the previous block) finishing it. Past 8 bytes the
// length is folded in after the multiply, where no choice of bytes can cancel
// it.
inline uint64_t fast_hash_bytes(const void* data, size_t len, uint64_t seed) {
  using namespace fast_detail;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (len > 16) {
    uint64_t acc = seed ^ kFastSeedMix;
    for (size_t i = 0; len - i > 16; i += 16)
      acc = mix_block(load64(p + i) ^ seed, load64(p + i + 8) ^ acc);
    return mix_block(load64(p + len - 16) ^ seed, load64(p + len - 8) ^ acc) ^ length_mix(len);
  }
  if (len > 8) return hash_pair(load64(p), load64(p + len - 8), len, seed);
  uint64_t v = 0;
  if (len >= 4) {
    v = load32(p) | (load32(p + len - 4) << (8 * (len - 4)));
  } else if (len > 0) {
    v = uint64_t{p[0]} | (uint64_t{p[len / 2]} << (8 * (len / 2))) |
        (uint64_t{p[len - 1]} << (8 * (len - 1)));
  }
  return hash_word(v, len, seed);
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

constexpr uint32_t fast_bucket_count(size_t n) {
  return static_cast<uint32_t>((n + kFastLoad - 1) / kFastLoad);
}

// The low hash word scaled to [0, buckets): its top bits.
constexpr uint32_t fast_bucket(uint64_t h, uint32_t buckets) {
  return static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(h)} * buckets) >> 32);
}

// h times the odd multiplier that the pilot's low byte selects, plus the
// pilot, scaled to [0, n) by its top bits. The multiply makes every bit of the
// hash count, so keys of one bucket that share the top bits still part under
// some multiplier; the addition turns the whole table under a multiplier like
// a ring, so any slot can be reached.
constexpr uint32_t fast_slot(uint64_t h, uint64_t pilot, uint32_t n) {
  const uint64_t x = h * (2 * (pilot % kFastMultipliers) + 1) + pilot;
  return static_cast<uint32_t>((static_cast<unsigned __int128>(x) * n) >> 64);
}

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
constexpr uint8_t fast_tag(uint64_t h) { return static_cast<uint8_t>(h); }

// ---- ASCII-case-insensitive tables -------------------------------------------
// A table that ignores ASCII case hashes its text and byte keys folded: every
// ASCII capital taken as its lower-case letter, every other byte (non-ASCII
// ones included) as it is. The folded hash of a key is the fast hash of its
// lower-cased bytes, computed on the words as they are loaded.

namespace fast_detail {

// The bytes of w with 'A'..'Z' turned into 'a'..'z'. Bit 7 of each byte's
// low seven bits plus a bias says whether it is at least 'A', another bias
// whether it is above 'Z'; no sum carries into the next byte, and bytes with
// their top bit set are left alone.
constexpr uint64_t fold_ascii_word(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  const uint64_t low7 = w & (0x7F * kOnes);
  const uint64_t at_least_a = low7 + (0x80 - 'A') * kOnes;
  const uint64_t above_z = low7 + (0x80 - 'Z' - 1) * kOnes;
  const uint64_t upper = at_least_a & ~above_z & ~w & (0x80 * kOnes);
  return w | (upper >> 2);
}

}  // namespace fast_detail

inline uint64_t fast_hash_folded_bytes(const void* data, size_t len, uint64_t seed) {
  using namespace fast_detail;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  auto word = [p](size_t i) { return fold_ascii_word(load64(p + i)); };
  if (len > 16) {
    uint64_t acc = seed ^ kFastSeedMix;
    for (size_t i = 0; len - i > 16; i += 16) acc = mix_block(word(i) ^ seed, word(i + 8) ^ acc);
    return mix_block(word(len - 16) ^ seed, word(len - 8) ^ acc) ^ length_mix(len);
  }
  if (len > 8) return hash_pair(word(0), word(len - 8), len, seed);
  uint64_t v = 0;
  if (len >= 4) {
    v = load32(p) | (load32(p + len - 4) << (8 * (len - 4)));
  } else if (len > 0) {
    v = uint64_t{p[0]} | (uint64_t{p[len / 2]} << (8 * (len / 2))) |
        (uint64_t{p[len - 1]} << (8 * (len - 1)));
  }
  return hash_word(fold_ascii_word(v), len, seed);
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
