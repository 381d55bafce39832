// The fast pilot search must return exactly what the literal search returns,
// for every input: same success or failure, same pilots, tags and slots.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fast_test_support.hpp"
#include "zuk/fast_reference.hpp"

namespace zuk {
namespace {

::testing::AssertionResult same_result(const std::vector<uint64_t>& h, uint64_t seed) {
  const std::optional<FastState> fast = try_generate_fast_from(h, seed);
  const std::optional<FastState> slow = try_generate_fast_reference(h, seed);
  if (fast.has_value() != slow.has_value())
    return ::testing::AssertionFailure()
           << "n=" << h.size() << " seed=" << seed << ": fast " << (fast ? "solved" : "failed")
           << ", reference " << (slow ? "solved" : "failed");
  if (fast && *fast != *slow) {
    size_t b = 0;
    while (b < fast->pilots.size() && fast->pilots[b] == slow->pilots[b]) ++b;
    return ::testing::AssertionFailure()
           << "n=" << h.size() << " seed=" << seed << ": layouts differ, first at bucket " << b;
  }
  if (fast && !test_support::is_valid_fast_layout(*fast, h))
    return ::testing::AssertionFailure() << "n=" << h.size() << ": invalid layout";
  return ::testing::AssertionSuccess();
}

// A hash just below a slot boundary of a table of n under the first
// multiplier: displacements may move it one slot further than the rest.
uint64_t boundary_hash(std::mt19937_64& rng, uint32_t n) {
  const unsigned __int128 k = 1 + rng() % n;
  return static_cast<uint64_t>(((k << 64) - 1 - rng() % (64 * uint64_t{n})) / n);
}

TEST(FastDifferential, RandomAndBoundaryHashes) {
  std::mt19937_64 rng(20240601);
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 80; ++n) sizes.push_back(n);
  for (int i = 0; i < 40; ++i) sizes.push_back(81 + rng() % 3000);
  size_t solved = 0;
  for (size_t n : sizes) {
    for (int round = 0; round < 3; ++round) {
      std::vector<uint64_t> h(n);
      for (uint64_t& x : h) {
        const uint64_t r = rng() % 16;
        x = r == 0 && n > 0 ? boundary_hash(rng, static_cast<uint32_t>(n)) : rng();
      }
      const uint64_t seed = rng();
      ASSERT_TRUE(same_result(h, seed)) << "round " << round;
      solved += try_generate_fast_from(h, seed).has_value();
    }
  }
  EXPECT_GT(solved, 200u);
}

// Hand-made hashes reach what real keys seldom do: crowded buckets, keys that
// share their offset under several multipliers (hashes a small distance
// apart), equal hashes, and tiny tables that need late multipliers.
TEST(FastDifferential, AdversarialHashes) {
  std::mt19937_64 rng(77);
  size_t solved = 0, failed = 0;
  for (int round = 0; round < 1500; ++round) {
    const size_t n = round < 300 ? 1 + round % 12 : 1 + rng() % (round < 1400 ? 300 : 1500);
    const int mode = static_cast<int>(rng() % 4);
    std::vector<uint64_t> h(n);
    const uint64_t base = rng();
    for (uint64_t& x : h) {
      switch (mode) {
        case 0: x = (rng() << 32) | (base & 0xffffffff); break;  // one bucket
        case 1: x = base + (rng() % 64) * (rng() % 2 ? 1 : uint64_t{1} << 58); break;
        case 2: x = rng() % 3 == 0 ? base : rng(); break;
        default: x = (rng() & 0xffffffff00000000ULL) | (rng() % 4); break;  // few buckets
      }
    }
    const uint64_t seed = rng();
    ASSERT_TRUE(same_result(h, seed)) << "round " << round << " mode " << mode;
    (try_generate_fast_from(h, seed) ? solved : failed) += 1;
  }
  EXPECT_GT(solved, 100u);
  EXPECT_GT(failed, 200u);
}

TEST(FastDifferential, LargeSets) {
  std::vector<std::string> text;
  for (size_t i = 0; i < 100000; ++i) text.push_back("entry/" + std::to_string(i * 7919));
  std::vector<uint64_t> numbers;
  for (uint64_t i = 0; i < 120000; ++i) numbers.push_back(i * 1000);
  CandidateStream stream;
  const uint64_t k1 = stream.next(), k2 = stream.next();
  EXPECT_TRUE(same_result(test_support::fast_hash_all(text, k1), k1));
  EXPECT_TRUE(same_result(test_support::fast_hash_all(numbers, k2), k2));
}

}  // namespace
}  // namespace zuk
