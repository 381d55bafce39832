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
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "zuk/generator.hpp"

namespace zuk {
namespace {

constexpr uint64_t kTwo32 = uint64_t{1} << 32;
constexpr uint64_t kAllOnes = ~uint64_t{0};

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

// A key during placement: its f2 (the slot once placed) and its entry. f1
// is needed only for the rare rows after the first, and is read from the
// hash words then.
struct Member {
  uint32_t f2;
  uint32_t entry;
};

// The occupied slots, laid out twice in a row (bit p and bit p + n both
// stand for slot p), so that the slots of consecutive d2 are consecutive bits
// even where they pass the end of the table. A second level has one bit per
// word that is completely occupied, to cross long taken runs quickly.
class Ring {
 public:
  explicit Ring(uint32_t n)
      : n_(n),
        nwords_((2 * size_t{n} + 63) / 64),
        words_(nwords_ + 1, 0),  // a spare word for reads past the last bit
        full_((nwords_ + 63) / 64, 0) {
    // Bits past the end count as occupied, so the last word can fill up.
    if ((2 * size_t{n}) % 64 != 0) set_bits(nwords_ - 1, kAllOnes << ((2 * size_t{n}) % 64));
  }

  void set(uint32_t slot) {
    set_bits(slot >> 6, uint64_t{1} << (slot & 63));
    const size_t p = size_t{slot} + n_;
    set_bits(p >> 6, uint64_t{1} << (p & 63));
  }

  void clear(uint32_t slot) {
    clear_bit(slot);
    clear_bit(size_t{slot} + n_);
  }

  bool test(uint32_t slot) const { return (words_[slot >> 6] >> (slot & 63)) & 1; }

  // Bits [p, p + 64) in the low bits; p < 2n.
  uint64_t run64(size_t p) const {
    const size_t w = p >> 6;
    const unsigned o = p & 63;
    // Two shifts, so that o = 0 needs no branch.
    return (words_[w] >> o) | ((words_[w + 1] << 1) << (63 - o));
  }

  // The bitmap as bytes: on a little-endian machine ring bit p is bit p % 8
  // of byte p / 8. Eight bytes may be read from any byte that holds a ring
  // bit.
  const unsigned char* bytes() const {
    return reinterpret_cast<const unsigned char*>(words_.data());
  }

  // The first clear bit in [from, limit), or limit; limit <= 2n.
  uint64_t next_clear(uint64_t from, uint64_t limit) const {
    if (from >= limit) return limit;
    size_t w = from >> 6;
    uint64_t x = ~words_[w] & (kAllOnes << (from & 63));
    if (x == 0) {
      w = next_open_word(w + 1, (limit + 63) >> 6);
      if (w >= nwords_) return limit;
      x = ~words_[w];
    }
    return std::min<uint64_t>(limit, (uint64_t{w} << 6) + static_cast<unsigned>(__builtin_ctzll(x)));
  }

 private:
  void set_bits(size_t w, uint64_t bits) {
    words_[w] |= bits;
    if (words_[w] == kAllOnes) full_[w >> 6] |= uint64_t{1} << (w & 63);
  }

  void clear_bit(size_t p) {
    words_[p >> 6] &= ~(uint64_t{1} << (p & 63));
    full_[p >> 12] &= ~(uint64_t{1} << ((p >> 6) & 63));
  }

  // The first word in [w, word_limit) that has a clear bit, or nwords_.
  size_t next_open_word(size_t w, size_t word_limit) const {
    if (w >= word_limit) return nwords_;
    size_t sw = w >> 6;
    uint64_t y = ~full_[sw] & (kAllOnes << (w & 63));
    while (y == 0) {
      if (++sw >= full_.size() || (sw << 6) >= word_limit) return nwords_;
      y = ~full_[sw];
    }
    const size_t found = (sw << 6) + static_cast<unsigned>(__builtin_ctzll(y));
    return found < word_limit ? found : nwords_;
  }

  size_t n_;
  size_t nwords_;
  std::vector<uint64_t> words_;
  std::vector<uint64_t> full_;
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

// The first offset in [0, limit) at which none of the m keys, key j at ring
// position p[j] + offset, meets a taken slot; limit if there is none.
//
// A window is 56 offsets: one unaligned 8-byte load per key, shifted by at
// most 7 bits, covers it, and since 56 bits are whole bytes the shift of a
// key stays the same from window to window.
constexpr uint64_t kWindow = 56;

// Little-endian only (see Ring::bytes). M keys, unrolled so that the
// pointers and shifts stay in registers.
template <size_t... J>
uint64_t scan_fixed(const Ring& used, const uint32_t* p, uint64_t limit,
                    std::index_sequence<J...>) {
  constexpr size_t M = sizeof...(J);
  const unsigned char* base[M];
  unsigned shift[M];
  for (size_t j = 0; j < M; ++j) {
    base[j] = used.bytes() + (p[j] >> 3);
    shift[j] = p[j] & 7;
  }
  auto load = [](const unsigned char* at) {
    uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
  };
  uint64_t off = 0, byte = 0;
  for (; off + kWindow <= limit; off += kWindow, byte += kWindow / 8) {
    const uint64_t taken = (kAllOnes << kWindow) | ((load(base[J] + byte) >> shift[J]) | ...);
    if (taken != kAllOnes) return off + static_cast<unsigned>(__builtin_ctzll(~taken));
  }
  if (off < limit) {
    const uint64_t taken = (kAllOnes << (limit - off)) | ((load(base[J] + byte) >> shift[J]) | ...);
    if (taken != kAllOnes) return off + static_cast<unsigned>(__builtin_ctzll(~taken));
  }
  return limit;
}

// The same with one aligned-word extraction per key and window.
uint64_t scan_words(const Ring& used, const uint32_t* p, size_t m, uint64_t limit) {
  for (uint64_t off = 0; off < limit; off += 64) {
    uint64_t taken = limit - off >= 64 ? 0 : kAllOnes << (limit - off);
    for (size_t j = 0; j < m && taken != kAllOnes; ++j) taken |= used.run64(p[j] + off);
    if (taken != kAllOnes) return off + static_cast<unsigned>(__builtin_ctzll(~taken));
  }
  return limit;
}

uint64_t scan(const Ring& used, const uint32_t* p, size_t m, uint64_t limit) {
  if constexpr (std::endian::native == std::endian::little) {
    switch (m) {
      case 2: return scan_fixed(used, p, limit, std::make_index_sequence<2>());
      case 3: return scan_fixed(used, p, limit, std::make_index_sequence<3>());
      case 4: return scan_fixed(used, p, limit, std::make_index_sequence<4>());
      case 5: return scan_fixed(used, p, limit, std::make_index_sequence<5>());
      case 6: return scan_fixed(used, p, limit, std::make_index_sequence<6>());
      case 7: return scan_fixed(used, p, limit, std::make_index_sequence<7>());
      case 8: return scan_fixed(used, p, limit, std::make_index_sequence<8>());
      default: break;  // larger buckets are rare
    }
  }
  return scan_words(used, p, m, limit);
}

class Placer {
 public:
  Placer(std::span<const Hashes> hashes, uint32_t n, size_t largest)
      : hashes_(hashes), n_(n), mod_n_(n), used_(n), c_(largest), f1_(largest), at_(largest) {}

  // Places one bucket at the first pair that fits and leaves each key's slot
  // in its f2 (not needed any more); false if no pair fits.
  bool place(Member* keys, size_t m, std::pair<uint32_t, uint32_t>& disp) {
    for (size_t j = 0; j < m; ++j) c_[j] = keys[j].f2;
    for (uint64_t d1 = 0; d1 < n_; ++d1) {
      if (d1 == 1) {
        // Twins fail every pair; checking only after the first row keeps
        // the check off the common path.
        if (has_twins(hashes_, keys, m)) return false;
        for (size_t j = 0; j < m; ++j) f1_[j] = hashes_[keys[j].entry].f1;
      }
      const uint64_t d2 = m == 1 ? claim_single() : claim(m);
      if (d2 < n_) {
        for (size_t j = 0; j < m; ++j) keys[j].f2 = at_[j];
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
      const uint64_t off = scan(used_, at_.data(), m, straight);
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

template <class T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

std::optional<HashState> try_generate_hash_from(std::span<const Hashes> hashes, uint64_t key) {
  const size_t n = hashes.size();
  // Slots are 32-bit remainders; a larger table cannot satisfy the slot rule.
  if (n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  if (n == 0) return HashState{key, {}, {}};
  const uint32_t n32 = static_cast<uint32_t>(n);
  const uint32_t b = static_cast<uint32_t>((n + 4) / 5);
  const Mod32 mod_b(b);

  // Bucket sizes, then the placement order: most keys first, ties by bucket
  // number (what a stable sort by size gives).
  std::vector<uint32_t> first(b, 0);  // a bucket's size, then its offset in `members`
  for (const Hashes& h : hashes) ++first[mod_b(h.g)];
  const uint32_t largest = *std::max_element(first.begin(), first.end());
  std::vector<uint32_t> buckets_of_size(size_t{largest} + 1, 0);
  for (uint32_t size : first) ++buckets_of_size[size];
  std::vector<uint32_t> order(b);
  {
    // Per size: the next place in `order`, the next offset in `members`.
    std::vector<uint32_t> rank(size_t{largest} + 1), offset(size_t{largest} + 1);
    for (uint32_t size = largest, r = 0, o = 0; size != UINT32_MAX; --size) {
      rank[size] = r;
      offset[size] = o;
      r += buckets_of_size[size];
      o += buckets_of_size[size] * size;
    }
    for (uint32_t i = 0; i < b; ++i) {
      const uint32_t size = first[i];
      order[rank[size]++] = i;
      first[i] = offset[size];
      offset[size] += size;
    }
  }

  // The keys in placement order, each bucket's in ascending entry order, so
  // the search reads them front to back. Every element is written below.
  std::unique_ptr<Member[]> members(new Member[n]);
  for (uint32_t i = 0; i < n32; ++i) {
    const Hashes& h = hashes[i];
    members[first[mod_b(h.g)]++] = Member{h.f2, i};
  }
  release(first);

  std::vector<std::pair<uint32_t, uint32_t>> disps(b, {0, 0});
  {
    Placer placer(hashes, n32, largest);
    Member* keys = members.get();
    const uint32_t* bucket = order.data();
    // Empty buckets come last and keep (0, 0).
    for (uint32_t size = largest; size > 0; --size) {
      for (uint32_t k = 0; k < buckets_of_size[size]; ++k, ++bucket, keys += size) {
        if (!placer.place(keys, size, disps[*bucket])) return std::nullopt;
      }
    }
  }
  release(order);

  HashState state{key, std::move(disps), std::vector<size_t>(n)};
  for (size_t k = 0; k < n; ++k) state.slots[members[k].f2] = members[k].entry;
  return state;
}

}  // namespace zuk
