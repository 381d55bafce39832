// The body grammar of both macros: the entry list, then the checks over the
// whole body (duplicate keys, keys that encode alike, leftover input, the
// table's size bound).
#include "zuk/body.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>

#include "zuk/pretty.hpp"

namespace zuk {

namespace {

ParseError over_expr(const Expr& e, std::string text, ErrorKind kind) {
  return ParseError::over(e.first_span(), e.last_span(), std::move(text), kind);
}

constexpr const char* kIgnoreAsciiCase = "ignore_ascii_case";

Key parse_key(Parser& p, const TableOptions& options) {
  const Expr* expr = p.parse_expr();
  std::variant<ParsedKey, ParseError> key = classify_key(*expr);
  if (auto* e = std::get_if<ParseError>(&key)) throw ParseFailure{std::move(*e)};
  if (options.ignore_ascii_case && !has_ascii_case(std::get<ParsedKey>(key))) {
    throw ParseFailure{over_expr(*expr,
                                 "unsupported key for `ignore_ascii_case`: only string, "
                                 "byte-string and byte-array keys have an ASCII case",
                                 ErrorKind::NoAsciiCase)};
  }
  return Key{std::move(std::get<ParsedKey>(key)), expr};
}

// `#![ignore_ascii_case]`, any number of times, at the head of the body.
TableOptions parse_table_options(Parser& p) {
  TableOptions options;
  while (const Group* g = p.take_inner_attribute()) {
    const TokenStream& inside = g->stream;
    const Ident* name = inside.size() == 1 ? inside[0].ident() : nullptr;
    if (!name) {
      Span start = inside.empty() ? g->span : inside[0].span();
      Span end = inside.empty() ? g->span : inside[inside.size() - 1].span();
      throw ParseFailure{ParseError::over(
          start, end, "expected a table option: `ignore_ascii_case`", ErrorKind::TableOption)};
    }
    if (name->text.view() != kIgnoreAsciiCase) {
      throw ParseFailure{ParseError::at(
          name->span,
          "unknown table option `" + name->text.str() + "`; the option is `ignore_ascii_case`",
          ErrorKind::TableOption)};
    }
    options.ignore_ascii_case = true;
  }
  return options;
}

// The list loop shared by both bodies; `value` parses what follows a key.
// `most` bounds the number of entries (from the trees an entry needs at
// least), so that the list is allocated once.
template <class ParseValue>
std::vector<Entry> parse_list(Parser& p, size_t most, const TableOptions& options,
                              ParseValue value) {
  std::vector<Entry> entries;
  entries.reserve(most);
  while (!p.at_end()) {
    // Braced initialisers run in order: the key, then its value.
    entries.push_back(Entry{parse_key(p, options), value(p)});
    if (p.at_end()) break;
    p.expect_comma();
  }
  return entries;
}

// The bytes a key feeds to the table's hash, viewed without a copy: keys
// that are equal, or only encode alike, have equal encodings.
class KeyEncoding {
 public:
  explicit KeyEncoding(const ParsedKey& k) {
    if (k.has_bytes()) {
      data_ = reinterpret_cast<const unsigned char*>(k.bytes().data());
      size_ = k.bytes().size();
      return;
    }
    size_ = k.scalar_bytes(buf_);
    data_ = buf_;
  }
  // A text key's encoding is its bytes.
  explicit KeyEncoding(std::string_view text)
      : data_(reinterpret_cast<const unsigned char*>(text.data())), size_(text.size()) {}
  KeyEncoding(const KeyEncoding&) = delete;
  KeyEncoding& operator=(const KeyEncoding&) = delete;

  friend bool operator==(const KeyEncoding& a, const KeyEncoding& b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
  }

  // Equal once ASCII capitals are taken as lower-case letters.
  bool folded_equal(const KeyEncoding& b) const { return ascii_folded_equal(view(), b.view()); }

  // 64 bits for a hash table: any spread will do, since a match is
  // confirmed on the bytes. Folded, keys equal but for ASCII case hash alike.
  uint64_t hash(bool fold = false) const {
    const auto word = [fold](uint64_t w) { return fold ? fast_detail::fold_ascii_word(w) : w; };
    auto mix = [](uint64_t h, uint64_t w) {
      h ^= w;
      h *= 0x9E3779B97F4A7C15ULL;
      return h ^ (h >> 29);
    };
    uint64_t h = 0x243F6A8885A308D3ULL ^ size_;
    size_t i = 0;
    for (; i + 8 <= size_; i += 8) {
      uint64_t w;
      std::memcpy(&w, data_ + i, 8);
      h = mix(h, word(w));
    }
    if (i < size_) {
      uint64_t w = 0;
      std::memcpy(&w, data_ + i, size_ - i);
      h = mix(h, word(w) ^ (uint64_t{1} << 63));
    }
    // The finaliser of MurmurHash3, so that the low bits depend on all.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 33);
  }

 private:
  std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }

  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  unsigned char buf_[16];
};

// The two faults that compare keys, found in one pass in source order over a
// table of keys by encoding. Keys that encode alike form a group.
struct KeyFaults {
  // The first key, in source order, equal to a key before it.
  std::optional<size_t> duplicate;
  // The first key that encodes like an earlier one, and the first key of its
  // group; equal keys count, so this never comes after `duplicate`.
  std::optional<std::pair<size_t, size_t>> clash;
};

constexpr uint32_t kEndOfChain = UINT32_MAX;

// Keys of one kind that are equal, or equal but for ASCII case when `fold`.
bool same_key(const ParsedKey& a, const ParsedKey& b, bool fold) {
  if (!fold || a.kind() != b.kind()) return a == b;
  return KeyEncoding(a).folded_equal(KeyEncoding(b));
}

// Text keys known only as their text, all of one kind.
bool same_key(std::string_view a, std::string_view b, bool fold) {
  return fold ? ascii_folded_equal(a, b) : a == b;
}

const ParsedKey& body_key_of(const Entry& e) { return e.key.parsed; }
const ParsedKey& body_key_of(const ParsedKey& k) { return k; }
std::string_view body_key_of(std::string_view k) { return k; }

// A list of keys as find_key_faults reads it, behind function pointers, so
// that its pass is compiled once for entries, keys and texts alike; the
// indirect calls cost little beside the hash and the cache misses.
struct KeyList {
  const void* keys;
  size_t size;
  KeyEncoding (*encoding)(const void* keys, size_t i);
  // Whether keys a and b are the same key (see same_key).
  bool (*same)(const void* keys, size_t a, size_t b, bool fold);
};

// T is Entry, ParsedKey or a text key's std::string_view.
template <class T>
KeyList key_list(std::span<const T> keys) {
  return KeyList{keys.data(), keys.size(),
                 [](const void* all, size_t i) {
                   return KeyEncoding(body_key_of(static_cast<const T*>(all)[i]));
                 },
                 [](const void* all, size_t a, size_t b, bool fold) {
                   const T* k = static_cast<const T*>(all);
                   return same_key(body_key_of(k[a]), body_key_of(k[b]), fold);
                 }};
}

// With `fold` (a table that ignores ASCII case), keys are compared and their
// encodings matched as folded.
KeyFaults find_key_faults(const KeyList& keys, bool fold = false) {
  KeyFaults faults;
  const size_t n = keys.size;
  // Past 32-bit indexes there is only the entry count's error to give.
  if (n < 2 || n >= UINT32_MAX) return faults;
  size_t capacity = 16;
  while (capacity < 2 * n) capacity *= 2;
  const size_t mask = capacity - 1;
  // Per slot: the group's first key plus one (0 = empty), and the high half of
  // its hash to skip most byte comparisons.
  struct Slot {
    uint32_t first_plus_one;
    uint32_t tag;
  };
  std::vector<Slot> table(capacity, Slot{0, 0});
  // Each group's members in source order, as a chain from its first key;
  // made at the first group of two. A chain is never longer than the
  // number of key types: its members are pairwise unequal until the first
  // duplicate, where the pass ends.
  std::vector<uint32_t> next;
  // The table is far larger than a cache: each key's slot is fetched some
  // keys ahead of its turn, so that the misses overlap.
  constexpr size_t kAhead = 16;
  uint64_t ahead[kAhead];
  auto hash_of = [&](size_t k) {
    uint64_t h = keys.encoding(keys.keys, k).hash(fold);
    __builtin_prefetch(&table[h & mask]);
    return h;
  };
  for (size_t k = 0; k < std::min(n, kAhead); ++k) ahead[k] = hash_of(k);
  for (size_t j = 0; j < n; ++j) {
    const KeyEncoding enc = keys.encoding(keys.keys, j);
    const uint64_t h = ahead[j % kAhead];
    if (j + kAhead < n) ahead[j % kAhead] = hash_of(j + kAhead);
    const auto tag = static_cast<uint32_t>(h >> 32);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& slot = table[i];
      if (slot.first_plus_one == 0) {
        slot = Slot{static_cast<uint32_t>(j + 1), tag};
        break;
      }
      if (slot.tag != tag) continue;
      const size_t first = slot.first_plus_one - 1;
      const KeyEncoding first_enc = keys.encoding(keys.keys, first);
      if (fold ? !first_enc.folded_equal(enc) : !(first_enc == enc)) continue;
      if (!faults.clash) faults.clash = std::pair{first, j};
      if (next.empty()) next.assign(n, kEndOfChain);
      size_t member = first;
      for (;;) {
        if (keys.same(keys.keys, member, j, fold)) {
          faults.duplicate = j;
          return faults;
        }
        if (next[member] == kEndOfChain) break;
        member = next[member];
      }
      next[member] = static_cast<uint32_t>(j);
      break;
    }
  }
  return faults;
}

// A key as written for a message, without the attributes before it.
std::string as_written(const Expr& key) {
  const Expr* e = &key;
  while (is_attributed(*e)) e = e->children[0];
  std::string s = pretty(e->tokens());
  constexpr size_t kMax = 60;
  if (s.size() > kMax) {
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s = s.substr(0, cut) + "...";
  }
  return s;
}

ParseError duplicate_error(std::span<const Entry> entries, size_t later) {
  return over_expr(*entries[later].key.expr, "duplicate key", ErrorKind::DuplicateKey);
}

ParseError clash_error(std::span<const Entry> entries, std::pair<size_t, size_t> clash) {
  const Expr& a = *entries[clash.first].key.expr;
  const Expr& b = *entries[clash.second].key.expr;
  return over_expr(b,
                   "key `" + as_written(b) + "` is hashed as the same bytes as key `" +
                       as_written(a) +
                       "`, so no table can tell them apart; use one key type for the whole table",
                   ErrorKind::KeyClash);
}

// Everything after the list: duplicates, encoding clashes, the whole-input
// rule, and the slot arithmetic's size bound.
std::optional<ParseError> check_body(const Parser& p, std::span<const Entry> entries,
                                     const TableOptions& options) {
  KeyFaults faults = find_key_faults(key_list(entries), options.ignore_ascii_case);
  if (faults.duplicate) return duplicate_error(entries, *faults.duplicate);
  if (faults.clash) return clash_error(entries, *faults.clash);
  std::optional<Span> leftover = p.first_unread();
  if (!leftover) leftover = p.first_remaining();
  if (leftover) return ParseError::at(*leftover, "unexpected token", ErrorKind::UnexpectedToken);
  if (!entries.empty()) return check_entry_count(entries.size(), *entries.back().key.expr);
  return std::nullopt;
}

// `trees` is the fewest top-level trees an entry takes, its comma included.
template <class Body, class ParseValue>
std::variant<Body, ParseError> parse_body(const TokenStream& tokens, size_t trees, bool options,
                                          ParseValue value) {
  // Moved into the body at the end: its nodes stay where they are.
  ExprArena arena;
  try {
    Parser p(tokens, arena);
    TableOptions table;
    if (options) table = parse_table_options(p);
    std::vector<Entry> entries = parse_list(p, (tokens.size() + 1) / trees, table,
                                            [&](Parser& q) { return value(q, arena); });
    if (auto e = check_body(p, entries, table)) return std::move(*e);
    return Body{std::move(entries), std::move(arena), table};
  } catch (ParseFailure& f) {
    return std::move(f.error);
  }
}

}  // namespace

std::variant<Map, ParseError> parse_map(const TokenStream& body, bool options) {
  // `KEY => VALUE,`
  return parse_body<Map>(body, 5, options, [](Parser& p, ExprArena&) {
    p.expect_fat_arrow();
    return p.parse_expr();
  });
}

std::variant<Set, ParseError> parse_set(const TokenStream& body, bool options) {
  const Expr* unit = nullptr;
  // `KEY,`
  return parse_body<Set>(body, 2, options, [&unit](Parser&, ExprArena& arena) {
    if (!unit) {
      // Every value is the same `()` expression, with the call-site span.
      TokenStream text;
      text.push(make_group(Delimiter::Parenthesis, TokenStream{}));
      Parser q(*arena.keep(std::move(text)), arena);
      unit = q.parse_expr();
    }
    return unit;
  });
}

std::optional<ParseError> check_entry_count(size_t count, const Expr& last) {
  if (count <= std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return over_expr(last, "too many entries: a table holds at most 4294967295 keys",
                   ErrorKind::TooManyEntries);
}

bool keys_conflict(std::span<const ParsedKey> keys) {
  KeyFaults faults = find_key_faults(key_list(keys));
  return faults.duplicate || faults.clash;
}

bool keys_conflict(std::span<const std::string_view> texts) {
  return find_key_faults(key_list(texts)).duplicate.has_value();
}

std::optional<ParseError> check_duplicates(std::span<const Entry> entries) {
  KeyFaults faults = find_key_faults(key_list(entries));
  if (faults.duplicate) return duplicate_error(entries, *faults.duplicate);
  return std::nullopt;
}

std::optional<ParseError> check_encodings(std::span<const Entry> entries) {
  KeyFaults faults = find_key_faults(key_list(entries));
  if (faults.clash) return clash_error(entries, *faults.clash);
  return std::nullopt;
}

}  // namespace zuk
