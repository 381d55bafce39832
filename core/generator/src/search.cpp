// The fast displacement search. It picks the same pair as the literal search
// (the first (d1, d2) in order that puts a bucket's keys into free, distinct
// slots) without trying the pairs one by one.
//
// For a fixed d1, key j lands in ((c_j + d2) mod 2^32) mod n with
// c_j = f1_j * d1 + f2_j. Until the 32-bit sum wraps, consecutive d2 give
// consecutive slots modulo n; after the wrap the slots restart at 0. With the
// occupied-slot bitmap laid out twice in a row, key j's slots for a run of
// consecutive d2 are consecutive bits, so one load per key tests 56 values of
// d2 at once, and the OR over the bucket's keys shows every d2 of the window
// at which all of them find a free slot. Only such a d2 needs the check that
// the keys do not collide with each other.
//
// The table clusters as it fills (every bucket takes the first free pair),
// so a single key often meets long runs of taken slots; a second bitmap
// level lets it jump over them a few thousand slots at a time.
#include <algorithm>
#include <limits>
#include <utility>

#include "placement.hpp"
#include "zuk/generator.hpp"

namespace zuk {
namespace {

using placement::Member;
using placement::Ring;

constexpr uint64_t kTwo32 = uint64_t{1} << 32;

// x mod d for 32-bit x and d without a division (exact for every d >= 1).
class Mod32 {
 public:
  explicit Mod32(uint32_t d) : m_(std::numeric_limits<uint64_t>::max() / d + 1), d_(d) {}
  uint32_t operator()(uint32_t x) const {
    const uint64_t low = m_ * x;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * d_) >> 64);
  }

 private:
  uint64_t m_;
  uint64_t d_;
};

// Where a key stands at some d2: its slot, and how many more steps of d2 its
// 32-bit sum takes to wrap (effectively never once it has wrapped, since d2
// stays below n).
struct Cursor {
  uint32_t slot;
  uint64_t to_wrap;
};

// Two keys with equal f1 and f2 share a slot under every pair.
bool has_twins(std::span<const Hashes> hashes, const Member* keys, size_t m) {
  std::vector<uint64_t> words(m);
  for (size_t j = 0; j < m; ++j) {
    const Hashes& h = hashes[keys[j].entry];
    words[j] = (uint64_t{h.f1} << 32) | h.f2;
  }
  std::sort(words.begin(), words.end());
  return std::adjacent_find(words.begin(), words.end()) != words.end();
}

// A member's word is its key's f2 (the slot once placed). f1 is needed only
// for the rare rows after the first, and is read from the hash words then.
class DisplacementPlacer {
 public:
  DisplacementPlacer(std::span<const Hashes> hashes, uint32_t n, size_t largest)
      : hashes_(hashes), n_(n), mod_n_(n), used_(n), c_(largest), f1_(largest), at_(largest) {}

  // Places one bucket at the first pair that fits and leaves each key's slot
  // in its member word (f2, not needed any more); false if no pair fits.
  bool place(Member* keys, size_t m, std::pair<uint32_t, uint32_t>& disp) {
    for (size_t j = 0; j < m; ++j) c_[j] = keys[j].word;
    for (uint64_t d1 = 0; d1 < n_; ++d1) {
      if (d1 == 1) {
        // Twins fail every pair; checking only after the first row keeps
        // the check off the common path.
        if (has_twins(hashes_, keys, m)) return false;
        for (size_t j = 0; j < m; ++j) f1_[j] = hashes_[keys[j].entry].f1;
      }
      const uint64_t d2 = m == 1 ? claim_single() : claim(m);
      if (d2 < n_) {
        for (size_t j = 0; j < m; ++j) keys[j].word = at_[j];
        disp = {static_cast<uint32_t>(d1), static_cast<uint32_t>(d2)};
        return true;
      }
      if (d1 == 0) {
        for (size_t j = 0; j < m; ++j) c_[j] += hashes_[keys[j].entry].f1;
      } else {
        for (size_t j = 0; j < m; ++j) c_[j] += f1_[j];
      }
    }
    return false;
  }

 private:
  Cursor cursor(uint32_t c, uint64_t d) const {
    const uint64_t v = c + d;  // the 32-bit sum before it wraps
    if (v < kTwo32) return {mod_n_(static_cast<uint32_t>(v)), kTwo32 - v};
    return {static_cast<uint32_t>(v - kTwo32), kTwo32};  // below d < n already
  }

  // One key: the first d2 at which its slot is free, found by skipping
  // taken runs a word (or a full word group) at a time.
  uint64_t claim_single() {
    const uint64_t d2 = next_free(c_[0], 0);
    if (d2 >= n_) return n_;
    at_[0] = mod_n_(c_[0] + static_cast<uint32_t>(d2));
    used_.set(at_[0]);
    return d2;
  }

  // Several keys: the first d2 at which all find free slots that are
  // distinct; their slots are claimed. n if there is none.
  uint64_t claim(size_t m) {
    uint64_t d = 0;
    while (d < n_) {
      // Steps from d before some key's 32-bit sum wraps; until then each
      // key's slots are consecutive ring bits.
      uint64_t straight = n_ - d;
      for (size_t j = 0; j < m; ++j) {
        const Cursor k = cursor(c_[j], d);
        at_[j] = k.slot;
        straight = std::min(straight, k.to_wrap);
      }
      const uint64_t off = placement::scan(used_, at_.data(), m, straight);
      if (off == straight) {
        d += straight;
        continue;
      }
      const uint64_t t = d + off;
      for (size_t j = 0; j < m; ++j) {
        const uint64_t p = at_[j] + off;
        at_[j] = static_cast<uint32_t>(p >= n_ ? p - n_ : p);
      }
      const uint64_t next = take(m, t);
      if (next == t) return t;
      d = next;
    }
    return n_;
  }

  // Claims the free slots at_ of all keys at d2 = t and returns t, unless two
  // keys share a slot: then nothing is claimed and the result is the first
  // d2 > t at which that pair may separate. Between wraps both slots move by
  // one per step, so their difference mod n stays the same until one of the
  // two sums wraps.
  uint64_t take(size_t m, uint64_t t) {
    for (size_t j = 0; j < m; ++j) {
      if (!used_.test(at_[j])) {
        used_.set(at_[j]);
        continue;
      }
      // All were free, so an earlier key of this bucket holds it.
      size_t i = 0;
      while (at_[i] != at_[j]) ++i;
      for (size_t k = 0; k < j; ++k) used_.clear(at_[k]);
      uint64_t next = n_;
      for (uint32_t c : {c_[i], c_[j]}) {
        const uint64_t wrap = kTwo32 - c;  // the d2 at which c + d2 wraps
        if (c != 0 && wrap > t) next = std::min(next, wrap);
      }
      return next;
    }
    return t;
  }

  // The first d2 >= d, below n, that puts a key with offset c into a free
  // slot, or n.
  uint64_t next_free(uint32_t c, uint64_t d) const {
    const Cursor k = cursor(c, d);
    const uint64_t straight = std::min(n_ - d, k.to_wrap);
    const uint64_t z = used_.next_clear(k.slot, k.slot + straight);
    if (z < k.slot + straight) return d + (z - k.slot);
    d += straight;
    if (d >= n_) return n_;
    // The sum has wrapped: the slots start again at 0, and never pass n.
    return d + used_.next_clear(0, n_ - d);
  }

  std::span<const Hashes> hashes_;
  uint64_t n_;
  Mod32 mod_n_;
  Ring used_;
  // Per bucket: offsets displace(f1, f2, d1, 0), f1 after the first row,
  // and slots at some d2.
  std::vector<uint32_t> c_;
  std::vector<uint32_t> f1_;
  std::vector<uint32_t> at_;
};

}  // namespace

std::optional<HashState> try_generate_hash_from(std::span<const Hashes> hashes, uint64_t key) {
  const size_t n = hashes.size();
  // Slots are 32-bit remainders; a larger table cannot satisfy the slot rule.
  if (n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  if (n == 0) return HashState{key, {}, {}};
  const uint32_t n32 = static_cast<uint32_t>(n);
  const uint32_t b = static_cast<uint32_t>((n + 4) / 5);
  const Mod32 mod_b(b);

  placement::Plan plan = placement::plan_buckets(
      n32, b, [&](uint32_t i) { return mod_b(hashes[i].g); },
      [&](uint32_t i) { return hashes[i].f2; });

  std::vector<std::pair<uint32_t, uint32_t>> disps(b, {0, 0});
  {
    DisplacementPlacer placer(hashes, n32, plan.largest);
    // Empty buckets keep (0, 0).
    const bool placed =
        placement::place_all(plan, [&](Member* keys, uint32_t size, uint32_t bucket) {
          return placer.place(keys, size, disps[bucket]);
        });
    if (!placed) return std::nullopt;
  }
  placement::release(plan.order);

  HashState state{key, std::move(disps), std::vector<size_t>(n)};
  for (size_t k = 0; k < n; ++k) state.slots[plan.members[k].word] = plan.members[k].entry;
  return state;
}

}  // namespace zuk
