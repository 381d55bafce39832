// The fast family's search: its layout rules on hand-made hashes, for both
// the fast and the literal search, and the candidate loop around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "fast_test_support.hpp"
#include "zuk/fast_generator.hpp"
#include "zuk/fast_reference.hpp"

namespace zuk {
namespace {

using test_support::AnyKey;
using test_support::fast_hash_all;
using test_support::is_valid_fast_layout;
using test_support::text_keys;
using Pilots = std::vector<uint64_t>;
using Slots = std::vector<size_t>;

constexpr uint64_t kFirst = 3213172566270843353ULL;

// A hash in bucket `bucket` of `buckets` whose offset under the first
// multiplier is `slot` of n, well inside both ranges.
uint64_t hash_at(uint32_t bucket, uint32_t buckets, uint32_t slot, uint32_t n) {
  const uint64_t low = ((2 * uint64_t{bucket} + 1) << 31) / buckets;
  const uint64_t x =
      static_cast<uint64_t>(((static_cast<unsigned __int128>(2 * slot + 1)) << 63) / n);
  return (x & ~uint64_t{0xffffffff}) | low;
}

using SearchFn = std::optional<FastState> (*)(std::span<const uint64_t>, uint64_t);

class FastSearch : public ::testing::TestWithParam<SearchFn> {
 protected:
  std::optional<FastState> run(const std::vector<uint64_t>& h, uint64_t seed = 1) {
    return GetParam()(h, seed);
  }
};

INSTANTIATE_TEST_SUITE_P(Both, FastSearch,
                         ::testing::Values(&try_generate_fast_from, &try_generate_fast_reference),
                         [](const auto& info) {
                           return info.param == &try_generate_fast_from ? std::string("Fast")
                                                                        : std::string("Reference");
                         });

TEST_P(FastSearch, SmallSizes) {
  for (uint64_t seed : {uint64_t{0}, kFirst}) {
    auto none = run({}, seed);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, (FastState{seed, {}, {}, {}}));
  }
  // One key: slot 0 under pilot 0, whatever its hash; the tag is its low byte.
  auto one = run({0xfedcba9876543210ULL}, 9);
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, (FastState{9, {0}, {0x10}, {0}}));

  // Five keys make one bucket, six two, eleven three.
  for (size_t n : {2, 5, 6, 10, 11, 17, 64}) {
    const std::vector<std::string> keys = text_keys("s", n);
    CandidateStream stream;
    bool solved = false;
    for (int attempt = 0; attempt < 20 && !solved; ++attempt) {
      const uint64_t seed = stream.next();
      const std::vector<uint64_t> h = fast_hash_all(keys, seed);
      if (auto state = run(h, seed)) {
        EXPECT_EQ(state->pilots.size(), (n + 4) / 5) << n;
        EXPECT_TRUE(is_valid_fast_layout(*state, h)) << n;
        solved = true;
      }
    }
    EXPECT_TRUE(solved) << n;
  }
}

// Bucket 1 has more keys, so it goes first and takes pilot 0: slots 1..5.
// The key of bucket 0 has offset 3; displacements 0, 1 and 2 meet taken
// slots, 3 turns it round to slot 0. The pilot sits at its bucket's number.
TEST_P(FastSearch, LargestBucketFirstDisplacementWrapsRound) {
  const uint32_t n = 6, b = 2;
  const std::vector<uint64_t> h = {hash_at(0, b, 3, n), hash_at(1, b, 1, n), hash_at(1, b, 2, n),
                                   hash_at(1, b, 3, n), hash_at(1, b, 4, n), hash_at(1, b, 5, n)};
  auto state = run(h);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->pilots, (Pilots{fast_pilot(0, 3, n), 0}));
  EXPECT_EQ(state->slots, (Slots{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(is_valid_fast_layout(*state, h));
}

// Two keys a quarter of the ring apart share slot 0 of 2 under multipliers 1
// and 3; multiplier 5 (index 2) parts them.
TEST_P(FastSearch, SharedOffsetsTakeTheNextMultiplier) {
  const std::vector<uint64_t> h = {0, uint64_t{1} << 61};
  auto state = run(h);
  ASSERT_TRUE(state);
  EXPECT_EQ(*state, (FastState{1, {2}, {0, 0}, {0, 1}}));
}

TEST_P(FastSearch, EmptyBucketKeepsPilotZero) {
  const uint32_t n = 6, b = 2;
  std::vector<uint64_t> h;
  for (uint32_t i = 0; i < n; ++i) h.push_back(hash_at(1, b, i, n));
  auto state = run(h);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->pilots[0], 0u);
  EXPECT_TRUE(is_valid_fast_layout(*state, h));
}

TEST_P(FastSearch, ReorderingChangesOnlyIndices) {
  for (size_t n : {23, 300}) {
    const std::vector<std::string> keys = text_keys("k", n);
    std::vector<size_t> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    std::reverse(perm.begin(), perm.end());
    std::rotate(perm.begin(), perm.begin() + n / 3, perm.end());
    std::vector<std::string> shuffled;
    for (size_t p : perm) shuffled.push_back(keys[p]);
    CandidateStream stream;
    for (int attempt = 0; attempt < 4; ++attempt) {
      const uint64_t seed = stream.next();
      auto a = run(fast_hash_all(keys, seed), seed);
      auto b = run(fast_hash_all(shuffled, seed), seed);
      ASSERT_EQ(a.has_value(), b.has_value());
      if (!a) continue;
      EXPECT_EQ(a->pilots, b->pilots);
      EXPECT_EQ(a->tags, b->tags);
      for (size_t s = 0; s < n; ++s) EXPECT_EQ(perm[b->slots[s]], a->slots[s]);
    }
  }
}

// Equal hashes share a slot under every pilot: the bucket spends its whole
// budget and the attempt fails.
TEST_P(FastSearch, EqualHashesFail) {
  std::vector<uint64_t> h = fast_hash_all(text_keys("x", 40), 5);
  h.push_back(h[17]);
  EXPECT_FALSE(run(h));
  EXPECT_FALSE(run({42, 42}));
}

TEST(GenerateFastHash, FirstSucceedingCandidate) {
  const std::vector<std::string> none;
  EXPECT_EQ(generate_fast_hash(std::span<const std::string>(none)),
            (FastState{kFirst, {}, {}, {}}));

  const std::vector<std::string> keys = text_keys("key", 500);
  const FastState state = generate_fast_hash(std::span<const std::string>(keys));
  CandidateStream stream;
  for (uint64_t seed = stream.next(); seed != state.seed; seed = stream.next())
    EXPECT_FALSE(try_generate_fast_from(fast_hash_all(keys, seed), seed));
  EXPECT_EQ(try_generate_fast_from(fast_hash_all(keys, state.seed), state.seed), state);
}

TEST(GenerateFastHash, OneEntryOfAnyType) {
  const std::vector<AnyKey> singles = {
      {std::string("")},
      {std::string("hello")},
      {std::vector<uint8_t>{1, 2}},
      {U'\U0010FFFF'},
      {false},
      {uint8_t{255}},
      {int16_t{-300}},
      {uint32_t{7}},
      {int64_t{INT64_MIN}},
      {~static_cast<unsigned __int128>(0)},
  };
  for (const AnyKey& k : singles) {
    const FastState s = generate_fast_hash(std::span<const AnyKey>(&k, 1));
    EXPECT_EQ(s.seed, kFirst);
    EXPECT_EQ(s.pilots, Pilots{0});
    EXPECT_EQ(s.slots, Slots{0});
    EXPECT_EQ(s.tags, std::vector<uint8_t>{fast_tag(fast_hash(k, kFirst))});
  }
}

TEST(GenerateFastHash, DeterministicAndOrderIndependent) {
  std::vector<AnyKey> keys(60);
  for (int i = 0; i < 60; ++i) {
    auto& v = keys[i].value;
    switch (i % 5) {
      case 0: v = std::to_string(i); break;
      case 1: v = std::vector<uint8_t>(i % 23 + 1, static_cast<uint8_t>(100 + i)); break;
      case 2: v = static_cast<char32_t>(0x400 + i); break;
      case 3: v = static_cast<int64_t>(-i); break;
      default: v = static_cast<unsigned __int128>(i) << 100; break;
    }
  }
  const FastState a = generate_fast_hash(std::span<const AnyKey>(keys));
  EXPECT_EQ(generate_fast_hash(std::span<const AnyKey>(keys)), a);
  std::vector<AnyKey> reversed(keys.rbegin(), keys.rend());
  const FastState b = generate_fast_hash(std::span<const AnyKey>(reversed));
  EXPECT_EQ(b.seed, a.seed);
  EXPECT_EQ(b.pilots, a.pilots);
  EXPECT_EQ(b.tags, a.tags);
  for (size_t s = 0; s < keys.size(); ++s) EXPECT_EQ(keys.size() - 1 - b.slots[s], a.slots[s]);
  EXPECT_TRUE(is_valid_fast_layout(a, fast_hash_all(keys, a.seed)));
}

// Keys of different kinds with the same bytes hash alike under every seed;
// the bound on attempts ends the search with the usual message.
TEST(GenerateFastHash, IdenticalEncodingsPanic) {
  for (const std::vector<AnyKey>& keys : std::vector<std::vector<AnyKey>>{
           {{std::string("a")}, {std::vector<uint8_t>{0x61}}},
           {{U'a'}, {std::string("z")}, {uint32_t{97}}},
           {{true}, {uint8_t{1}}},
       }) {
    try {
      generate_fast_hash(std::span<const AnyKey>(keys));
      ADD_FAILURE() << "no panic";
    } catch (const Panic& p) {
      EXPECT_EQ(p.message, "failed to solve ZUK");
    }
  }
}

}  // namespace
}  // namespace zuk
