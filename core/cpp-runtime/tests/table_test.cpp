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

// The folded comparison against the byte-by-byte one, on keys of every
// length up to past two blocks: at each position, every byte against itself
// with bit 5 (the one ASCII case flips) or bit 0 flipped. A table of the one
// key, its tag set to the query's, makes every lookup reach the comparison.
TEST(FoldedTable, LookupsFoldExactlyTheAsciiLetters) {
  static constexpr uint64_t pilots[] = {0};
  for (size_t n = 1; n <= 40; ++n) {
    for (size_t i = 0; i < n; ++i) {
      for (int b = 0; b < 256; ++b) {
        std::string key(kText, n), query;
        key[i] = static_cast<char>(b);
        for (int flip : {0x20, 0x01}) {
          query = key;
          query[i] = static_cast<char>(b ^ flip);
          const uint8_t tag[] = {zuk::hashing::fast_tag(
              zuk::hashing::fast_bytes_folded(query.data(), query.size(), 0))};
          const std::string_view keys[] = {key};
          const uint32_t index[] = {0};
          zuk::fast_set<std::string_view, zuk::ignore_ascii_case> set{
              zuk::fast_folded_layout{0, pilots, tag}, keys};
          zuk::ordered_set<std::string_view, zuk::ignore_ascii_case> ordered{
              zuk::fast_folded_layout{0, pilots, tag}, index, keys};
          const bool want = zuk::ascii_folded_equal(key, query);
          ASSERT_EQ(set.contains(query), want)
              << "length " << n << ", byte " << b << " at " << i << ", flip " << flip;
          ASSERT_EQ(ordered.contains(query), want) << n << " " << b << " " << i << " " << flip;
          ASSERT_EQ(zuk::fast_folded_layout::equal(std::string_view(key), std::string_view(query)),
                    want);
        }
      }
    }
  }
  static constexpr uint8_t none[] = {0};
  zuk::fast_folded_layout layout{0, pilots, none};
  EXPECT_FALSE(layout.equal(std::string_view("ab"), std::string_view("abc")));
  EXPECT_TRUE(layout.equal(std::array<uint8_t, 3>{'A', 0xc9, '['}, {'a', 0xc9, '['}));
  EXPECT_FALSE(layout.equal(std::array<uint8_t, 3>{'A', 0xc9, '['}, {'a', 0xe9, '['}));
}

// The same in constant expressions, with the folded hash: keys that differ
// only in ASCII case hash alike, others not.
static_assert(zuk::fast_folded_layout::equal(std::string_view("Content-Type"),
                                             std::string_view("cONTENT-tYPE")));
static_assert(!zuk::fast_folded_layout::equal(std::string_view("[x]"), std::string_view("{x}")));
static_assert(
    zuk::fast_folded_layout::equal(std::string_view("A KEY OF MORE THAN SIXTEEN BYTES, \xc9"),
                                   std::string_view("a key of more than sixteen bytes, \xc9")));
static_assert(
    !zuk::fast_folded_layout::equal(std::string_view("A KEY OF MORE THAN SIXTEEN BYTES, \xc9"),
                                    std::string_view("a key of more than sixteen bytes, \xe9")));
static_assert(zuk::hashing::fast_bytes_folded("Accept-Encoding", 15, 7) ==
              zuk::hashing::fast_bytes("accept-encoding", 15, 7));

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
  // An ordered table whose indices are short or point past its entries,
  // with the tags that let "a" and "b" through to them.
  std::uint8_t fit[2] = {};
  for (std::string_view k : {"a", "b"}) {
    const uint64_t h = zuk::hashing::fast_bytes(k.data(), k.size(), 0);
    fit[zuk::hashing::fast_slot(h, pilots[0], 2)] = zuk::hashing::fast_tag(h);
  }
  static constexpr std::uint32_t far[] = {7, 9};
  static constexpr std::uint32_t one[] = {0};
  zuk::ordered_map<std::string_view, int> far_indices{zuk::fast_layout{0, pilots, fit}, far,
                                                      entries};
  zuk::ordered_map<std::string_view, int> short_indices{zuk::fast_layout{0, pilots, fit}, one,
                                                        entries};
  zuk::ordered_set<std::string_view, zuk::ignore_ascii_case> no_keys{
      zuk::fast_folded_layout{0, pilots, fit}, far, {}};
  for (std::string_view k : {"a", "b", "c"}) {
    EXPECT_FALSE(far_indices.contains(k));
    EXPECT_FALSE(no_keys.contains(k));
    EXPECT_FALSE(far_indices.index_of(k).has_value());
    auto it = short_indices.find(k);
    EXPECT_TRUE(it == short_indices.end() || it->first == k);
  }
  EXPECT_EQ(far_indices.nth(1)->second, 2);
  EXPECT_EQ(far_indices.nth(2), far_indices.end());
  // Whatever the layout, a found entry holds the key asked for.
  zuk::map<std::string_view, int> any{zuk::sip_layout{0, disps}, entries};
  for (std::string_view k : {"a", "b", "c"}) {
    auto it = any.find(k);
    EXPECT_TRUE(it == any.end() || it->first == k);
  }
}

}  // namespace
