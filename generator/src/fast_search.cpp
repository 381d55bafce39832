// The fast pilot search. It picks the same pilot as the literal search (the
// first (multiplier index, displacement) in order that puts a bucket's keys
// into free, distinct slots) without trying the pilots one by one.
//
// For a fixed multiplier index, key j lands in (r_j + d) mod n, where r_j < n
// is its offset and d < n the displacement. The keys part for some d only if
// their offsets differ, and then for every d. With the occupied-slot bitmap
// laid out twice in a row, key j's slots for consecutive d are consecutive
// bits, so the window scan shared with the SipHash search finds the first d
// at which all of them are free; a single key jumps straight to the next free
// slot.
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "placement.hpp"
#include "zuk/fast_generator.hpp"

namespace zuk {
namespace {

using placement::Member;
using placement::Ring;

bool has_equal(const uint32_t* v, size_t m) {
  for (size_t i = 1; i < m; ++i)
    for (size_t j = 0; j < i; ++j)
      if (v[i] == v[j]) return true;
  return false;
}

// A member's word is its key's high hash word, then its slot once placed.
class Placer {
 public:
  Placer(uint32_t n, size_t largest)
      : n_(n), reach_(std::min(n, kFastMaxDisplacement)), used_(n), at_(largest) {}

  bool place(Member* keys, size_t m, uint32_t& pilot) {
    for (uint32_t index = 0; index < kFastPilots; ++index) {
      for (size_t j = 0; j < m; ++j) at_[j] = fast_offset(keys[j].word, index, n_);
      uint64_t d;
      if (m == 1) {
        d = used_.next_clear(at_[0], uint64_t{at_[0]} + reach_) - at_[0];
      } else {
        // Keys with equal offsets share a slot under every displacement.
        if (has_equal(at_.data(), m)) continue;
        d = placement::scan(used_, at_.data(), m, reach_);
      }
      if (d == reach_) continue;
      for (size_t j = 0; j < m; ++j) {
        const uint64_t s = at_[j] + d;
        keys[j].word = static_cast<uint32_t>(s >= n_ ? s - n_ : s);
        used_.set(keys[j].word);
      }
      pilot = fast_pilot(index, static_cast<uint32_t>(d));
      return true;
    }
    return false;
  }

 private:
  uint32_t n_;
  uint32_t reach_;
  Ring used_;
  std::vector<uint32_t> at_;  // offsets of the bucket's keys
};

}  // namespace

std::optional<FastState> try_generate_fast_from(std::span<const uint64_t> hashes, uint64_t seed) {
  const size_t n = hashes.size();
  if (n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  if (n == 0) return FastState{seed, {}, {}, {}};
  const uint32_t n32 = static_cast<uint32_t>(n);
  const uint32_t b = fast_bucket_count(n);

  placement::Plan plan = placement::plan_buckets(
      n32, b, [&](uint32_t i) { return fast_bucket(hashes[i], b); },
      [&](uint32_t i) { return static_cast<uint32_t>(hashes[i] >> 32); });

  std::vector<uint32_t> pilots(b, 0);
  {
    Placer placer(n32, plan.largest);
    // Empty buckets keep pilot 0.
    const bool placed = placement::place_all(plan, [&](Member* keys, uint32_t size, uint32_t bucket) {
      return placer.place(keys, size, pilots[bucket]);
    });
    if (!placed) return std::nullopt;
  }
  placement::release(plan.order);

  FastState state{seed, std::move(pilots), std::vector<uint8_t>(n), std::vector<size_t>(n)};
  for (size_t k = 0; k < n; ++k) {
    const Member& key = plan.members[k];
    state.slots[key.word] = key.entry;
    state.tags[key.word] = fast_tag(hashes[key.entry]);
  }
  return state;
}

}  // namespace zuk
