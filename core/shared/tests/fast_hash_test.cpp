#include "zuk/fast_hash.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zuk {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kSeeds[] = {0, 3213172566270843353ULL, 0xFFFFFFFFFFFFFFFFULL};

uint64_t bytes_hash(const Bytes& b, uint64_t seed) {
  return fast_hash_bytes(b.data(), b.size(), seed);
}

template <class U>
Bytes le(U v) {
  Bytes out(sizeof(U));
  for (uint8_t& b : out) {
    b = static_cast<uint8_t>(v);
    if constexpr (sizeof(U) > 1) v >>= 8;
  }
  return out;
}

// The definition read byte by byte, without the overlapping loads.
uint64_t definition(const Bytes& k, uint64_t seed) {
  using fast_detail::fold_mul;
  using fast_detail::mix_block;
  auto word = [&](size_t from, size_t count) {
    uint64_t w = 0;
    for (size_t i = 0; i < count; ++i) w |= uint64_t{k[from + i]} << (8 * i);
    return w;
  };
  const uint64_t len = k.size(), s1 = seed ^ kFastSeedMix, lm = len * kFastLengthMix;
  if (len <= 8) {
    const uint64_t v = word(0, len), s2 = ((seed << 32) | (seed >> 32)) ^ kFastSeedMix;
    return fold_mul(v ^ seed, v ^ s2 ^ lm);
  }
  if (len <= 16) return mix_block(word(0, 8) ^ seed, word(len - 8, 8) ^ s1) ^ lm;
  uint64_t acc = s1;
  size_t i = 0;
  for (; len - i > 16; i += 16) acc = mix_block(word(i, 8) ^ seed, word(i + 8, 8) ^ acc);
  return mix_block(word(len - 16, 8) ^ seed, word(len - 8, 8) ^ acc) ^ lm;
}

TEST(FastHash, BytesFollowTheDefinitionAtEveryLength) {
  std::mt19937_64 rng(11);
  for (size_t len = 0; len <= 70; ++len) {
    Bytes k(len);
    for (uint8_t& b : k) b = static_cast<uint8_t>(rng());
    for (uint64_t seed : kSeeds) ASSERT_EQ(bytes_hash(k, seed), definition(k, seed)) << len;
  }
}

// Keys are hashed over their encodings, so every kind hashes like its bytes,
// and a query of another type with equal bytes finds the key.
TEST(FastHash, EveryKindHashesLikeItsEncoding) {
  for (uint64_t s : kSeeds) {
    EXPECT_EQ(fast_hash(uint8_t{200}, s), bytes_hash(le(uint8_t{200}), s));
    EXPECT_EQ(fast_hash(int8_t{-1}, s), bytes_hash({0xff}, s));
    EXPECT_EQ(fast_hash(uint16_t{0x1234}, s), bytes_hash({0x34, 0x12}, s));
    EXPECT_EQ(fast_hash(int16_t{-2}, s), bytes_hash(le(uint16_t{0xfffe}), s));
    EXPECT_EQ(fast_hash(uint32_t{0x01020304}, s), bytes_hash({4, 3, 2, 1}, s));
    EXPECT_EQ(fast_hash(int32_t{-1}, s), fast_hash(uint32_t{0xffffffff}, s));
    EXPECT_EQ(fast_hash(uint64_t{0x0102030405060708}, s), bytes_hash({8, 7, 6, 5, 4, 3, 2, 1}, s));
    EXPECT_EQ(fast_hash(INT64_MIN, s), bytes_hash(le(uint64_t{1} << 63), s));
    const unsigned __int128 wide = (static_cast<unsigned __int128>(0xab) << 120) | 0x0102;
    EXPECT_EQ(fast_hash(wide, s), bytes_hash(le(wide), s));
    EXPECT_EQ(fast_hash(static_cast<__int128>(-2), s),
              bytes_hash(le(static_cast<unsigned __int128>(-2)), s));
    EXPECT_EQ(fast_hash(true, s), bytes_hash({1}, s));
    EXPECT_EQ(fast_hash(false, s), bytes_hash({0}, s));
    EXPECT_EQ(fast_hash(U'\U0001F600', s), bytes_hash({0x00, 0xf6, 0x01, 0x00}, s));
    // The four byte-string forms.
    const std::string text = "h\xc3\xa9llo, wide world";
    const Bytes raw(text.begin(), text.end());
    EXPECT_EQ(fast_hash(std::string_view(text), s), bytes_hash(raw, s));
    EXPECT_EQ(fast_hash(text, s), bytes_hash(raw, s));
    EXPECT_EQ(fast_hash(std::span<const uint8_t>(raw), s), bytes_hash(raw, s));
    EXPECT_EQ(fast_hash(raw, s), bytes_hash(raw, s));
    // Same bytes, other type: one hash. Other bytes: another.
    EXPECT_EQ(fast_hash(std::string_view("a"), s), fast_hash(uint8_t{97}, s));
    EXPECT_EQ(fast_hash(U'a', s), fast_hash(uint32_t{97}, s));
    EXPECT_NE(fast_hash(U'a', s), fast_hash(std::string_view("a"), s));
    EXPECT_NE(fast_hash(uint32_t{2}, s), fast_hash(uint64_t{2}, s));
  }
  static_assert(fast_hash(uint64_t{7}, 1) == fast_detail::hash_word(7, 8, 1));
}

// Any two distinct keys of one kind must differ under some seed; a fold
// before the seed is mixed in, or a length that bytes can cancel, would make
// whole families of neighbours collide under every seed. Neighbours: one bit
// flipped anywhere, one zero byte more, and wide integers whose halves
// differ alike. (Under one seed, a product with a zero operand can still
// merge a few keys: "" and "\0" under seed 0.)
TEST(FastHash, NeighboursAreSeparable) {
  auto separable = [](auto&& hash_of, const auto& a, const auto& b) {
    for (uint64_t s : kSeeds)
      if (hash_of(a, s) != hash_of(b, s)) return true;
    return false;
  };
  std::mt19937_64 rng(5);
  for (size_t len = 0; len <= 40; ++len) {
    for (bool zeros : {false, true}) {
      Bytes k(len);
      if (!zeros)
        for (uint8_t& b : k) b = static_cast<uint8_t>(rng());
      for (size_t bit = 0; bit < 8 * len; ++bit) {
        Bytes flipped = k;
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        ASSERT_TRUE(separable(bytes_hash, k, flipped)) << len << " " << bit;
      }
      Bytes longer = k;
      longer.push_back(0);
      ASSERT_TRUE(separable(bytes_hash, k, longer)) << len;
    }
  }
  auto wide = [](uint64_t l, uint64_t h) { return (static_cast<unsigned __int128>(h) << 64) | l; };
  auto wide_hash = [](unsigned __int128 v, uint64_t s) { return fast_hash(v, s); };
  for (uint64_t delta : {uint64_t{1}, uint64_t{1} << 63, uint64_t{0x0123456789abcdef}}) {
    const uint64_t lo = rng(), hi = rng();
    EXPECT_TRUE(separable(wide_hash, wide(lo, hi), wide(lo ^ delta, hi ^ delta)));
    EXPECT_TRUE(separable(wide_hash, wide(lo, hi), wide(hi, lo)));
    EXPECT_TRUE(separable(wide_hash, wide(lo, hi), wide(lo + delta, hi - delta)));
  }
}

// Words of one length whose difference is one or two bits, or the constant
// that made v and v ^ c meet under every seed while the operands were v ^ seed
// and v ^ seed ^ c (the same two operands, swapped), must part under some
// seed.
TEST(FastHash, WordsOfOneLengthPart) {
  std::mt19937_64 rng(9);
  for (uint64_t len = 1; len <= 8; ++len) {
    const uint64_t mask = len == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * len)) - 1;
    std::vector<uint64_t> diffs{(kFastSeedMix ^ fast_detail::length_mix(len)) & mask};
    for (uint64_t i = 0; i < 8 * len; ++i)
      for (uint64_t j = i; j < 8 * len; ++j)
        diffs.push_back((uint64_t{1} << i) | (uint64_t{1} << j));
    for (uint64_t d : diffs) {
      for (uint64_t v : {uint64_t{0}, uint64_t{1}, rng() & mask}) {
        bool parted = false;
        for (uint64_t s : kSeeds)
          parted |= fast_detail::hash_word(v, len, s) != fast_detail::hash_word(v ^ d, len, s);
        ASSERT_TRUE(parted) << len << " " << v << " " << d;
      }
    }
  }
}

// The search relies on this: under a fixed multiplier, the pilot for
// displacement d moves a key d slots on around the table, unless the key's
// product with n lies within 256 * n below a slot boundary; such a key lands
// at most one slot further.
TEST(FastRules, DisplacementTurnsTheTable) {
  std::mt19937_64 rng(3);
  std::vector<uint32_t> sizes;
  for (uint32_t n = 1; n <= 40; ++n) sizes.push_back(n);
  for (uint32_t n : {1000u, 65537u, 4000000000u, 4294967294u}) sizes.push_back(n);
  for (uint32_t n : sizes) {
    for (int round = 0; round < 20; ++round) {
      uint64_t h = rng();
      const uint32_t index = static_cast<uint32_t>(rng() % kFastMultipliers);
      const uint64_t x = h * (2 * uint64_t{index} + 1) + index;
      const bool boundary =
          static_cast<uint64_t>(static_cast<unsigned __int128>(x) * n) >= 0 - 256 * uint64_t{n};
      const uint32_t base = fast_slot(h, fast_pilot(index, 0, n), n);
      ASSERT_LT(base, n);
      for (int k = 0; k < 40; ++k) {
        const uint32_t d =
            n <= 40 ? static_cast<uint32_t>(k % n) : static_cast<uint32_t>(rng() % n);
        const uint32_t slot = fast_slot(h, fast_pilot(index, d, n), n);
        const uint32_t expected = static_cast<uint32_t>((uint64_t{base} + d) % n);
        if (boundary)
          ASSERT_TRUE(slot == expected || slot == (uint64_t{expected} + 1) % n) << n;
        else
          ASSERT_EQ(slot, expected) << n << " " << h << " " << index << " " << d;
      }
      ASSERT_EQ(fast_pilot(index, 0, n), index);
    }
  }
  // A key just below the boundary of slot 1 of 1000: displaced by d it may
  // land in d + 1, never beyond.
  const uint32_t n = 1000;
  const uint64_t edge = static_cast<uint64_t>(((static_cast<unsigned __int128>(1) << 64) - 1) / n);
  EXPECT_EQ(fast_slot(edge, 0, n), 0u);
  size_t further = 0;
  for (uint32_t d = 0; d < n; ++d) {
    const uint32_t slot = fast_slot(edge, fast_pilot(0, d, n), n);
    ASSERT_TRUE(slot == d || slot == (d + 1) % n);
    further += slot != d;
  }
  EXPECT_GT(further, 0u);
}

TEST(FastRules, RangesAndTag) {
  EXPECT_EQ(fast_bucket_count(0), 0u);
  EXPECT_EQ(fast_bucket_count(1), 1u);
  EXPECT_EQ(fast_bucket_count(5), 1u);
  EXPECT_EQ(fast_bucket_count(6), 2u);
  for (uint64_t h : {uint64_t{0}, ~uint64_t{0}, uint64_t{0xffffffff}, uint64_t{1} << 63}) {
    for (uint32_t buckets : {1u, 2u, 7u, 0xffffffffu}) EXPECT_LT(fast_bucket(h, buckets), buckets);
    for (uint32_t n : {1u, 2u, 1000u, 0xfffffffeu}) {
      for (uint64_t pilot : {uint64_t{0}, uint64_t{255}, ~uint64_t{0}, fast_pilot(255, n - 1, n)})
        EXPECT_LT(fast_slot(h, pilot, n), n);
    }
  }
  // The bucket reads the low word's top bits, the slot the whole hash under
  // the multiplier, the tag the low byte.
  EXPECT_EQ(fast_bucket(0x00000000'80000000ULL, 10), 5u);
  EXPECT_EQ(fast_bucket(0xffffffff'7fffffffULL, 10), 4u);
  EXPECT_EQ(fast_slot(uint64_t{1} << 63, 0, 10), 5u);
  EXPECT_EQ(fast_slot(uint64_t{1} << 63, 1, 10), 5u);  // 3h + 1, h = 2^63
  EXPECT_EQ(fast_slot(uint64_t{1} << 62, 1, 10), 7u);  // 3 * 2^62
  EXPECT_EQ(fast_tag(0x1234), 0x34);
}

TEST(FoldedFastHash, FoldsExactlyTheAsciiLetters) {
  // Every byte value at every position of a word: letters lower-cased,
  // every other byte (0x80 and up, and the neighbours of the letters) kept.
  for (int b = 0; b < 256; ++b) {
    const auto lower = static_cast<uint64_t>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    for (int at = 0; at < 8; ++at) {
      const uint64_t others = 0x5A41617A40605B7BULL & ~(uint64_t{0xFF} << (8 * at));
      const uint64_t folded_others = fast_detail::fold_ascii_word(others);
      const uint64_t w = others | (uint64_t(b) << (8 * at));
      ASSERT_EQ(fast_detail::fold_ascii_word(w),
                (folded_others & ~(uint64_t{0xFF} << (8 * at))) | (lower << (8 * at)))
          << b << " at " << at;
    }
  }
}

TEST(FoldedFastHash, CoarseFoldSetsBitFiveWhereBitSixIs) {
  for (int b = 0; b < 256; ++b) {
    const auto coarse = static_cast<uint64_t>(b | ((b >> 1) & 0x20));
    if (b >= 'A' && b <= 'Z') {
      ASSERT_EQ(coarse, static_cast<uint64_t>(b + 32));
    }
    for (int at = 0; at < 8; ++at) {
      const uint64_t others = 0xFF41617A40605B7BULL & ~(uint64_t{0xFF} << (8 * at));
      const uint64_t w = others | (uint64_t(b) << (8 * at));
      ASSERT_EQ(fast_detail::coarse_fold_word(w),
                (fast_detail::coarse_fold_word(others) & ~(uint64_t{0xFF} << (8 * at))) |
                    (coarse << (8 * at)))
          << b << " at " << at;
    }
  }
}

// The folded hash is the fast hash of the coarsely folded bytes under a seed
// whose top bit is clear, of the lower-cased bytes under one whose top bit is
// set; either way every spelling of a key in another ASCII case hashes alike.
TEST(FoldedFastHash, IsTheFastHashOfTheFoldedBytes) {
  // Letters of both cases, their neighbours and bytes from 0x80 up, at every
  // length the hash has a case for.
  const uint8_t pool[] = {'a', 'Z', 'q', 'M', '@', '[', '`', '{', 0x80, 0xC3, 0xE9, 0xC9, '0', 0};
  const uint64_t seeds[] = {0, 3213172566270843353ULL, kExactFoldSeed,
                            kExactFoldSeed | 3213172566270843353ULL, 0xFFFFFFFFFFFFFFFFULL};
  std::mt19937_64 rng(7);
  for (size_t len = 0; len <= 70; ++len) {
    for (int round = 0; round < 4; ++round) {
      Bytes k(len), lower(len), upper(len), coarse(len);
      for (size_t i = 0; i < len; ++i) {
        k[i] = pool[rng() % sizeof pool];
        lower[i] = k[i] >= 'A' && k[i] <= 'Z' ? k[i] + 32 : k[i];
        upper[i] = k[i] >= 'a' && k[i] <= 'z' ? k[i] - 32 : k[i];
        coarse[i] = k[i] | ((k[i] >> 1) & 0x20);
      }
      for (uint64_t seed : seeds) {
        const uint64_t h = fast_hash_folded(std::span<const uint8_t>(k), seed);
        ASSERT_EQ(h, bytes_hash(seed & kExactFoldSeed ? lower : coarse, seed)) << len;
        ASSERT_EQ(h, fast_hash_folded(std::span<const uint8_t>(upper), seed)) << len;
      }
      EXPECT_TRUE(
          ascii_folded_equal(std::string_view(reinterpret_cast<const char*>(k.data()), len),
                             std::string_view(reinterpret_cast<const char*>(upper.data()), len)));
    }
  }
  EXPECT_EQ(fast_hash_folded(std::string_view("Content-Type"), 5),
            fast_hash(std::string_view("content-type"), 5));
  EXPECT_NE(fast_hash_folded(std::string_view("\xC3\x89"), 5),
            fast_hash_folded(std::string_view("\xC3\xA9"), 5));
  // Joined by the coarse fold, apart under the exact one.
  EXPECT_EQ(fast_hash_folded(std::string_view("@"), 5), fast_hash_folded(std::string_view("`"), 5));
  EXPECT_NE(fast_hash_folded(std::string_view("@"), kExactFoldSeed | 5),
            fast_hash_folded(std::string_view("`"), kExactFoldSeed | 5));
  EXPECT_FALSE(ascii_folded_equal("@", "`"));
  EXPECT_FALSE(ascii_folded_equal("a", "ab"));
}

}  // namespace
}  // namespace zuk
