// The hashes of both table families, constexpr: SipHash-1-3 with 128-bit
// output (zuk::map, zuk::set) and the fast multiply-fold hash (zuk::fast_map,
// zuk::fast_set), with their slot rules. The generator computes tables with
// exactly these functions, and the Rust runtime computes the same values bit
// for bit, so nothing here may change. Standard library only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A lookup is a few instructions around the hash: it must be inlined whole.
#if defined(__GNUC__) || defined(__clang__)
#define ZUK_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define ZUK_ALWAYS_INLINE inline
#endif

namespace zuk {

// The compiler's 128-bit integers (g++ and clang have them; the slot rules
// need their multiply). __extension__ keeps -Wpedantic quiet about them.
__extension__ typedef __int128 int128;
__extension__ typedef unsigned __int128 uint128;

}  // namespace zuk

namespace zuk::hashing {

// Bytes are read through any byte-sized type (char, unsigned char,
// std::byte), so that a constant expression can hash a string literal.
template <class B>
constexpr std::uint64_t byte_at(const B* p, std::size_t i) {
  return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
}

// `n` <= 8 bytes at p as a little-endian number.
template <class B>
ZUK_ALWAYS_INLINE constexpr std::uint64_t load_le(const B* p, std::size_t n) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < n; ++i) w |= byte_at(p, i) << (8 * i);
  return w;
}

template <class B>
ZUK_ALWAYS_INLINE constexpr std::uint64_t load64(const B* p) {
  if (std::is_constant_evaluated()) return load_le(p, 8);
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

template <class B>
ZUK_ALWAYS_INLINE constexpr std::uint64_t load32(const B* p) {
  if (std::is_constant_evaluated()) return load_le(p, 4);
  std::uint32_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

// ---- SipHash-1-3, 128-bit output ------------------------------------------

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipOutput {
  std::uint64_t h1, h2;
};

// Streaming, allocation-free: at most seven bytes are pending between writes.
// One write of a whole key, as a lookup makes, leaves the pending-byte paths
// to the optimiser.
class Sip13 {
 public:
  constexpr Sip13(std::uint64_t k0, std::uint64_t k1)
      : v0_(k0 ^ 0x736f6d6570736575ULL),
        // 0xee marks the 128-bit output mode.
        v1_(k1 ^ 0x646f72616e646f6dULL ^ 0xeeULL),
        v2_(k0 ^ 0x6c7967656e657261ULL),
        v3_(k1 ^ 0x7465646279746573ULL) {}

  template <class B>
  ZUK_ALWAYS_INLINE constexpr void write(const B* p, std::size_t len) {
    length_ += len;
    // Top up the pending word first.
    if (ntail_ != 0) {
      while (len != 0 && ntail_ < 8) {
        tail_ |= byte_at(p, 0) << (8 * ntail_++);
        ++p;
        --len;
      }
      if (ntail_ < 8) return;
      compress(tail_);
      tail_ = 0;
      ntail_ = 0;
    }
    for (; len >= 8; len -= 8, p += 8) compress(load64(p));
    tail_ = load_le(p, len);
    ntail_ = static_cast<std::uint32_t>(len);
  }

  ZUK_ALWAYS_INLINE constexpr SipOutput finish128() const {
    Sip13 s = *this;
    s.compress(tail_ | ((length_ & 0xff) << 56));
    s.v2_ ^= 0xee;
    s.round();
    s.round();
    s.round();
    const std::uint64_t h1 = s.v0_ ^ s.v1_ ^ s.v2_ ^ s.v3_;
    s.v1_ ^= 0xdd;
    s.round();
    s.round();
    s.round();
    return SipOutput{h1, s.v0_ ^ s.v1_ ^ s.v2_ ^ s.v3_};
  }

 private:
  constexpr void round() {
    v0_ += v1_;
    v1_ = rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = rotl(v0_, 32);
    v2_ += v3_;
    v3_ = rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = rotl(v2_, 32);
  }
  constexpr void compress(std::uint64_t m) {
    v3_ ^= m;
    round();
    v0_ ^= m;
  }

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;    // pending bytes, little-endian in the low bytes
  std::uint32_t ntail_ = 0;   // number of pending bytes (0..7)
  std::uint64_t length_ = 0;  // total bytes written
};

// The three words of a key's hash under hash key `key` (k0 = 0, k1 = key):
// g = h1 >> 32 picks the bucket, f1 = low half of h1 and f2 = low half of h2
// enter the slot.
struct SipWords {
  std::uint32_t g, f1, f2;
  friend constexpr bool operator==(const SipWords&, const SipWords&) = default;
};

constexpr SipWords sip_words(SipOutput out) {
  return SipWords{static_cast<std::uint32_t>(out.h1 >> 32), static_cast<std::uint32_t>(out.h1),
                  static_cast<std::uint32_t>(out.h2)};
}

template <class B>
ZUK_ALWAYS_INLINE constexpr SipWords sip_bytes(const B* p, std::size_t len, std::uint64_t key) {
  Sip13 h(0, key);
  h.write(p, len);
  return sip_words(h.finish128());
}

// d2 + f1 * d1 + f2, all modulo 2^32; the slot is this modulo the size.
constexpr std::uint32_t displace(std::uint32_t f1, std::uint32_t f2, std::uint32_t d1,
                                 std::uint32_t d2) {
  return d2 + f1 * d1 + f2;
}

// ---- The fast hash --------------------------------------------------------
// docs/fast-hash.md defines it; zuk/fast_hash.hpp in the core explains the
// choices.

// The second operand's seed is seed ^ kFastSeedMix; the length enters as
// length * kFastLengthMix.
inline constexpr std::uint64_t kFastSeedMix = 0x243F6A8885A308D3ULL;
inline constexpr std::uint64_t kFastLengthMix = 0x9E3779B97F4A7C15ULL;
// Keys per bucket, rounded up.
inline constexpr std::uint32_t kFastLoad = 5;
// A pilot word's low byte selects the multiplier; the word is also added in.
inline constexpr std::uint32_t kFastMultipliers = 256;

// The 128-bit product of x and y, its halves folded together.
constexpr std::uint64_t fold_mul(std::uint64_t x, std::uint64_t y) {
  const uint128 p = static_cast<uint128>(x) * y;
  return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
}

constexpr std::uint64_t rotl32(std::uint64_t x) { return (x << 32) | (x >> 32); }

// Two words in one multiply, mixed first by an invertible Feistel step so
// that both operands depend on both words.
constexpr std::uint64_t mix_block(std::uint64_t x, std::uint64_t y) {
  const std::uint64_t u = x + rotl32(y);
  return fold_mul(u, y ^ rotl32(u));
}

constexpr std::uint64_t length_mix(std::uint64_t len) { return len * kFastLengthMix; }

// Up to 8 bytes as one little-endian word v.
constexpr std::uint64_t hash_word(std::uint64_t v, std::uint64_t len, std::uint64_t seed) {
  return fold_mul(v ^ seed, v ^ rotl32(seed) ^ kFastSeedMix ^ length_mix(len));
}

// 9 to 16 bytes, as their first and last 8 (overlapping below 16).
constexpr std::uint64_t hash_pair(std::uint64_t a, std::uint64_t b, std::uint64_t len,
                                  std::uint64_t seed) {
  return mix_block(a ^ seed, b ^ seed ^ kFastSeedMix) ^ length_mix(len);
}

// Up to 8 bytes at p as one little-endian word (0 when empty), from at most
// two loads: overlapping ones from 4 bytes, the first, middle and last byte
// below (which are all of them).
template <class B>
ZUK_ALWAYS_INLINE constexpr std::uint64_t short_word(const B* p, std::size_t len) {
  if (len >= 4) return load32(p) | (load32(p + len - 4) << (8 * (len - 4)));
  if (len == 0) return 0;
  return byte_at(p, 0) | (byte_at(p, len / 2) << (8 * (len / 2))) |
         (byte_at(p, len - 1) << (8 * (len - 1)));
}

// A key's encoding: up to 8 bytes as one word, 9 to 16 as their first and
// last 8, longer ones 16 bytes per multiply chained, the last 16 finishing.
// (Computing both short forms and keeping one, with no branch on the
// length, measured slower, even on keys of mixed lengths.)
template <class B>
ZUK_ALWAYS_INLINE constexpr std::uint64_t fast_bytes(const B* p, std::size_t len,
                                                     std::uint64_t seed) {
  if (len > 16) {
    std::uint64_t acc = seed ^ kFastSeedMix;
    for (std::size_t i = 0; len - i > 16; i += 16)
      acc = mix_block(load64(p + i) ^ seed, load64(p + i + 8) ^ acc);
    return mix_block(load64(p + len - 16) ^ seed, load64(p + len - 8) ^ acc) ^ length_mix(len);
  }
  if (len > 8) return hash_pair(load64(p), load64(p + len - 8), len, seed);
  std::uint64_t v = 0;
  if (len >= 4) {
    v = load32(p) | (load32(p + len - 4) << (8 * (len - 4)));
  } else if (len > 0) {
    v = byte_at(p, 0) | (byte_at(p, len / 2) << (8 * (len / 2))) |
        (byte_at(p, len - 1) << (8 * (len - 1)));
  }
  return hash_word(v, len, seed);
}

// Tables that ignore ASCII case hash their keys folded, by one of two rules
// that the seed's top bit tells apart (kExactFoldSeed):
// - clear, as for nearly every table: coarsely folded, bit 5 set in every
//   byte that has bit 6 set (coarse_fold_word). That takes each capital to
//   its letter in three instructions a word, but also joins '@' with '`',
//   '[' to '_' with '{' to DEL, and the bytes 0xC0-0xDF with 0xE0-0xFF.
// - set: exactly folded, every ASCII capital taken as its lower-case letter
//   and every other byte as it is (fold_ascii_word). The generator sets the
//   bit only for keys that the coarse fold joins although they differ once
//   exactly folded, since no seed separates those under it.
// Either way the hash is the fast hash of the folded bytes, computed on the
// words as they are loaded; a match is then confirmed by the exact fold.
inline constexpr std::uint64_t kExactFoldSeed = std::uint64_t{1} << 63;

constexpr std::uint64_t coarse_fold_word(std::uint64_t w) {
  return w | ((w >> 1) & 0x2020202020202020ULL);
}

// The bytes of w with 'A'..'Z' turned into 'a'..'z'. Bit 7 of each byte's
// low seven bits plus a bias says whether it is at least 'A', another bias
// whether it is above 'Z'; no sum carries into the next byte, and bytes with
// their top bit set are left alone.
constexpr std::uint64_t fold_ascii_word(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t low7 = w & (0x7F * kOnes);
  const std::uint64_t at_least_a = low7 + (0x80 - 'A') * kOnes;
  const std::uint64_t above_z = low7 + (0x80 - 'Z' - 1) * kOnes;
  const std::uint64_t upper = at_least_a & ~above_z & ~w & (0x80 * kOnes);
  return w | (upper >> 2);
}

// fast_bytes of the bytes with each word passed through fold.
template <class B, class Fold>
ZUK_ALWAYS_INLINE constexpr std::uint64_t fast_bytes_with(const B* p, std::size_t len,
                                                          std::uint64_t seed, Fold fold) {
  auto word = [p, fold](std::size_t i) { return fold(load64(p + i)); };
  if (len > 16) {
    std::uint64_t acc = seed ^ kFastSeedMix;
    for (std::size_t i = 0; len - i > 16; i += 16)
      acc = mix_block(word(i) ^ seed, word(i + 8) ^ acc);
    return mix_block(word(len - 16) ^ seed, word(len - 8) ^ acc) ^ length_mix(len);
  }
  if (len > 8) return hash_pair(word(0), word(len - 8), len, seed);
  return hash_word(fold(short_word(p, len)), len, seed);
}

template <class B>
ZUK_ALWAYS_INLINE constexpr std::uint64_t fast_bytes_folded(const B* p, std::size_t len,
                                                            std::uint64_t seed) {
  if (seed & kExactFoldSeed)
    return fast_bytes_with(p, len, seed, [](std::uint64_t w) { return fold_ascii_word(w); });
  return fast_bytes_with(p, len, seed, [](std::uint64_t w) { return coarse_fold_word(w); });
}

// A table of n keys has fast_bucket_count(n) pilot words. A key with hash h
// lies in slot fast_slot(h, pilots[fast_bucket(h, buckets)], n), whose tag
// is fast_tag(h).
constexpr std::uint32_t fast_bucket_count(std::size_t n) {
  return static_cast<std::uint32_t>((n + kFastLoad - 1) / kFastLoad);
}

constexpr std::uint32_t fast_bucket(std::uint64_t h, std::uint32_t buckets) {
  return static_cast<std::uint32_t>((std::uint64_t{static_cast<std::uint32_t>(h)} * buckets) >> 32);
}

constexpr std::uint32_t fast_slot(std::uint64_t h, std::uint64_t pilot, std::uint32_t n) {
  const std::uint64_t x = h * (2 * (pilot % kFastMultipliers) + 1) + pilot;
  return static_cast<std::uint32_t>((static_cast<uint128>(x) * n) >> 64);
}

constexpr std::uint8_t fast_tag(std::uint64_t h) { return static_cast<std::uint8_t>(h); }

}  // namespace zuk::hashing
