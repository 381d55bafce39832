// The fast pilot search. It picks the same pilot as the literal search (the
// first (multiplier index, displacement) in order that puts a bucket's keys
// into free, distinct slots) without trying the pilots one by one.
//
// Under a fixed multiplier, the pilot for displacement d moves a key from its
// offset r (its slot at d = 0) to (r + d) mod n, unless the key lies just
// below a slot boundary (see fast_pilot), which almost never happens. So the
// keys part for some d only if their offsets differ, and then for every d.
// With the occupied-slot bitmap laid out twice in a row, key j's slots for
// consecutive d are consecutive bits, and the window scan shared with the
// SipHash search finds the first d at which all of them are free; a single
// key jumps straight to the next free slot. A bucket with a key at a boundary
// tries that multiplier's displacements one by one.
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

// A member word that no offset takes (offsets are below n < 2^32).
constexpr uint32_t kBoundary = std::numeric_limits<uint32_t>::max();

// The offset of hash h under multiplier index, or kBoundary if displacements
// do not move it exactly one slot each.
uint32_t offset(uint64_t h, uint32_t index, uint32_t n) {
  const uint64_t x = h * (2 * uint64_t{index} + 1) + index;
  const unsigned __int128 p = static_cast<unsigned __int128>(x) * n;
  const uint64_t below_boundary = 0 - 256 * uint64_t{n};
  if (static_cast<uint64_t>(p) >= below_boundary) return kBoundary;
  return static_cast<uint32_t>(p >> 64);
}

bool has_equal(const uint32_t* v, size_t m) {
  for (size_t i = 1; i < m; ++i)
    for (size_t j = 0; j < i; ++j)
      if (v[i] == v[j]) return true;
  return false;
}

// A member's word is its key's offset under the first multiplier (almost
// every bucket takes that one), then its slot once placed.
class PilotPlacer {
 public:
  PilotPlacer(std::span<const uint64_t> hashes, uint32_t n, size_t largest)
      : hashes_(hashes), n_(n), used_(n), at_(largest) {}

  bool place(Member* keys, size_t m, uint64_t& pilot) {
    for (uint32_t index = 0; index < kFastMultipliers; ++index) {
      bool boundary = false;
      for (size_t j = 0; j < m; ++j) {
        at_[j] = index == 0 ? keys[j].word : offset(hashes_[keys[j].entry], index, n_);
        boundary |= at_[j] == kBoundary;
      }
      const uint64_t d = boundary ? first_fit_literal(keys, m, index) : first_fit(m);
      if (d == n_) continue;
      for (size_t j = 0; j < m; ++j) {
        // The literal search leaves the slots in at_ already.
        const uint64_t s = boundary ? at_[j] : at_[j] + d;
        keys[j].word = static_cast<uint32_t>(s >= n_ ? s - n_ : s);
        used_.set(keys[j].word);
      }
      pilot = fast_pilot(index, static_cast<uint32_t>(d), n_);
      return true;
    }
    return false;
  }

 private:
  // The first d at which the offsets at_ moved on by d are all free, or n.
  uint64_t first_fit(size_t m) const {
    if (m == 1) return used_.next_clear(at_[0], uint64_t{at_[0]} + n_) - at_[0];
    // Keys with equal offsets share a slot under every displacement.
    if (has_equal(at_.data(), m)) return n_;
    return placement::scan(used_, at_.data(), m, n_);
  }

  // The same by the slot rule itself, displacement after displacement.
  uint64_t first_fit_literal(const Member* keys, size_t m, uint32_t index) {
    for (uint32_t d = 0; d < n_; ++d) {
      const uint64_t pilot = fast_pilot(index, d, n_);
      bool fits = true;
      for (size_t j = 0; j < m && fits; ++j) {
        at_[j] = fast_slot(hashes_[keys[j].entry], pilot, n_);
        fits = !used_.test(at_[j]) &&
               std::find(at_.begin(), at_.begin() + j, at_[j]) == at_.begin() + j;
      }
      if (fits) return d;
    }
    return n_;
  }

  std::span<const uint64_t> hashes_;
  uint32_t n_;
  Ring used_;
  std::vector<uint32_t> at_;  // offsets of the bucket's keys
};

}  // namespace

detail::KeyBits folded_key_bits(std::vector<uint64_t>& coarse_hashes) {
  std::sort(coarse_hashes.begin(), coarse_hashes.end());
  if (std::adjacent_find(coarse_hashes.begin(), coarse_hashes.end()) == coarse_hashes.end())
    return {~kExactFoldSeed, 0};
  return {~uint64_t{0}, kExactFoldSeed};
}

std::optional<FastState> try_generate_fast_from(std::span<const uint64_t> hashes, uint64_t seed) {
  const size_t n = hashes.size();
  if (n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  if (n == 0) return FastState{seed, {}, {}, {}};
  const uint32_t n32 = static_cast<uint32_t>(n);
  const uint32_t b = fast_bucket_count(n);

  // Each member's tag, taken while its hash is at hand: read back by entry at
  // the end, the hashes would be read in random order.
  std::vector<uint8_t> tags(n);
  placement::Plan plan = placement::plan_buckets(
      n32, b, [&](uint32_t i) { return fast_bucket(hashes[i], b); },
      [&](uint32_t i) { return offset(hashes[i], 0, n32); },
      [&](uint32_t i, uint32_t k) { tags[k] = fast_tag(hashes[i]); });

  std::vector<uint64_t> pilots(b, 0);
  {
    PilotPlacer placer(hashes, n32, plan.largest);
    // Empty buckets keep pilot 0.
    const bool placed =
        placement::place_all(plan, [&](Member* keys, uint32_t size, uint32_t bucket) {
          return placer.place(keys, size, pilots[bucket]);
        });
    if (!placed) return std::nullopt;
  }
  placement::release(plan.order);

  FastState state{seed, std::move(pilots), std::vector<uint8_t>(n), std::vector<size_t>(n)};
  for (size_t k = 0; k < n; ++k) {
    const Member& key = plan.members[k];
    state.slots[key.word] = key.entry;
    state.tags[key.word] = tags[k];
  }
  return state;
}

}  // namespace zuk
