// The literal displacement search: every (d1, d2) in order, one probe per key
// and trial, generation marks for collisions inside a bucket.
#include <algorithm>
#include <limits>

#include "zuk/reference.hpp"

namespace zuk {
namespace {

struct Bucket {
  size_t index;
  std::vector<size_t> keys;
};

// No entry index can equal this value, so it marks a free slot in the table without a second
// array.
constexpr size_t kEmpty = std::numeric_limits<size_t>::max();

}  // namespace

// Tries displacement pairs for each bucket and keeps the first that fits, so the order of the
// loops is part of the result. A bucket may cost up to n * n trials. The hashes must come from
// key, which is only passed through.
std::optional<HashState> try_generate_hash_reference(std::span<const Hashes> hashes, uint64_t key) {
  const size_t n = hashes.size();
  // Slots are 32-bit remainders; a larger table cannot satisfy the slot rule.
  if (n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  // One bucket for every five entries, rounded up: 11 entries give 15 / 5 = 3. With no entries
  // there are no buckets, and the loops below, with their remainders by b32 and n32, do not run.
  const size_t b = (n + 4) / 5;
  const uint32_t n32 = static_cast<uint32_t>(n);
  const uint32_t b32 = static_cast<uint32_t>(b);

  std::vector<Bucket> buckets(b);
  for (size_t i = 0; i < b; ++i) buckets[i].index = i;
  for (size_t i = 0; i < n; ++i) buckets[hashes[i].g % b32].keys.push_back(i);
  // Stability settles ties by bucket number, which the exact comparison of results relies on.
  std::stable_sort(buckets.begin(), buckets.end(),
                   [](const Bucket& x, const Bucket& y) { return x.keys.size() > y.keys.size(); });

  std::vector<size_t> table(n, kEmpty);
  std::vector<std::pair<uint32_t, uint32_t>> disps(b, {0, 0});
  std::vector<uint64_t> marks(n, 0);
  uint64_t generation = 0;
  std::vector<std::pair<uint32_t, size_t>> pending;

  for (const Bucket& bucket : buckets) {
    bool placed = false;
    for (uint64_t d1w = 0; d1w < n && !placed; ++d1w) {
      // The second displacement runs through its whole range before the first moves on: (0, 0),
      // (0, 1) up to (0, n - 1), then (1, 0).
      for (uint64_t d2w = 0; d2w < n && !placed; ++d2w) {
        const uint32_t d1 = static_cast<uint32_t>(d1w);
        const uint32_t d2 = static_cast<uint32_t>(d2w);
        pending.clear();
        ++generation;
        bool ok = true;
        for (size_t k : bucket.keys) {
          uint32_t slot = displace(hashes[k].f1, hashes[k].f2, d1, d2) % n32;
          // The first test finds slots taken by buckets already placed, the second finds two keys
          // of this bucket that meet under the same pair.
          if (table[slot] != kEmpty || marks[slot] == generation) {
            ok = false;
            break;
          }
          marks[slot] = generation;
          pending.emplace_back(slot, k);
        }
        if (!ok) continue;
        // An empty bucket has no key that could fail, so it gets here on its first trial and
        // stores (0, 0), even when the table is full.
        disps[bucket.index] = {d1, d2};
        for (auto [slot, k] : pending) table[slot] = k;
        placed = true;
      }
    }
    // Earlier buckets are not moved to make room; the caller has to try again with another key.
    if (!placed) return std::nullopt;
  }

  return HashState{key, std::move(disps), std::move(table)};
}

}  // namespace zuk
