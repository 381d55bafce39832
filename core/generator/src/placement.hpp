// What the two displacement searches share: the occupied-slot bitmap with its
// window scans, and the grouping of keys into buckets in placement order.
// Internal to the generator.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace zuk::placement {

inline constexpr uint64_t kAllOnes = ~uint64_t{0};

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
    return std::min<uint64_t>(limit,
                              (uint64_t{w} << 6) + static_cast<unsigned>(__builtin_ctzll(x)));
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
inline uint64_t scan_words(const Ring& used, const uint32_t* p, size_t m, uint64_t limit) {
  for (uint64_t off = 0; off < limit; off += 64) {
    uint64_t taken = limit - off >= 64 ? 0 : kAllOnes << (limit - off);
    for (size_t j = 0; j < m && taken != kAllOnes; ++j) taken |= used.run64(p[j] + off);
    if (taken != kAllOnes) return off + static_cast<unsigned>(__builtin_ctzll(~taken));
  }
  return limit;
}

inline uint64_t scan(const Ring& used, const uint32_t* p, size_t m, uint64_t limit) {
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

// A key during placement: a hash word that the search reads (the slot once
// placed) and its entry.
struct Member {
  uint32_t word;
  uint32_t entry;
};

// The keys grouped by bucket in placement order: most keys first, ties by
// bucket number (what a stable sort by size gives), each bucket's keys in
// ascending entry order, so the search reads them front to back.
// The plan's members: n of them, left uninitialised where std::vector would
// zero them first (8 MB at a million keys), as plan_buckets writes every one.
// Not std::unique_ptr: <memory> costs each unity source of the core a
// parse of the stream headers.
class MemberArray {
 public:
  MemberArray() = default;
  explicit MemberArray(size_t n) : p_(new Member[n]) {}
  MemberArray(MemberArray&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  MemberArray& operator=(MemberArray&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  MemberArray(const MemberArray&) = delete;
  MemberArray& operator=(const MemberArray&) = delete;
  ~MemberArray() { delete[] p_; }

  Member& operator[](size_t i) { return p_[i]; }
  Member* get() const { return p_; }

 private:
  Member* p_ = nullptr;
};

struct Plan {
  MemberArray members;
  std::vector<uint32_t> order;            // bucket numbers, in placement order
  std::vector<uint32_t> buckets_of_size;  // by size, 0 to largest
  uint32_t largest;
};

// bucket_of(i) < b is entry i's bucket, word_of(i) its member word; both are
// called in entry order, bucket_of twice per entry. placed(i, k) learns that
// entry i is member k, while entry i's data is at hand.
template <class BucketOf, class WordOf, class Placed>
Plan plan_buckets(uint32_t n, uint32_t b, BucketOf bucket_of, WordOf word_of, Placed placed) {
  Plan plan;
  // A bucket's size, then its offset in `members`.
  std::vector<uint32_t> first(b, 0);
  for (uint32_t i = 0; i < n; ++i) ++first[bucket_of(i)];
  plan.largest = *std::max_element(first.begin(), first.end());
  plan.buckets_of_size.assign(size_t{plan.largest} + 1, 0);
  for (uint32_t size : first) ++plan.buckets_of_size[size];
  plan.order.resize(b);
  {
    // Per size: the next place in `order`, the next offset in `members`.
    std::vector<uint32_t> rank(size_t{plan.largest} + 1), offset(size_t{plan.largest} + 1);
    for (uint32_t size = plan.largest, r = 0, o = 0; size != UINT32_MAX; --size) {
      rank[size] = r;
      offset[size] = o;
      r += plan.buckets_of_size[size];
      o += plan.buckets_of_size[size] * size;
    }
    for (uint32_t i = 0; i < b; ++i) {
      const uint32_t size = first[i];
      plan.order[rank[size]++] = i;
      first[i] = offset[size];
      offset[size] += size;
    }
  }
  // Every element is written below.
  plan.members = MemberArray(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t k = first[bucket_of(i)]++;
    plan.members[k] = Member{word_of(i), i};
    placed(i, k);
  }
  return plan;
}

template <class BucketOf, class WordOf>
Plan plan_buckets(uint32_t n, uint32_t b, BucketOf bucket_of, WordOf word_of) {
  return plan_buckets(n, b, bucket_of, word_of, [](uint32_t, uint32_t) {});
}

// Calls place(keys, size, bucket) for every non-empty bucket in placement
// order; false as soon as one call is.
template <class Place>
bool place_all(Plan& plan, Place place) {
  Member* keys = plan.members.get();
  const uint32_t* bucket = plan.order.data();
  for (uint32_t size = plan.largest; size > 0; --size) {
    for (uint32_t k = 0; k < plan.buckets_of_size[size]; ++k, ++bucket, keys += size) {
      if (!place(keys, size, *bucket)) return false;
    }
  }
  return true;
}

template <class T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace zuk::placement
