// The runtime's hashes against the core's (the generator's encodings, hashed
// at run time), in constant expressions and at run time alike; and lookups
// in hand-built tables, inconsistent ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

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
          const uint16_t first[] = {0};
          zuk::fast_set<std::string_view, zuk::ignore_ascii_case> set{
              zuk::fast_folded_layout{0, pilots, tag}, keys};
          zuk::ordered_set<std::string_view, zuk::ignore_ascii_case> wide{
              zuk::fast_folded_layout{0, pilots, tag}, index, keys};
          zuk::ordered_set<std::string_view, zuk::ignore_ascii_case> narrow{
              zuk::fast_folded_layout{0, pilots, tag}, first, first, {}, keys};
          const bool want = zuk::ascii_folded_equal(key, query);
          ASSERT_EQ(set.contains(query), want)
              << "length " << n << ", byte " << b << " at " << i << ", flip " << flip;
          ASSERT_EQ(wide.contains(query), want) << n << " " << b << " " << i << " " << flip;
          ASSERT_EQ(narrow.index_of(query).has_value(), want) << n << " " << b << " " << i;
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
  // The same in slot order: slots and positions past the entries, and
  // arrays of another length than the entries, which make an empty table.
  static constexpr std::uint16_t far16[] = {7, 1};
  static constexpr std::uint16_t ok16[] = {0, 1};
  static constexpr std::uint16_t one16[] = {0};
  zuk::ordered_map<std::string_view, int> far_order{
      zuk::fast_layout{0, pilots, fit}, far16, ok16, {}, entries};
  zuk::ordered_map<std::string_view, int> far_positions{
      zuk::fast_layout{0, pilots, fit}, ok16, far16, {}, entries};
  zuk::ordered_map<std::string_view, int> short_order{
      zuk::fast_layout{0, pilots, fit}, one16, ok16, {}, entries};
  zuk::ordered_map<std::string_view, int> short_positions{
      zuk::fast_layout{0, pilots, fit}, ok16, one16, {}, entries};
  for (std::string_view k : {"a", "b", "c"}) {
    for (const auto* t : {&far_order, &far_positions}) {
      auto it = t->find(k);
      EXPECT_TRUE(it == t->end() || it->first == k);
    }
    EXPECT_TRUE(!far_positions.index_of(k) || *far_positions.index_of(k) < 2);
    EXPECT_FALSE(short_order.contains(k) || short_positions.contains(k));
  }
  // A slot past the entries reads as the entry at that position.
  EXPECT_EQ(far_order.front().first, "a");
  EXPECT_EQ(std::distance(far_order.begin(), far_order.end()), 2);
  EXPECT_TRUE(short_order.empty() && short_order.begin() == short_order.end());
  EXPECT_EQ(short_positions.size(), 0u);
  // Whatever the layout, a found entry holds the key asked for.
  zuk::map<std::string_view, int> any{zuk::sip_layout{0, disps}, entries};
  for (std::string_view k : {"a", "b", "c"}) {
    auto it = any.find(k);
    EXPECT_TRUE(it == any.end() || it->first == k);
  }
}

// Five keys in one bucket under the first pilot that gives each a slot of
// its own: a fast table built here, and the same keys as an ordered table
// in both layouts, in slot order with order and positions, and in input
// order with indices. Values are positions + 1.
struct FiveKeys {
  static constexpr std::uint64_t kSeed = 11;
  std::string_view keys[5] = {"if", "else", "while", "for", "return"};
  std::uint64_t pilot[1] = {};
  std::uint8_t tags[5] = {};
  std::uint16_t order[5] = {}, positions[5] = {};
  std::uint32_t indices[5] = {};
  std::pair<std::string_view, int> in_slots[5] = {}, in_input[5] = {};
};

constexpr FiveKeys five_keys() {
  FiveKeys t;
  for (;; ++t.pilot[0]) {
    bool taken[5] = {};
    bool fits = true;
    for (size_t i = 0; i < 5 && fits; ++i) {
      const uint64_t h = zuk::hashing::fast_bytes(t.keys[i].data(), t.keys[i].size(), t.kSeed);
      const uint32_t s = zuk::hashing::fast_slot(h, t.pilot[0], 5);
      fits = !taken[s];
      taken[s] = true;
      t.order[i] = static_cast<std::uint16_t>(s);
      t.positions[s] = static_cast<std::uint16_t>(i);
      t.indices[s] = static_cast<std::uint32_t>(i);
      t.tags[s] = zuk::hashing::fast_tag(h);
      t.in_slots[s] = {t.keys[i], static_cast<int>(i + 1)};
      t.in_input[i] = {t.keys[i], static_cast<int>(i + 1)};
    }
    // The identity would not tell the layouts apart.
    if (fits && !(t.order[0] == 0 && t.order[1] == 1 && t.order[2] == 2)) return t;
  }
}

inline constexpr FiveKeys kFive = five_keys();
using FiveMap = zuk::ordered_map<std::string_view, int>;
constexpr zuk::fast_layout kFiveLayout{FiveKeys::kSeed, kFive.pilot, kFive.tags};
constexpr FiveMap kInSlots{kFiveLayout, kFive.order, kFive.positions, {}, kFive.in_slots};
constexpr FiveMap kInInput{kFiveLayout, kFive.indices, kFive.in_input};

static_assert(std::random_access_iterator<FiveMap::const_iterator>);
static_assert(std::ranges::random_access_range<FiveMap> && std::ranges::sized_range<FiveMap>);
static_assert(kInSlots.at("while") == 3 && kInSlots.index_of("for") == 3 &&
              !kInSlots.contains("do"));
static_assert(kInSlots.find("else") - kInSlots.begin() == 1 && kInSlots.nth(4)->first == "return");
static_assert(kInSlots.back().first == "return" && kInSlots.rbegin()[1].first == "for");
static_assert(kInInput.at("while") == 3 && kInInput.find("for") - kInInput.begin() == 3);

TEST(OrderedTable, BothLayoutsReadAlike) {
  ASSERT_TRUE(kInSlots.indices().empty() && kInInput.order().empty());
  for (const FiveMap* t : {&kInSlots, &kInInput}) {
    const FiveMap& m = *t;
    ASSERT_EQ(m.size(), 5u);
    std::vector<std::string_view> forward, backward;
    for (const auto& [k, v] : m) forward.push_back(k);
    for (auto it = m.rbegin(); it != m.rend(); ++it) backward.push_back(it->first);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, std::vector<std::string_view>(std::begin(kFive.keys), std::end(kFive.keys)));
    EXPECT_EQ(backward, forward);
    for (size_t i = 0; i < 5; ++i) {
      const std::string_view k = kFive.keys[i];
      auto it = m.find(k);
      ASSERT_NE(it, m.end()) << k;
      EXPECT_EQ(it - m.begin(), static_cast<std::ptrdiff_t>(i));
      EXPECT_EQ(it->second, static_cast<int>(i + 1));
      EXPECT_EQ(m.index_of(k), i);
      EXPECT_EQ(m.nth(i), it);
      EXPECT_EQ(&m.begin()[static_cast<std::ptrdiff_t>(i)], &*it);
      EXPECT_EQ(m.end() - it, static_cast<std::ptrdiff_t>(5 - i));
      EXPECT_EQ((m.end() - static_cast<std::ptrdiff_t>(5 - i)), it);
      EXPECT_TRUE(m.begin() <= it && it < m.end());
      EXPECT_EQ(m.at(k), static_cast<int>(i + 1));
    }
    for (std::string_view k : {"do", "", "If", "returns"}) {
      EXPECT_EQ(m.find(k), m.end());
      EXPECT_FALSE(m.index_of(k).has_value());
      EXPECT_THROW((void)m.at(k), std::out_of_range);
    }
    EXPECT_EQ(m.nth(5), m.end());
    EXPECT_EQ(m.nth(~size_t{0}), m.end());
    auto it = m.end();
    it -= 5;
    EXPECT_EQ(it, m.begin());
    EXPECT_EQ(std::prev(m.end())->first, "return");
    EXPECT_EQ(std::ranges::find(m, "for", &std::pair<std::string_view, int>::first), m.nth(3));
  }
}

}  // namespace
