// Zuk's static perfect-hash tables for C++20: the maps and sets that
// `zuk-gen --lang c++` writes, one probe per lookup, usable in constant
// expressions, never allocating. Header-only, standard library only.
//
//   zuk::map<K, V>, zuk::set<K>                  SipHash-1-3, the layout of zuk::Map
//   zuk::fast_map<K, V>, zuk::fast_set<K>        the fast family, that of zuk::FastMap
//   zuk::ordered_map<K, V>, zuk::ordered_set<K>  the fast family with the input order
//                                                beside it, that of zuk::OrderedMap
//
// The fast and ordered tables take a third parameter, zuk::ignore_ascii_case,
// for text and byte keys found whatever their ASCII case:
// zuk::fast_map<std::string_view, V, zuk::ignore_ascii_case>.
//
// A table does not own its entries: it views arrays of static storage (the
// generated header defines them), so it is cheap to copy and to pass by value.
// Keys: std::string_view (text and byte strings alike), char32_t, bool, the
// fixed-width integers, zuk::int128 and zuk::uint128 (the compiler's
// __int128 types), std::array<std::uint8_t, N>. For g++ and clang.
//
// Longer than the house's 700 lines: the one header that generated tables
// include, whose maps, sets and ordered tables share its key traits, layouts
// and probe; the hashes are in table_hash.hpp.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
#include <stdexcept>
#define ZUK_TABLE_EXCEPTIONS 1
#endif

#include "zuk/table_hash.hpp"

namespace zuk {

// 128-bit keys in generated tables, from their halves (C++ has no literals
// of that width).
constexpr uint128 u128(std::uint64_t hi, std::uint64_t lo) {
  return static_cast<uint128>(hi) << 64 | lo;
}
constexpr int128 i128(std::uint64_t hi, std::uint64_t lo) {
  return static_cast<int128>(u128(hi, lo));
}

namespace detail {

template <class T>
struct is_byte_array : std::false_type {};
template <std::size_t N>
struct is_byte_array<std::array<std::uint8_t, N>> : std::true_type {};

template <class T>
inline constexpr bool is_int128 = std::is_same_v<T, int128> || std::is_same_v<T, uint128>;

template <class T>
inline constexpr bool is_integer = (std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                    !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
                                    !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                                    !std::is_same_v<T, char32_t>) ||
                                   is_int128<T>;

}  // namespace detail

// The key types a table can have. Keys hash by their encoding as in Rust:
// the bytes of a string, an integer's little-endian bytes at its width, a
// char32_t as 4 bytes, a bool as one byte.
template <class K>
concept table_key = std::is_same_v<K, std::string_view> || std::is_same_v<K, char32_t> ||
    std::is_same_v<K, bool> || detail::is_integer<K> || detail::is_byte_array<K>::value;

namespace detail {

// An integer-like key's bits, zero-extended, and its width in bytes.
template <class K>
constexpr auto bits_of(const K& k) {
  if constexpr (std::is_same_v<K, bool>) {
    return std::uint64_t{k ? 1u : 0u};
  } else if constexpr (std::is_same_v<K, char32_t>) {
    return std::uint64_t{static_cast<std::uint32_t>(k)};
  } else if constexpr (sizeof(K) > 8) {
    return static_cast<uint128>(k);
  } else {
    return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<K>>(k));
  }
}

template <class K>
ZUK_ALWAYS_INLINE constexpr hashing::SipWords sip_hash(const K& k, std::uint64_t key) {
  if constexpr (std::is_same_v<K, std::string_view>) {
    return hashing::sip_bytes(k.data(), k.size(), key);
  } else if constexpr (is_byte_array<K>::value) {
    return hashing::sip_bytes(k.data(), k.size(), key);
  } else {
    const auto v = bits_of(k);
    unsigned char buf[sizeof(K)] = {};
    for (std::size_t i = 0; i < sizeof(K); ++i) buf[i] = static_cast<unsigned char>(v >> (8 * i));
    return hashing::sip_bytes(buf, sizeof(K), key);
  }
}

template <class K>
ZUK_ALWAYS_INLINE constexpr std::uint64_t fast_hash(const K& k, std::uint64_t seed) {
  if constexpr (std::is_same_v<K, std::string_view>) {
    return hashing::fast_bytes(k.data(), k.size(), seed);
  } else if constexpr (is_byte_array<K>::value) {
    return hashing::fast_bytes(k.data(), k.size(), seed);
  } else if constexpr (sizeof(K) > 8) {
    const uint128 v = bits_of(k);
    return hashing::hash_pair(static_cast<std::uint64_t>(v), static_cast<std::uint64_t>(v >> 64),
                              16, seed);
  } else {
    return hashing::hash_word(bits_of(k), sizeof(K), seed);
  }
}

// a == b for strings of n bytes, inline up to 16: the call to memcmp that ==
// makes would cost a short key's lookup about as much as the rest of it.
// The query's words are those its hash has just read, with the same
// branches on the length, so only the stored key's are loaded anew.
ZUK_ALWAYS_INLINE bool bytes_equal(const char* a, const char* b, std::size_t n) noexcept {
  using hashing::load32;
  using hashing::load64;
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n > 8) return ((load64(a) ^ load64(b)) | (load64(a + n - 8) ^ load64(b + n - 8))) == 0;
  if (n >= 4) return ((load32(a) ^ load32(b)) | (load32(a + n - 4) ^ load32(b + n - 4))) == 0;
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

template <class K>
ZUK_ALWAYS_INLINE constexpr bool key_equal(const K& a, const K& b) noexcept {
  if constexpr (std::is_same_v<K, std::string_view>) {
    if (!std::is_constant_evaluated()) {
      return a.size() == b.size() && bytes_equal(b.data(), a.data(), a.size());
    }
  }
  return a == b;
}

// 0x20 in every byte of w that is an ASCII letter of either case, 0
// elsewhere. With bit 5 cleared (and bit 7, tested apart), a letter is a byte
// from 'A' to 'Z': two biased sums tell it, and no sum carries into the next
// byte. w | ascii_letters(w) is hashing::fold_ascii_word(w).
constexpr std::uint64_t ascii_letters(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t x = w & (0x5F * kOnes);
  const std::uint64_t at_least_a = x + (0x80 - 'A') * kOnes;
  const std::uint64_t above_z = x + (0x80 - 'Z' - 1) * kOnes;
  return ((at_least_a ^ above_z) & ~w & (0x80 * kOnes)) >> 2;
}

// Whether the stored word k holds the bytes of the query word q but for ASCII
// case, l being ascii_letters(q): they may differ in bit 5 of q's letters
// only. The stored key is not folded.
constexpr bool same_folded(std::uint64_t k, std::uint64_t q, std::uint64_t l) {
  return ((k ^ q) & ~l) == 0;
}

// The stored key k and the query q, both of n bytes, are equal once ASCII
// letters are folded (every other byte compared exactly), a word at a time,
// the words read as the folded hash reads them.
template <class B>
ZUK_ALWAYS_INLINE constexpr bool folded_equal(const B* k, const B* q, std::size_t n) noexcept {
  using hashing::load64;
  auto same = [k, q](std::size_t i) {
    const std::uint64_t w = load64(q + i);
    return same_folded(load64(k + i), w, ascii_letters(w));
  };
  if (n > 16) {
    for (std::size_t i = 0; n - i > 16; i += 16)
      if (!same(i) || !same(i + 8)) return false;
    return same(n - 16) && same(n - 8);
  }
  if (n > 8) return same(0) && same(n - 8);
  const std::uint64_t w = hashing::short_word(q, n);
  return same_folded(hashing::short_word(k, n), w, ascii_letters(w));
}

}  // namespace detail

// How a fast or ordered table matches keys: exactly (the default), or with
// the ASCII letters of either case taken as equal, every other byte (those
// from 0x80 up too) compared exactly, so "\u00c9" and "\u00e9" stay different.
// Only text and byte keys have an ASCII case.
struct exact_match {};
struct ignore_ascii_case {};

template <class K>
concept ascii_key = std::is_same_v<K, std::string_view> || detail::is_byte_array<K>::value;

// A layout is where a table's hash and comparison come from: slot(k, n) is
// the one slot of a table of n that can hold k (n if none), whose key is then
// compared exactly; or, for keys compared otherwise, find(k, n, key_at, s):
// whether k is in the table, at slot s, key_at(i) giving the key stored for
// slot i (a pointer, null for none).

// A SipHash table's layout: the hash key and one displacement pair per
// bucket. The slot of a key is displace(f1, f2, d1, d2) % n with (d1, d2)
// the pair of bucket g % buckets.
struct displacement {
  std::uint32_t d1, d2;
};

struct sip_layout {
  std::uint64_t key = 0;
  std::span<const displacement> disps;

  // The one slot that can hold k, or n.
  template <table_key K>
  ZUK_ALWAYS_INLINE constexpr std::size_t slot(const K& k, std::size_t n) const noexcept {
    const auto buckets = static_cast<std::uint32_t>(disps.size());
    if (n == 0 || buckets == 0) return n;
    const hashing::SipWords h = detail::sip_hash(k, key);
    const displacement d = disps[h.g % buckets];
    return hashing::displace(h.f1, h.f2, d.d1, d.d2) % static_cast<std::uint32_t>(n);
  }
};

// A fast table's layout: the seed, one pilot word per bucket and one tag
// byte per slot; most misses stop at the tag.
struct fast_layout {
  std::uint64_t seed = 0;
  std::span<const std::uint64_t> pilots;
  std::span<const std::uint8_t> tags;

  template <table_key K>
  ZUK_ALWAYS_INLINE constexpr std::size_t slot(const K& k, std::size_t n) const noexcept {
    if (pilots.empty() || tags.size() != n) return n;
    const std::uint64_t h = detail::fast_hash(k, seed);
    const std::uint64_t pilot =
        pilots[hashing::fast_bucket(h, static_cast<std::uint32_t>(pilots.size()))];
    const std::uint32_t s = hashing::fast_slot(h, pilot, static_cast<std::uint32_t>(n));
    return tags[s] == hashing::fast_tag(h) ? s : n;
  }
};

// The layout of a fast table that ignores ASCII case: that of fast_layout,
// its keys hashed folded (hashing::fast_bytes_folded) and compared folded.
struct fast_folded_layout {
  using compares_itself = void;
  std::uint64_t seed = 0;
  std::span<const std::uint64_t> pilots;
  std::span<const std::uint8_t> tags;

  template <ascii_key K>
  ZUK_ALWAYS_INLINE constexpr std::size_t slot(const K& k, std::size_t n) const noexcept {
    if (pilots.empty() || tags.size() != n) return n;
    return probe(hashing::fast_bytes_folded(k.data(), k.size(), seed), n);
  }

  // The hash, the probe and the comparison per length class, as the hash
  // reads the query: its words are loaded once for the hash and for the
  // comparison. Under the coarse rule a stored key written in the query's
  // case matches on the words alone; only another case needs the letters.
  // Under the exact rule the letters fold the query for the hash as well.
  template <ascii_key K, class KeyAt>
  ZUK_ALWAYS_INLINE constexpr bool find(const K& q, std::size_t n, KeyAt key_at,
                                        std::size_t& s) const noexcept {
    using detail::ascii_letters;
    using hashing::load64;
    using hashing::short_word;
    if (pilots.empty() || tags.size() != n) return false;
    const auto* p = q.data();
    const std::size_t len = q.size();
    // The bytes of the key stored for slot s, if it has the query's length.
    auto stored = [&](std::size_t s) -> decltype(p) {
      if (s >= n) return nullptr;
      const K* k = key_at(s);
      return k && k->size() == len ? k->data() : nullptr;
    };
    const bool exact = seed & hashing::kExactFoldSeed;
    auto fold = [exact](std::uint64_t w) {
      return exact ? w | ascii_letters(w) : hashing::coarse_fold_word(w);
    };
    // k, the stored word, equals the query word w but for ASCII case.
    auto same = [](std::uint64_t k, std::uint64_t w) {
      return k == w || detail::same_folded(k, w, ascii_letters(w));
    };
    if (len <= 8) {
      const std::uint64_t w = short_word(p, len);
      s = probe(hashing::hash_word(fold(w), len, seed), n);
      const auto* k = stored(s);
      return k && same(short_word(k, len), w);
    }
    if (len <= 16) {
      const std::uint64_t a = load64(p), b = load64(p + len - 8);
      s = probe(hashing::hash_pair(fold(a), fold(b), len, seed), n);
      const auto* k = stored(s);
      if (!k) return false;
      const std::uint64_t ka = load64(k), kb = load64(k + len - 8);
      return (ka == a && kb == b) || (same(ka, a) && same(kb, b));
    }
    s = probe(hashing::fast_bytes_folded(p, len, seed), n);
    const auto* k = stored(s);
    return k && detail::folded_equal(k, p, len);
  }

  // Whether two keys are equal but for ASCII case.
  template <ascii_key K>
  ZUK_ALWAYS_INLINE static constexpr bool equal(const K& stored, const K& query) noexcept {
    return stored.size() == query.size() &&
           detail::folded_equal(stored.data(), query.data(), query.size());
  }

 private:
  ZUK_ALWAYS_INLINE constexpr std::size_t probe(std::uint64_t h, std::size_t n) const noexcept {
    const std::uint64_t pilot =
        pilots[hashing::fast_bucket(h, static_cast<std::uint32_t>(pilots.size()))];
    const std::uint32_t s = hashing::fast_slot(h, pilot, static_cast<std::uint32_t>(n));
    return tags[s] == hashing::fast_tag(h) ? s : n;
  }
};

namespace detail {

// A layout with a find of its own: the hash and the comparison share work.
template <class Layout>
concept compares_itself = requires {
  typename Layout::compares_itself;
};

// The slot of key k in a table of n slots, or n: the layout's probe, then the
// key stored there, key_at(i) (nullptr when slot i holds none), compared; or
// the layout's own find, where the hash and the comparison share work.
template <class Layout, class K, class KeyAt>
ZUK_ALWAYS_INLINE constexpr std::size_t find_slot(const Layout& layout, const K& k, std::size_t n,
                                                  KeyAt key_at) noexcept {
  if constexpr (compares_itself<Layout>) {
    std::size_t s = 0;
    return layout.find(k, n, key_at, s) ? s : n;
  } else {
    const std::size_t s = layout.slot(k, n);
    if (s >= n) return n;
    const K* stored = key_at(s);
    return stored && key_equal(*stored, k) ? s : n;
  }
}

template <class Layout, table_key K, class V>
class basic_map {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using size_type = std::size_t;
  using const_reference = const value_type&;
  using const_iterator = const value_type*;
  using iterator = const_iterator;
  using layout_type = Layout;

  constexpr basic_map(Layout layout, std::span<const value_type> entries) noexcept
      : layout_(layout), entries_(entries) {}

  // The entry with key k, or end().
  ZUK_ALWAYS_INLINE constexpr const_iterator find(const K& k) const noexcept {
    auto key_at = [this](std::size_t i) { return &entries_[i].first; };
    return entries_.data() + find_slot(layout_, k, entries_.size(), key_at);
  }
  constexpr bool contains(const K& k) const noexcept { return find(k) != end(); }
  constexpr size_type count(const K& k) const noexcept { return contains(k) ? 1 : 0; }

#ifdef ZUK_TABLE_EXCEPTIONS
  // The value of key k; std::out_of_range if there is none.
  constexpr const V& at(const K& k) const {
    const_iterator e = find(k);
    if (e == end()) throw std::out_of_range("zuk: key not in table");
    return e->second;
  }
#endif

  // Entries in slot order.
  constexpr const_iterator begin() const noexcept { return entries_.data(); }
  constexpr const_iterator end() const noexcept { return entries_.data() + entries_.size(); }
  constexpr const_iterator cbegin() const noexcept { return begin(); }
  constexpr const_iterator cend() const noexcept { return end(); }
  constexpr size_type size() const noexcept { return entries_.size(); }
  [[nodiscard]] constexpr bool empty() const noexcept { return entries_.empty(); }

  constexpr const Layout& layout() const noexcept { return layout_; }

 private:
  Layout layout_;
  std::span<const value_type> entries_;
};

template <class Layout, table_key K>
class basic_set {
 public:
  using key_type = K;
  using value_type = K;
  using size_type = std::size_t;
  using const_reference = const K&;
  using const_iterator = const K*;
  using iterator = const_iterator;
  using layout_type = Layout;

  constexpr basic_set(Layout layout, std::span<const K> keys) noexcept
      : layout_(layout), keys_(keys) {}

  // The stored key equal to k, or end().
  ZUK_ALWAYS_INLINE constexpr const_iterator find(const K& k) const noexcept {
    auto key_at = [this](std::size_t i) { return &keys_[i]; };
    return keys_.data() + find_slot(layout_, k, keys_.size(), key_at);
  }
  constexpr bool contains(const K& k) const noexcept { return find(k) != end(); }
  constexpr size_type count(const K& k) const noexcept { return contains(k) ? 1 : 0; }

  // Keys in slot order.
  constexpr const_iterator begin() const noexcept { return keys_.data(); }
  constexpr const_iterator end() const noexcept { return keys_.data() + keys_.size(); }
  constexpr const_iterator cbegin() const noexcept { return begin(); }
  constexpr const_iterator cend() const noexcept { return end(); }
  constexpr size_type size() const noexcept { return keys_.size(); }
  [[nodiscard]] constexpr bool empty() const noexcept { return keys_.empty(); }

  constexpr const Layout& layout() const noexcept { return layout_; }

 private:
  Layout layout_;
  std::span<const K> keys_;
};

// An ordered table's iterator: its entries in input order. It holds the
// entry it is at, so that a found entry is read as a fast table's is, and
// its position, which it moves by; past the end it is at no entry. Where
// the entries lie in slot order (`order` not null) the entry at position i
// is entries[order[i]]; a slot past the entries (only in a hand-built
// table) reads as the entry at i. Copies of the table's spans, not the
// table, so that an iterator outlives a copy of its table as a pointer did.
template <class Layout, table_key K, class Element>
class ordered_table;

template <class Element>
class ordered_iterator {
 public:
  using iterator_concept = std::random_access_iterator_tag;
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Element;
  using difference_type = std::ptrdiff_t;
  using pointer = const Element*;
  using reference = const Element&;

  constexpr ordered_iterator() noexcept = default;

  constexpr reference operator*() const noexcept { return *at_; }
  constexpr pointer operator->() const noexcept { return at_; }
  constexpr reference operator[](difference_type k) const noexcept { return *(*this + k); }

  constexpr ordered_iterator& operator++() noexcept { return seek(i_ + 1); }
  constexpr ordered_iterator& operator--() noexcept { return seek(i_ - 1); }
  constexpr ordered_iterator operator++(int) noexcept {
    ordered_iterator old = *this;
    ++*this;
    return old;
  }
  constexpr ordered_iterator operator--(int) noexcept {
    ordered_iterator old = *this;
    --*this;
    return old;
  }
  // Positions wrap as unsigned numbers: one before the first is past the end
  // too, and nothing is read there.
  constexpr ordered_iterator& operator+=(difference_type k) noexcept {
    return seek(i_ + static_cast<std::size_t>(k));
  }
  constexpr ordered_iterator& operator-=(difference_type k) noexcept {
    return seek(i_ - static_cast<std::size_t>(k));
  }
  friend constexpr ordered_iterator operator+(ordered_iterator it, difference_type k) noexcept {
    return it += k;
  }
  friend constexpr ordered_iterator operator+(difference_type k, ordered_iterator it) noexcept {
    return it += k;
  }
  friend constexpr ordered_iterator operator-(ordered_iterator it, difference_type k) noexcept {
    return it -= k;
  }
  friend constexpr difference_type operator-(const ordered_iterator& a,
                                             const ordered_iterator& b) noexcept {
    return static_cast<difference_type>(a.i_ - b.i_);
  }

  // Equal at the same entry (so that find(k) != end() reads no position);
  // ordered by position.
  friend constexpr bool operator==(const ordered_iterator& a, const ordered_iterator& b) noexcept {
    return a.at_ == b.at_;
  }
  friend constexpr std::strong_ordering operator<=>(const ordered_iterator& a,
                                                    const ordered_iterator& b) noexcept {
    return a.i_ <=> b.i_;
  }

 private:
  template <class, table_key, class>
  friend class ordered_table;

  constexpr ordered_iterator(const Element* entries, const std::uint16_t* order, std::size_t n,
                             std::size_t i, const Element* at) noexcept
      : at_(at), entries_(entries), order_(order), n_(n), i_(i) {}
  constexpr ordered_iterator(const Element* entries, const std::uint16_t* order, std::size_t n,
                             std::size_t i) noexcept
      : entries_(entries), order_(order), n_(n) {
    seek(i);
  }

  constexpr ordered_iterator& seek(std::size_t i) noexcept {
    i_ = i;
    if (i >= n_) {
      at_ = nullptr;
    } else if (order_) {
      const std::size_t s = order_[i];
      at_ = entries_ + (s < n_ ? s : i);
    } else {
      at_ = entries_ + i;
    }
    return *this;
  }

  const Element* at_ = nullptr;
  const Element* entries_ = nullptr;
  const std::uint16_t* order_ = nullptr;  // null: the entries lie in input order
  std::size_t n_ = 0;
  std::size_t i_ = 0;
};

// An ordered table: the fast layout, the entries (a map's pairs, a set's
// keys) and their input order, in one of two layouts that `indices` tells
// apart. Without indices (as zuk-gen writes tables of up to 65,536 entries)
// the entries lie in slot order as a fast table's do, order[i] is the slot
// of the i-th entry in input order and positions[slot] the position of the
// entry in that slot: a lookup is a fast table's. With indices (larger
// tables) the entries lie in input order and indices[slot] is the position
// of the entry in that slot: one load more per lookup. A table whose arrays
// do not have one item per entry holds nothing.
template <class Layout, table_key K, class Element>
class ordered_table {
 public:
  using key_type = K;
  using value_type = Element;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using const_reference = const Element&;
  using const_iterator = ordered_iterator<Element>;
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using reverse_iterator = const_reverse_iterator;
  using layout_type = Layout;

  constexpr ordered_table(Layout layout, std::span<const std::uint16_t> order,
                          std::span<const std::uint16_t> positions,
                          std::span<const std::uint32_t> indices,
                          std::span<const Element> entries) noexcept
      : layout_(layout),
        order_(order),
        positions_(positions),
        indices_(indices),
        entries_(fits(order, positions, indices, entries.size()) ? entries : entries.first(0)) {}
  // A table with its entries in input order.
  constexpr ordered_table(Layout layout, std::span<const std::uint32_t> indices,
                          std::span<const Element> entries) noexcept
      : ordered_table(layout, {}, {}, indices, entries) {}

  // The entry with key k, or end(). find(k) - begin() is its position.
  ZUK_ALWAYS_INLINE constexpr const_iterator find(const K& k) const noexcept {
    const std::size_t at = locate(k);
    if (at >= entries_.size()) return end();
    return const_iterator(entries_.data(), order_data(), entries_.size(), position_of(at),
                          entries_.data() + at);
  }
  constexpr bool contains(const K& k) const noexcept { return locate(k) < entries_.size(); }
  constexpr size_type count(const K& k) const noexcept { return contains(k) ? 1 : 0; }

  // The position of key k in input order, counting from 0.
  ZUK_ALWAYS_INLINE constexpr std::optional<size_type> index_of(const K& k) const noexcept {
    const std::size_t at = locate(k);
    if (at >= entries_.size()) return std::nullopt;
    const std::size_t position = position_of(at);
    if (position >= entries_.size()) return std::nullopt;
    return position;
  }
  // The entry at position i in input order, or end() when i >= size().
  constexpr const_iterator nth(size_type i) const noexcept {
    return const_iterator(entries_.data(), order_data(), entries_.size(), i);
  }

  // Entries in input order.
  constexpr const_iterator begin() const noexcept { return nth(0); }
  constexpr const_iterator end() const noexcept {
    return const_iterator(entries_.data(), order_data(), entries_.size(), entries_.size(), nullptr);
  }
  constexpr const_iterator cbegin() const noexcept { return begin(); }
  constexpr const_iterator cend() const noexcept { return end(); }
  constexpr const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  constexpr const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
  constexpr const_reverse_iterator crbegin() const noexcept { return rbegin(); }
  constexpr const_reverse_iterator crend() const noexcept { return rend(); }
  // The first and the last entry; the table must not be empty.
  constexpr const Element& front() const noexcept { return *begin(); }
  constexpr const Element& back() const noexcept { return *nth(size() - 1); }
  constexpr size_type size() const noexcept { return entries_.size(); }
  [[nodiscard]] constexpr bool empty() const noexcept { return entries_.empty(); }

  constexpr const Layout& layout() const noexcept { return layout_; }
  // Without indices: per position in input order, the slot of the entry.
  constexpr std::span<const std::uint16_t> order() const noexcept { return order_; }
  // Without indices: per slot, the position of the entry there.
  constexpr std::span<const std::uint16_t> positions() const noexcept { return positions_; }
  // Per slot, the position of the entry there; empty where the entries lie
  // in slot order.
  constexpr std::span<const std::uint32_t> indices() const noexcept { return indices_; }

 private:
  static constexpr bool fits(std::span<const std::uint16_t> order,
                             std::span<const std::uint16_t> positions,
                             std::span<const std::uint32_t> indices, std::size_t n) noexcept {
    return indices.empty() ? order.size() == n && positions.size() == n : indices.size() == n;
  }

  static constexpr const K& key_of(const Element& e) noexcept {
    if constexpr (std::is_same_v<Element, K>) {
      return e;
    } else {
      return e.first;
    }
  }

  constexpr bool in_slot_order() const noexcept { return indices_.empty(); }
  // The input position of the entry at `at` in entries_ (below size()). For
  // a constant table the layout test folds away; the position is read only
  // where it is used.
  constexpr std::size_t position_of(std::size_t at) const noexcept {
    return in_slot_order() ? positions_[at] : at;
  }
  constexpr const std::uint16_t* order_data() const noexcept {
    return in_slot_order() ? order_.data() : nullptr;
  }

  // Where in entries_ the entry with key k lies, or size(). Every array has
  // size() items (fits), so a slot below size() is in bounds of each.
  ZUK_ALWAYS_INLINE constexpr std::size_t locate(const K& k) const noexcept {
    const std::size_t n = entries_.size();
    if (in_slot_order()) {
      auto key_at = [this](std::size_t s) { return &key_of(entries_[s]); };
      return find_slot(layout_, k, n, key_at);
    }
    auto key_at = [this, n](std::size_t s) -> const K* {
      return indices_[s] < n ? &key_of(entries_[indices_[s]]) : nullptr;
    };
    const std::size_t s = find_slot(layout_, k, n, key_at);
    return s < n ? indices_[s] : n;
  }

  Layout layout_;
  std::span<const std::uint16_t> order_;
  std::span<const std::uint16_t> positions_;
  std::span<const std::uint32_t> indices_;
  std::span<const Element> entries_;
};

template <class Layout, table_key K, class V>
class basic_ordered_map : public ordered_table<Layout, K, std::pair<K, V>> {
 public:
  using ordered_table<Layout, K, std::pair<K, V>>::ordered_table;
  using mapped_type = V;

#ifdef ZUK_TABLE_EXCEPTIONS
  // The value of key k; std::out_of_range if there is none.
  constexpr const V& at(const K& k) const {
    auto e = this->find(k);
    if (e == this->end()) throw std::out_of_range("zuk: key not in table");
    return e->second;
  }
#endif
};

template <class Layout, table_key K>
using basic_ordered_set = ordered_table<Layout, K, K>;

// The fast layout of a way of matching keys, for the keys it can match.
template <class Match>
struct fast_layout_for;
template <>
struct fast_layout_for<exact_match> {
  using type = fast_layout;
};
template <>
struct fast_layout_for<ignore_ascii_case> {
  using type = fast_folded_layout;
};

// What a way of matching takes: every key exactly, text and byte keys
// without regard to ASCII case.
template <class K, class Match>
inline constexpr bool takes_keys = std::is_same_v<Match, exact_match>;
template <ascii_key K>
inline constexpr bool takes_keys<K, ignore_ascii_case> = true;
template <class K, class Match>
concept matches_keys = takes_keys<K, Match>;

template <class Match>
using fast_layout_t = typename fast_layout_for<Match>::type;

}  // namespace detail

template <table_key K, class V>
using map = detail::basic_map<sip_layout, K, V>;
template <table_key K>
using set = detail::basic_set<sip_layout, K>;

template <table_key K, class V, class Match = exact_match>
requires detail::matches_keys<K, Match>
using fast_map = detail::basic_map<detail::fast_layout_t<Match>, K, V>;
template <table_key K, class Match = exact_match>
requires detail::matches_keys<K, Match>
using fast_set = detail::basic_set<detail::fast_layout_t<Match>, K>;

// Iterated in input order; index_of(k) and nth(i) convert between keys and
// positions.
template <table_key K, class V, class Match = exact_match>
requires detail::matches_keys<K, Match>
using ordered_map = detail::basic_ordered_map<detail::fast_layout_t<Match>, K, V>;
template <table_key K, class Match = exact_match>
requires detail::matches_keys<K, Match>
using ordered_set = detail::basic_ordered_set<detail::fast_layout_t<Match>, K>;

}  // namespace zuk
