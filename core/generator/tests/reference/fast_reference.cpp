// The literal pilot search: every (multiplier index, displacement) in order,
// one probe per key and trial, generation marks for collisions inside a
// bucket.
#include "zuk/fast_reference.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace zuk {
namespace {

// The index keeps the bucket's number, because sorting moves the buckets and pilots are stored by
// number.
struct Bucket {
  size_t index;
  std::vector<size_t> keys;
};

constexpr size_t kEmpty = std::numeric_limits<size_t>::max();

}  // namespace

// Places whole buckets one after another and gives up with nullopt once one fits under no pilot.
// The hashes must already be made under seed, which is only copied into the result.
std::optional<FastState> try_generate_fast_reference(std::span<const uint64_t> hashes,
                                                     uint64_t seed) {
  const size_t n = hashes.size();
  if (n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  const uint32_t n32 = static_cast<uint32_t>(n);
  const uint32_t b = fast_bucket_count(n);

  std::vector<Bucket> buckets(b);
  for (size_t i = 0; i < b; ++i) buckets[i].index = i;
  for (size_t i = 0; i < n; ++i) buckets[fast_bucket(hashes[i], b)].keys.push_back(i);
  // Large buckets go first, while many slots are free. The sort must be stable: equal sizes keep
  // bucket order, and another order could give other pilots.
  std::stable_sort(buckets.begin(), buckets.end(),
                   [](const Bucket& x, const Bucket& y) { return x.keys.size() > y.keys.size(); });

  std::vector<size_t> table(n, kEmpty);
  std::vector<uint64_t> pilots(b, 0);
  std::vector<uint64_t> marks(n, 0);
  uint64_t generation = 0;
  std::vector<std::pair<uint32_t, size_t>> pending;

  for (const Bucket& bucket : buckets) {
    bool placed = false;
    for (uint32_t index = 0; index < kFastMultipliers && !placed; ++index) {
      for (uint32_t d = 0; d < n32 && !placed; ++d) {
        const uint64_t pilot = fast_pilot(index, d, n32);
        pending.clear();
        // A new number voids the marks of earlier trials without clearing them. It starts at 1, so
        // the initial zeros match no trial.
        ++generation;
        bool ok = true;
        for (size_t k : bucket.keys) {
          const uint32_t slot = fast_slot(hashes[k], pilot, n32);
          // The slot is held by an earlier bucket or by an earlier key of this trial. The table is
          // written only after the whole bucket fits, so a failed trial needs no undoing.
          if (table[slot] != kEmpty || marks[slot] == generation) {
            ok = false;
            break;
          }
          marks[slot] = generation;
          pending.emplace_back(slot, k);
        }
        if (!ok) continue;
        pilots[bucket.index] = pilot;
        for (auto [slot, k] : pending) table[slot] = k;
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }

  std::vector<uint8_t> tags(n);
  // Each key now holds a slot of its own and there are as many slots as keys, so kEmpty is gone
  // from the table. This must run before the table is moved out below.
  for (size_t slot = 0; slot < n; ++slot) tags[slot] = fast_tag(hashes[table[slot]]);
  return FastState{seed, std::move(pilots), std::move(tags), std::move(table)};
}

}  // namespace zuk
