/*
 * Checks the displacement search that turns hash words into bucket pairs and a slot order. The
 * parameterized cases run the same input through the fast search and the literal reference,
 * against fixed results or against the slot rule. Some take words from real keys under a given
 * hash key, others use words written by hand so that the placement can be followed on paper. The
 * remaining cases go through generate_hash, which also chooses the hash key, and cover known
 * results, independence of entry order, and keys that no hash key can separate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "zuk/generator.hpp"
#include "zuk/reference.hpp"

namespace zuk {
namespace {

using test_support::AnyKey;
using test_support::hash_all;
using test_support::is_valid_layout;
using test_support::text_keys;
using Disps = std::vector<std::pair<uint32_t, uint32_t>>;
using Slots = std::vector<size_t>;

// KnownSolutions expects generate_hash to settle on these keys: the first for an empty table, the
// second for k0 to k22 and the fifth for a, b, c. A change to the candidate stream or to the hash
// breaks them together.
constexpr uint64_t kFirst = 3213172566270843353ULL;
constexpr uint64_t kSecond = 732231254413039614ULL;
constexpr uint64_t kFifth = 3558916427560184125ULL;

using SearchFn = std::optional<HashState> (*)(std::span<const Hashes>, uint64_t);

// Every case runs against the fast search and the literal one.
class Search : public ::testing::TestWithParam<SearchFn> {
 protected:
  std::optional<HashState> run(const std::vector<Hashes>& h, uint64_t key) {
    return GetParam()(h, key);
  }
};

INSTANTIATE_TEST_SUITE_P(Both, Search,
                         ::testing::Values(&try_generate_hash_from, &try_generate_hash_reference),
                         [](const auto& info) {
                           // The returned text becomes the end of the test name, so a failure
                           // tells which of the two searches gave the wrong result.
                           return info.param == &try_generate_hash_from ? std::string("Fast")
                                                                        : std::string("Reference");
                         });

TEST_P(Search, ThreeLettersUnderFifthCandidate) {
  const std::vector<std::string> keys = {"a", "b", "c"};
  auto state = run(hash_all(keys, kFifth), kFifth);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->key, kFifth);
  // Three keys make a single bucket, so there is one pair, and (0, 0) means that the first trial
  // already fitted.
  EXPECT_EQ(state->disps, (Disps{{0, 0}}));
  EXPECT_EQ(state->slots, (Slots{0, 1, 2}));

  CandidateStream stream;
  // The candidates before the fifth must fail. If one of them were solved, generate_hash would
  // stop there and give another table for the same keys.
  for (int i = 0; i < 4; ++i) {
    uint64_t key = stream.next();
    EXPECT_FALSE(run(hash_all(keys, key), key)) << "candidate " << i;
  }
}

TEST_P(Search, TwentyThreeKeysUnderSecondCandidate) {
  const std::vector<std::string> keys = text_keys("k", 23);
  auto state = run(hash_all(keys, kSecond), kSecond);
  ASSERT_TRUE(state);
  // One pair for each of the (23 + 4) / 5 = 5 buckets, in bucket order and not in the order of
  // placement. The slots list names entries: its first number puts k19 in slot 0.
  EXPECT_EQ(state->disps, (Disps{{1, 0}, {7, 17}, {3, 19}, {19, 21}, {8, 14}}));
  EXPECT_EQ(state->slots, (Slots{19, 22, 12, 20, 9,  13, 16, 14, 15, 2, 11, 7,
                                 1,  3,  5,  17, 21, 18, 0,  8,  6,  4, 10}));
  EXPECT_FALSE(run(hash_all(keys, kFirst), kFirst));
}

TEST_P(Search, SmallSizes) {
  // No entries: no buckets, no slots, whatever the key.
  for (uint64_t key : {uint64_t{0}, kFirst}) {
    auto state = run({}, key);
    ASSERT_TRUE(state);
    // The key comes back unchanged even though nothing was hashed with it.
    EXPECT_EQ(*state, (HashState{key, {}, {}}));
  }
  // One entry lands in slot 0 with (0, 0), whatever its words.
  auto one = run({Hashes{0xdeadbeef, 0xffffffff, 0x12345678}}, 9);
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, (HashState{9, {{0, 0}}, {0}}));

  // Five entries make one bucket, six make two, ten two, eleven three.
  for (size_t n : {2, 5, 6, 10, 11, 17}) {
    const std::vector<std::string> keys = text_keys("s", n);
    CandidateStream stream;
    bool solved = false;
    // A single candidate may well fail, so several are tried. What is checked is the layout and
    // not which candidate wins, as the fixed cases above do that.
    for (int attempt = 0; attempt < 50 && !solved; ++attempt) {
      uint64_t key = stream.next();
      const std::vector<Hashes> h = hash_all(keys, key);
      if (auto state = run(h, key)) {
        EXPECT_EQ(state->disps.size(), (n + 4) / 5) << n;
        EXPECT_TRUE(is_valid_layout(*state, h)) << n;
        solved = true;
      }
    }
    EXPECT_TRUE(solved) << n;
  }
}

// Hand-made hash words make the placement order and the trial order visible.
TEST_P(Search, PairIsStoredAtBucketNumber) {
  // Bucket 1 (four keys) goes first: at d1 = 0 its keys share a slot, so it
  // takes (1, 0) and slots 1..4. Bucket 0 then needs d2 = 5 for slots 5, 0.
  const std::vector<Hashes> h = {
      {1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {0, 0, 0}, {0, 0, 1},
  };
  auto state = run(h, 1);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->disps, (Disps{{0, 5}, {1, 0}}));
  // Slot 0 holds entry 5 and slot 5 holds entry 4, both from bucket 0, though that bucket was
  // placed last. Its pair still stands first, because pairs are stored by bucket number.
  EXPECT_EQ(state->slots, (Slots{5, 0, 1, 2, 3, 4}));
}

TEST_P(Search, EmptyBucketKeepsZeroPair) {
  // Everything falls into bucket 1 of 2; bucket 0 keeps (0, 0).
  std::vector<Hashes> h;
  // With d1 = 0 the six keys share a slot under every d2. The pair (1, 0) spreads them by their
  // second word, 1 to 6, and 6 mod 6 puts the last entry in slot 0.
  for (uint32_t i = 0; i < 6; ++i) h.push_back({1, i + 1, 0});
  auto state = run(h, 1);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->disps, (Disps{{0, 0}, {1, 0}}));
  EXPECT_EQ(state->slots, (Slots{5, 0, 1, 2, 3, 4}));

  // The same with bucket 2 of 3 empty, among nonzero pairs.
  std::vector<Hashes> h3;
  // Eleven entries make three buckets. The first word is 0 for even i and 4 for odd i, and 4 mod 3
  // is 1, so six keys go to bucket 0, five to bucket 1 and none to bucket 2.
  for (uint32_t i = 0; i < 11; ++i) h3.push_back({i % 2 == 0 ? 0u : 4u, i, 7 * i + 3});
  auto s3 = run(h3, 1);
  ASSERT_TRUE(s3);
  EXPECT_EQ(s3->disps[2], (std::pair<uint32_t, uint32_t>{0, 0}));
  EXPECT_TRUE(is_valid_layout(*s3, h3));
}

TEST_P(Search, SlotIsRemainderOfWrappedSum) {
  // n = 6. Bucket 1 (five keys, first) takes (0, 0): slots 3, 4, 5, 0, 1.
  // Key 0 alone in bucket 0 then tries d2 = 0 ((2^32 - 1) mod 6 = 3, taken),
  // d2 = 1 (the sum wraps to 0: slot 0, taken), d2 = 2 (slot 1, taken) and
  // d2 = 3 (slot 2, free). Without the wrap it would end at d2 = 5.
  const std::vector<Hashes> h = {
      {0, 0, 0xffffffffu}, {1, 0, 3}, {1, 0, 4}, {1, 0, 5}, {1, 0, 0}, {1, 0, 1},
  };
  auto state = run(h, 1);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->disps, (Disps{{0, 3}, {0, 0}}));
  // Entry 0 is in slot 2, where the wrapped sum for d2 = 3 puts it; the five keys of bucket 1 fill
  // the rest.
  EXPECT_EQ(state->slots, (Slots{4, 5, 0, 1, 2, 3}));
}

TEST_P(Search, ReorderingChangesOnlyIndices) {
  for (size_t n : {23, 200}) {
    std::vector<std::string> keys = text_keys("k", n);
    std::vector<size_t> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    // For n = 23 the reversal gives 22 down to 0 and the rotation by 7 starts it at 15. Entry j of
    // the shuffled list is entry perm[j] of the original one.
    std::reverse(perm.begin(), perm.end());
    std::rotate(perm.begin(), perm.begin() + n / 3, perm.end());
    std::vector<std::string> shuffled;
    for (size_t p : perm) shuffled.push_back(keys[p]);

    CandidateStream stream;
    for (int attempt = 0; attempt < 6; ++attempt) {
      uint64_t key = stream.next();
      auto a = run(hash_all(keys, key), key);
      auto b = run(hash_all(shuffled, key), key);
      // Whether a key solves the table depends on the set of words, not on their order, so both
      // runs must succeed or both fail. A shared failure is fine and moves on to the next
      // candidate.
      ASSERT_EQ(a.has_value(), b.has_value());
      if (!a) continue;
      EXPECT_EQ(a->disps, b->disps);
      // The pairs match exactly, but slots hold entry indices, so those of the shuffled run are
      // translated through perm before comparing.
      for (size_t s = 0; s < n; ++s) EXPECT_EQ(perm[b->slots[s]], a->slots[s]);
    }
  }
}

TEST_P(Search, IdenticalWordsInOneBucketAlwaysFail) {
  std::vector<Hashes> h = hash_all(text_keys("x", 40), 5);
  // The copy has the same three words as entry 17, so both fall into the same bucket and meet in
  // one slot under every pair.
  h.push_back(h[17]);
  EXPECT_FALSE(run(h, 5));
  // Equal f1 and f2 are enough, whatever g says within the bucket.
  EXPECT_FALSE(run({{0, 7, 9}, {1, 7, 9}}, 5));
}

TEST(TryGenerateHash, IdenticalEncodingsFailEveryAttempt) {
  // AnyKey hashes the payload alone, so the text "a" and the byte 0x61 have equal words under any
  // key. The two other entries show that one clash is enough to fail the whole table.
  const std::vector<AnyKey> keys = {
      {std::string("a")}, {std::string("q")}, {std::vector<uint8_t>{0x61}}, {uint32_t{5}}};
  CandidateStream stream;
  for (int attempt = 0; attempt < 20; ++attempt) {
    EXPECT_FALSE(try_generate_hash(std::span<const AnyKey>(keys), stream.next()));
  }
}

TEST(GenerateHash, KnownSolutions) {
  const std::vector<std::string> none;
  // No search is needed for an empty table, so the first candidate is accepted as it stands.
  EXPECT_EQ(generate_hash(std::span<const std::string>(none)), (HashState{kFirst, {}, {}}));

  const std::vector<std::string> abc = {"a", "b", "c"};
  EXPECT_EQ(generate_hash(std::span<const std::string>(abc)),
            (HashState{kFifth, {{0, 0}}, {0, 1, 2}}));

  const std::vector<std::string> k23 = text_keys("k", 23);
  HashState s23 = generate_hash(std::span<const std::string>(k23));
  EXPECT_EQ(s23.key, kSecond);
  EXPECT_EQ(s23.disps, (Disps{{1, 0}, {7, 17}, {3, 19}, {19, 21}, {8, 14}}));
}

TEST(GenerateHash, OneEntryOfAnyType) {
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
    // Any remainder by 1 is 0, so a single entry fits at once and the first candidate wins
    // whatever the key's type or value.
    EXPECT_EQ(generate_hash(std::span<const AnyKey>(&k, 1)), (HashState{kFirst, {{0, 0}}, {0}}));
  }
}

TEST(GenerateHash, DeterministicAndOrderIndependent) {
  std::vector<AnyKey> keys(60);
  for (int i = 0; i < 60; ++i) {
    auto& v = keys[i].value;
    switch (i % 5) {
      case 0: v = std::to_string(i); break;
      // The fill byte differs for each of these keys and runs from 101 to 156, above the ASCII
      // digits, so no byte key encodes like a text key of case 0. Such a clash would leave the
      // table unsolvable.
      case 1: v = std::vector<uint8_t>(i % 7 + 1, static_cast<uint8_t>(100 + i)); break;
      case 2: v = static_cast<char32_t>(0x400 + i); break;
      case 3: v = static_cast<int64_t>(-i); break;
      default: v = static_cast<unsigned __int128>(i) << 100; break;
    }
  }
  const HashState a = generate_hash(std::span<const AnyKey>(keys));
  EXPECT_EQ(generate_hash(std::span<const AnyKey>(keys)), a);
  std::vector<AnyKey> reversed(keys.rbegin(), keys.rend());
  const HashState b = generate_hash(std::span<const AnyKey>(reversed));
  EXPECT_EQ(b.key, a.key);
  EXPECT_EQ(b.disps, a.disps);
  // Entry j of the reversed list is entry 59 - j of the original, which size - 1 - j undoes.
  for (size_t s = 0; s < keys.size(); ++s) EXPECT_EQ(keys.size() - 1 - b.slots[s], a.slots[s]);
  EXPECT_TRUE(is_valid_layout(a, test_support::hash_all(keys, a.key)));
}

TEST(GenerateHash, IdenticalEncodingsPanic) {
  // Each group holds two keys of different types with the same bytes: text and byte string, char
  // and u32, bool and u8, and two empty ones. Unrelated keys in some groups put distance between
  // the pair.
  for (const std::vector<AnyKey>& keys : std::vector<std::vector<AnyKey>>{
           {{std::string("a")}, {std::vector<uint8_t>{0x61}}},
           {{U'a'}, {std::string("z")}, {uint32_t{97}}},
           {{true}, {uint8_t{1}}},
           {{std::string("")}, {std::vector<uint8_t>{}}, {std::string("x")}},
       }) {
    try {
      generate_hash(std::span<const AnyKey>(keys), 30);
      // Reached only if generate_hash returns, that is, if it claims a solution for keys that
      // cannot be told apart.
      ADD_FAILURE() << "no panic";
    } catch (const Panic& p) {
      // The text is compared exactly, so rewording the panic message means changing it here as
      // well.
      EXPECT_EQ(p.message, "failed to solve ZUK");
    }
  }
}

}  // namespace
}  // namespace zuk
