// The fast search must return exactly what the literal search returns, for
// every input: same success or failure, same pairs, same slots.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "zuk/generator.hpp"
#include "zuk/reference.hpp"

namespace zuk {
namespace {

using test_support::AnyKey;

::testing::AssertionResult same_result(const std::vector<Hashes>& h, uint64_t key) {
  const std::optional<HashState> fast = try_generate_hash_from(h, key);
  const std::optional<HashState> slow = try_generate_hash_reference(h, key);
  if (fast.has_value() != slow.has_value())
    return ::testing::AssertionFailure()
           << "n=" << h.size() << " key=" << key << ": fast " << (fast ? "solved" : "failed")
           << ", reference " << (slow ? "solved" : "failed");
  if (fast && *fast != *slow) {
    size_t b = 0;
    while (b < fast->disps.size() && fast->disps[b] == slow->disps[b]) ++b;
    return ::testing::AssertionFailure()
           << "n=" << h.size() << " key=" << key << ": layouts differ, first at bucket " << b;
  }
  if (fast && !test_support::is_valid_layout(*fast, h))
    return ::testing::AssertionFailure() << "n=" << h.size() << ": invalid layout";
  return ::testing::AssertionSuccess();
}

// With small_domains, short texts, chars, 16-bit and 8-bit integers and
// booleans repeat encodings now and then; without, a repeat is negligible.
AnyKey random_key(std::mt19937_64& rng, bool small_domains) {
  AnyKey k;
  const size_t min_len = small_domains ? 0 : 12;
  switch (rng() % 10) {
    case 0:
    case 1:
    case 2: {
      std::string s(min_len + rng() % 12, '\0');
      for (char& ch : s) ch = static_cast<char>('a' + rng() % 26);
      k.value = std::move(s);
      break;
    }
    case 3: {
      std::vector<uint8_t> bytes(min_len + rng() % 30);
      for (uint8_t& x : bytes) x = static_cast<uint8_t>(rng());
      k.value = std::move(bytes);
      break;
    }
    case 4: k.value = static_cast<uint32_t>(rng()); break;
    case 5: k.value = static_cast<int64_t>(rng()); break;
    case 6: k.value = (static_cast<unsigned __int128>(rng()) << 64) | rng(); break;
    default:
      if (!small_domains) {
        k.value = static_cast<uint64_t>(rng());
        break;
      }
      switch (rng() % 8) {
        case 0: k.value = static_cast<uint8_t>(rng()); break;
        case 1: k.value = rng() % 2 == 0; break;
        case 2:
        case 3: k.value = static_cast<int16_t>(rng()); break;
        default: k.value = static_cast<char32_t>(rng() % 0x110000); break;
      }
      break;
  }
  return k;
}

TEST(Differential, RandomKeySets) {
  std::mt19937_64 rng(20240601);
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 80; ++n) sizes.push_back(n);
  for (int i = 0; i < 40; ++i) sizes.push_back(81 + rng() % 3000);
  size_t solved = 0, failed = 0;
  for (size_t n : sizes) {
    std::vector<AnyKey> keys;
    // Failing large sets cost the literal search n * n trials; keep the
    // duplicates of small domains to the small sets.
    for (size_t i = 0; i < n; ++i) keys.push_back(random_key(rng, n <= 300));
    CandidateStream stream;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const uint64_t key = attempt < 2 ? stream.next() : rng();
      const std::vector<Hashes> h = test_support::hash_all(keys, key);
      ASSERT_TRUE(same_result(h, key));
      (try_generate_hash_from(h, key) ? solved : failed) += 1;
    }
  }
  // Both outcomes must have been exercised.
  EXPECT_GT(solved, 100u);
  EXPECT_GT(failed, 10u);
}

// Hand-made words reach what hashed keys seldom do: offsets next to the
// 32-bit wrap in almost every row, shared f1 or f2 inside a bucket (keys
// that collide for whole rows or forever), a few overfull buckets.
TEST(Differential, AdversarialWords) {
  std::mt19937_64 rng(77);
  auto word = [&rng](int mode) -> uint32_t {
    switch (mode) {
      case 0: return static_cast<uint32_t>(rng());
      case 1: return static_cast<uint32_t>(rng() % 8);
      case 2: return static_cast<uint32_t>(0u - 1u - rng() % 300);  // just below 2^32
      case 3: return static_cast<uint32_t>(rng() % 2 ? 0x80000000u : 0xffffffffu);
      default: return static_cast<uint32_t>(rng() % 64 == 0 ? rng() : 1);
    }
  };
  size_t solved = 0, failed = 0;
  for (int round = 0; round < 1500; ++round) {
    const size_t n = round < 200 ? 1 + round % 40 : 1 + rng() % (round < 1400 ? 300 : 1200);
    const int gm = rng() % 3, f1m = rng() % 5, f2m = rng() % 5;
    const uint32_t g_range = gm == 0 ? 0xffffffffu : gm == 1 ? 3 : static_cast<uint32_t>(n);
    std::vector<Hashes> h(n);
    for (Hashes& x : h)
      x = Hashes{static_cast<uint32_t>(rng() % (uint64_t{g_range} + 1)), word(f1m), word(f2m)};
    const uint64_t key = rng();
    ASSERT_TRUE(same_result(h, key)) << "round " << round;
    (try_generate_hash_from(h, key) ? solved : failed) += 1;
  }
  EXPECT_GT(solved, 200u);
  EXPECT_GT(failed, 200u);
}

// Rows in which a key's sum wraps part way through, in tables of many
// sizes: one big bucket of keys whose f2 sits just below 2^32.
TEST(Differential, WrapInsideRow) {
  std::mt19937_64 rng(5);
  for (size_t n : {2, 3, 7, 63, 64, 65, 100, 127, 128, 129, 500, 1000, 4099}) {
    for (int round = 0; round < 6; ++round) {
      std::vector<Hashes> h(n);
      for (size_t i = 0; i < n; ++i) {
        const uint32_t below = static_cast<uint32_t>(rng() % (2 * n + 1));
        h[i] = Hashes{static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng() % 5),
                      static_cast<uint32_t>(0u - below)};
      }
      ASSERT_TRUE(same_result(h, 1)) << n;
    }
  }
}

TEST(Differential, LargeSets) {
  std::vector<std::string> text;
  for (size_t i = 0; i < 100000; ++i) text.push_back("entry/" + std::to_string(i * 7919));
  std::vector<AnyKey> mixed;
  std::mt19937_64 rng(3);
  // No small domains: a failing attempt costs the literal search n * n
  // trials for the failing bucket.
  for (size_t i = 0; i < 60000; ++i) mixed.push_back(random_key(rng, false));
  std::vector<uint64_t> numbers;
  for (uint64_t i = 0; i < 120000; ++i) numbers.push_back(i * 0x9E3779B97F4A7C15ULL);

  CandidateStream stream;
  const uint64_t k1 = stream.next(), k2 = stream.next();
  EXPECT_TRUE(same_result(test_support::hash_all(text, k1), k1));
  EXPECT_TRUE(same_result(test_support::hash_all(mixed, k2), k2));
  EXPECT_TRUE(same_result(test_support::hash_all(numbers, k1), k1));
}

}  // namespace
}  // namespace zuk
