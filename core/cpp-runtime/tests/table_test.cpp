// The runtime's hashes against the core's (the generator's encodings, hashed
// at run time), in constant expressions and at run time alike; and lookups
// in hand-built tables, inconsistent ones included.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "zuk/fast_hash.hpp"
#include "zuk/hash.hpp"
#include "zuk/table.hpp"

namespace {

// 0, 1, ..., 47 as characters: a constant that every length below can cut.
constexpr char kText[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL";

template <size_t N>
constexpr std::array<uint64_t, N> fast_prefixes(uint64_t seed) {
  std::array<uint64_t, N> out{};
  for (size_t n = 0; n < N; ++n) out[n] = zuk::hashing::fast_bytes(kText, n, seed);
  return out;
}

template <size_t N>
constexpr std::array<zuk::hashing::SipWords, N> sip_prefixes(uint64_t key) {
  std::array<zuk::hashing::SipWords, N> out{};
  for (size_t n = 0; n < N; ++n) out[n] = zuk::hashing::sip_bytes(kText, n, key);
  return out;
}

TEST(TableHash, ConstantEvaluationAgreesWithRunTimeAndTheCore) {
  constexpr uint64_t kSeed = 0x0123456789abcdefULL;
  constexpr auto fast = fast_prefixes<48>(kSeed);
  constexpr auto sip = sip_prefixes<48>(kSeed);
  for (size_t n = 0; n < 48; ++n) {
    // At run time the loads are unaligned word loads, not byte by byte.
    EXPECT_EQ(fast[n], zuk::fast_hash_bytes(kText, n, kSeed)) << n;
    EXPECT_EQ(fast[n], zuk::hashing::fast_bytes(std::string(kText, n).data(), n, kSeed)) << n;
    zuk::Hashes core = zuk::hash(std::string_view(kText, n), kSeed);
    EXPECT_EQ(sip[n], (zuk::hashing::SipWords{core.g, core.f1, core.f2})) << n;
  }
}

// Each key kind hashes as the core hashes its Rust counterpart's encoding.
template <class K, class Core>
void expect_kind_hashes(K key, Core core_key) {
  for (uint64_t seed : {uint64_t{0}, uint64_t{7}, ~uint64_t{0}}) {
    EXPECT_EQ(zuk::detail::fast_hash(key, seed), zuk::fast_hash(core_key, seed));
    zuk::Hashes h = zuk::hash(core_key, seed);
    EXPECT_EQ(zuk::detail::sip_hash(key, seed), (zuk::hashing::SipWords{h.g, h.f1, h.f2}));
  }
}

TEST(TableHash, EveryKeyKindHashesLikeItsEncoding) {
  expect_kind_hashes(std::string_view("a\0b", 3), std::string_view("a\0b", 3));
  expect_kind_hashes(std::array<uint8_t, 3>{1, 2, 255}, std::vector<uint8_t>{1, 2, 255});
  expect_kind_hashes(U'\U0001F600', U'\U0001F600');
  expect_kind_hashes(true, true);
  expect_kind_hashes(int8_t{-5}, int8_t{-5});
  expect_kind_hashes(int16_t{-5}, int16_t{-5});
  expect_kind_hashes(int32_t{-5}, int32_t{-5});
  expect_kind_hashes(int64_t{-5}, int64_t{-5});
  expect_kind_hashes(uint8_t{200}, uint8_t{200});
  expect_kind_hashes(uint16_t{60000}, uint16_t{60000});
  expect_kind_hashes(uint32_t{4000000000u}, uint32_t{4000000000u});
  expect_kind_hashes(~uint64_t{0}, ~uint64_t{0});
  expect_kind_hashes(zuk::i128(~uint64_t{0}, 3), zuk::i128(~uint64_t{0}, 3));
  expect_kind_hashes(zuk::u128(1, 2), zuk::u128(1, 2));
  // long long and long are both 64-bit integers here.
  expect_kind_hashes(static_cast<long long>(-5), int64_t{-5});
}

// A table whose layout does not fit its entries finds nothing; it never
// reads out of bounds (the sanitizer build checks that).
TEST(Table, InconsistentLayoutsFindNothing) {
  static constexpr std::pair<std::string_view, int> entries[] = {{"a", 1}, {"b", 2}};
  static constexpr zuk::displacement disps[] = {{0, 0}};
  static constexpr std::uint64_t pilots[] = {0};
  static constexpr std::uint8_t tags[] = {0};  // one tag for two slots
  zuk::map<std::string_view, int> no_disps{zuk::sip_layout{0, {}}, entries};
  zuk::fast_map<std::string_view, int> short_tags{zuk::fast_layout{0, pilots, tags}, entries};
  zuk::fast_map<std::string_view, int> no_pilots{zuk::fast_layout{0, {}, {}}, entries};
  zuk::map<std::string_view, int> no_entries{zuk::sip_layout{0, disps}, {}};
  for (std::string_view k : {"a", "b", "c"}) {
    EXPECT_FALSE(no_disps.contains(k));
    EXPECT_FALSE(short_tags.contains(k));
    EXPECT_FALSE(no_pilots.contains(k));
    EXPECT_FALSE(no_entries.contains(k));
    EXPECT_THROW((void)no_disps.at(k), std::out_of_range);
  }
  // Whatever the layout, a found entry holds the key asked for.
  zuk::map<std::string_view, int> any{zuk::sip_layout{0, disps}, entries};
  for (std::string_view k : {"a", "b", "c"}) {
    auto it = any.find(k);
    EXPECT_TRUE(it == any.end() || it->first == k);
  }
}

}  // namespace
