// Emission: entries and their family's layout become the table expression,
// described once, token by token, into a TokenSink (trees, or the output
// records straight into their buffer). emit_table has the SipHash form and
// the fast one, which ordered tables (the source order of the entries) and
// tables that ignore ASCII case (wrapped keys) extend. The
// entries come through EntryRows: a parsed body's expressions here, a plain
// body's input tree numbers in plain_body.cpp.
#include "zuk/expand.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <type_traits>

#include "zuk/body.hpp"
#include "zuk/derive.hpp"

namespace zuk {

namespace {

void path_sep(TokenSink& s) {
  s.punct(':', Spacing::Joint);
  s.punct(':', Spacing::Alone);
}

// `name:`
void field_name(TokenSink& s, const char* name) {
  s.ident(name);
  s.punct(':');
}

// `{value}u8`, written without a std::string.
// `VALUEu8`, `VALUEu16`: the literal of a small layout number.
void unsigned_literal(TokenSink& s, uint32_t value, std::string_view suffix) {
  char text[16];
  char* end = std::to_chars(text, text + 10, value).ptr;
  for (char c : suffix) *end++ = c;
  s.literal(std::string_view(text, static_cast<size_t>(end - text)));
}

void u8_literal(TokenSink& s, uint8_t value) { unsigned_literal(s, value, "u8"); }

struct NoElement {};

// `zuk::Slice::Static(&[items])`, or with an element type
// `zuk::Slice::<ELEMENT>::Static(&[items])`.
template <class Element, class Items>
void static_slice(TokenSink& s, Element element, Items items) {
  s.ident("zuk");
  path_sep(s);
  s.ident("Slice");
  path_sep(s);
  if constexpr (!std::is_same_v<Element, NoElement>) {
    s.punct('<');
    element(s);
    s.punct('>');
    path_sep(s);
  }
  s.ident("Static");
  s.open(Delimiter::Parenthesis);
  s.punct('&');
  s.open(Delimiter::Bracket);
  items(s);
  s.close();
  s.close();
}

// `zuk::TYPE {`, closed by the caller.
void open_constructor(TokenSink& s, const char* type) {
  s.ident("zuk");
  path_sep(s);
  s.ident(type);
  s.open(Delimiter::Brace);
}

// `item, item, ...` for items 0 .. count-1.
template <class Item>
void comma_list(TokenSink& s, size_t count, size_t trees_per_item, Item item) {
  s.expect(count * (trees_per_item + 1));
  for (size_t i = 0; i < count; ++i) {
    if (i) s.punct(',');
    item(i);
  }
}

// Always inlined: g++ finds that a function which only prefetches has no
// effect to keep, and drops the call.
[[gnu::always_inline]] inline void prefetch(const void* p) { __builtin_prefetch(p); }

// The entry in slot i, if there is one.
[[gnu::always_inline]] inline const Entry* slot_entry(std::span<const Entry> entries,
                                                      std::span<const size_t> slots, size_t i) {
  return i < slots.size() && slots[i] < entries.size() ? &entries[slots[i]] : nullptr;
}

// The first tree of an expression, which the copy reads first.
[[gnu::always_inline]] inline void prefetch_trees(const Expr& e) {
  if (e.begin < e.end) prefetch(e.stream->begin() + e.begin);
}

// A byte-string key and a byte-array key hold the same bytes but have
// different types; only the expression tells them apart.
bool written_as_array(const Expr& key) {
  const Expr* e = &key;
  while ((e->kind == ExprKind::Group || is_attributed(*e)) && !e->children.empty())
    e = e->children[0];
  return e->kind == ExprKind::Array;
}

// The entries of a parsed body: their keys and values are the trees of
// their expressions. For a sink that takes input tree numbers, the numbers
// are gathered first, in parse order (reads in memory order), so that
// emission in slot order reads one row and one run of numbers per entry
// where it would follow a chain of entry, nodes and trees.
class ParsedRows final : public EntryRows {
 public:
  ParsedRows(std::span<const Entry> entries, bool numbers) : entries_(entries) {
    if (numbers) gather();
  }

  size_t size() const override { return entries_.size(); }
  KeyType key_type(size_t i) const override {
    const Key& k = entries_[i].key;
    KeyType t{k.parsed.kind()};
    if (t.kind == ParsedKey::Kind::Bytes && written_as_array(*k.expr)) {
      t.array = true;
      t.length = k.parsed.bytes().size();
    }
    return t;
  }
  void key(TokenSink& out, size_t i) const override {
    if (rows_.empty()) return copy(out, *entries_[i].key.expr);
    const Row& r = rows_[i];
    numbers(out, r.offset, r.key);
  }
  void value(TokenSink& out, size_t i) const override {
    if (rows_.empty() || rows_[i].value == kOwnTrees) return copy(out, *entries_[i].value);
    const Row& r = rows_[i];
    numbers(out, r.offset + r.key, r.value);
  }

  void prefetch_slot(std::span<const size_t> slots, size_t s) const override {
    if (!rows_.empty()) {
      if (s + 16 < slots.size() && slots[s + 16] < rows_.size()) prefetch(&rows_[slots[s + 16]]);
      if (s + 8 < slots.size() && slots[s + 8] < rows_.size())
        prefetch(numbers_.data() + rows_[slots[s + 8]].offset);
      return;
    }
    // Each entry is a chain of dependent loads (the entry, its expressions,
    // their trees) that misses the cache on a big table. Each link is
    // fetched a few slots ahead of its use, the entry itself furthest, so
    // that the misses overlap.
    if (const Entry* e = slot_entry(entries_, slots, s + 16)) prefetch(e);
    if (const Entry* e = slot_entry(entries_, slots, s + 8)) {
      prefetch(e->key.expr);
      prefetch(e->value);
    }
    if (const Entry* e = slot_entry(entries_, slots, s + 4)) {
      prefetch_trees(*e->key.expr);
      prefetch_trees(*e->value);
    }
  }

 private:
  // An entry's numbers: `key` of them from `offset`, then `value` more; a
  // value of trees that the core made (a set's `()`) is copied as trees.
  struct Row {
    uint32_t offset, key, value;
  };
  static constexpr uint32_t kOwnTrees = UINT32_MAX;

  // Gives up (and leaves rows_ empty) on a key tree the core made. The
  // numbers fit 32-bit offsets: no input tree is in two expressions.
  void gather() {
    // The expression's numbers, if all its trees have one.
    const auto numbers_of = [this](const Expr& e) {
      const TokenTree* trees = e.stream->begin();
      for (uint32_t i = e.begin; i < e.end; ++i)
        if (trees[i].origin() == kNoOrigin) return false;
      for (uint32_t i = e.begin; i < e.end; ++i) numbers_.push_back(trees[i].origin());
      return true;
    };
    rows_.reserve(entries_.size());
    numbers_.reserve(2 * entries_.size());
    for (const Entry& e : entries_) {
      const size_t offset = numbers_.size();
      if (!numbers_of(*e.key.expr)) {
        rows_ = {};
        numbers_ = {};
        return;
      }
      const auto key = static_cast<uint32_t>(numbers_.size() - offset);
      const uint32_t value =
          numbers_of(*e.value) ? static_cast<uint32_t>(numbers_.size() - offset - key) : kOwnTrees;
      rows_.push_back(Row{static_cast<uint32_t>(offset), key, value});
    }
  }

  void numbers(TokenSink& out, uint32_t from, uint32_t count) const {
    // Runs of consecutive numbers go as one call.
    for (uint32_t i = 0; i < count;) {
      uint32_t j = i + 1;
      while (j < count && numbers_[from + j] == numbers_[from + j - 1] + 1) ++j;
      out.input_trees(numbers_[from + i], j - i);
      i = j;
    }
  }

  static void copy(TokenSink& out, const Expr& e) {
    const TokenTree* trees = e.stream->begin();
    for (uint32_t i = e.begin; i < e.end; ++i) out.tree(trees[i]);
  }

  std::span<const Entry> entries_;
  std::vector<Row> rows_;
  std::vector<uint32_t> numbers_;
};

// `zuk::IgnoreAsciiCase`
void ignore_case_path(TokenSink& s) {
  s.ident("zuk");
  path_sep(s);
  s.ident("IgnoreAsciiCase");
}

// `(key, value)`, the key as `zuk::IgnoreAsciiCase(key)` when `fold`.
void entry_pair(TokenSink& s, const EntryRows& rows, size_t i, bool fold) {
  s.open(Delimiter::Parenthesis);
  if (fold) {
    ignore_case_path(s);
    s.open(Delimiter::Parenthesis);
    rows.key(s, i);
    s.close();
  } else {
    rows.key(s, i);
  }
  s.punct(',');
  rows.value(s, i);
  s.close();
}

size_t checked_index(const EntryRows& rows, std::span<const size_t> slots, size_t s) {
  const size_t index = slots[s];
  if (index >= rows.size()) throw Panic{"internal error: slot index out of range"};
  return index;
}

// `(key, value), ...` in slot order.
void slot_pairs(TokenSink& s, const EntryRows& rows, std::span<const size_t> slots, bool fold) {
  if (slots.size() != rows.size()) throw Panic{"internal error: slot count mismatch"};
  comma_list(s, slots.size(), 1, [&](size_t k) {
    rows.prefetch_slot(slots, k);
    entry_pair(s, rows, checked_index(rows, slots, k), fold);
  });
}

constexpr const char* kIntTypes[] = {"i8", "i16", "i32", "i64", "i128",
                                     "u8", "u16", "u32", "u64", "u128"};

// The key type that every key has; `_` when the keys do not fix one (byte
// strings, no keys, or keys of different types, which rustc then reports as
// for zuk_map!).
void entry_key_type(TokenSink& s, const EntryRows& rows) {
  std::optional<KeyType> common;
  for (size_t i = 0; i < rows.size(); ++i) {
    KeyType t = rows.key_type(i);
    if (common && !(*common == t)) {
      common.reset();
      break;
    }
    common = t;
  }
  using Kind = ParsedKey::Kind;
  if (!common || (common->kind == Kind::Bytes && !common->array)) {
    s.ident("_");
  } else if (common->kind == Kind::Bytes) {
    s.open(Delimiter::Bracket);
    s.ident("u8");
    s.punct(';');
    s.literal(std::to_string(common->length));
    s.close();
  } else if (common->kind == Kind::Str) {
    s.punct('&');
    s.punct('\'', Spacing::Joint);
    s.ident("static");
    s.ident("str");
  } else if (common->kind == Kind::Char) {
    s.ident("char");
  } else if (common->kind == Kind::Bool) {
    s.ident("bool");
  } else {
    s.ident(kIntTypes[static_cast<size_t>(common->kind) - static_cast<size_t>(Kind::I8)]);
  }
}

// `NAME: zuk::Slice::<TYPE>::Static(&[..SUFFIX, ...]),` of one layout array.
template <class T, class Write>
void number_field(TokenSink& s, const char* name, const char* type, const std::vector<T>& values,
                  Write write) {
  field_name(s, name);
  static_slice(
      s, [&](TokenSink& e) { e.ident(type); },
      [&](TokenSink& list) {
        comma_list(list, values.size(), 1, [&](size_t i) { write(list, values[i]); });
      });
  s.punct(',');
}

// `entries: zuk::Slice::...::Static(&[(key, value), ...]),`
template <class Element>
void entries_field(TokenSink& s, const EntryRows& rows, std::span<const size_t> slots,
                   bool in_slot_order, bool fold, Element element) {
  field_name(s, "entries");
  static_slice(s, element, [&](TokenSink& list) {
    if (in_slot_order) {
      slot_pairs(list, rows, slots, fold);
    } else {
      comma_list(list, rows.size(), 1, [&](size_t i) { entry_pair(list, rows, i, fold); });
    }
  });
  s.punct(',');
}

}  // namespace

// zuk::Map { key, disps, entries }: rustc infers every element type.
void emit_table(TokenSink& s, const EntryRows& rows, const HashState& state, bool set) {
  if (set) {
    open_constructor(s, "Set");
    field_name(s, "map");
  }
  open_constructor(s, "Map");
  field_name(s, "key");
  s.u64(state.key);
  s.punct(',');
  field_name(s, "disps");
  static_slice(s, NoElement{}, [&](TokenSink& list) {
    comma_list(list, state.disps.size(), 1, [&](size_t i) {
      list.open(Delimiter::Parenthesis);
      list.expect(3);
      list.u32(state.disps[i].first);
      list.punct(',');
      list.u32(state.disps[i].second);
      list.close();
    });
  });
  s.punct(',');
  entries_field(s, rows, state.slots, true, false, NoElement{});
  s.close();
  if (set) s.close();
}

// zuk::FastMap { seed, pilots, tags, entries }, element types written out;
// an ordered table adds `order`, `positions` and `indices`, one that ignores
// ASCII case wraps its keys.
void emit_table(TokenSink& s, const EntryRows& rows, const FastState& state, bool ordered, bool set,
                bool fold) {
  if (state.slots.size() != rows.size()) throw Panic{"internal error: slot count mismatch"};
  if (set) {
    open_constructor(s, ordered ? "OrderedSet" : "FastSet");
    field_name(s, "map");
  }
  open_constructor(s, ordered ? "OrderedMap" : "FastMap");
  field_name(s, "seed");
  s.u64(state.seed);
  s.punct(',');
  number_field(s, "pilots", "u64", state.pilots, [](TokenSink& l, uint64_t v) { l.u64(v); });
  number_field(s, "tags", "u8", state.tags, [](TokenSink& l, uint8_t v) { u8_literal(l, v); });
  // An ordered table: small ones in slot order with both permutations as
  // u16, so that a lookup is a fast table's; large ones in source order with
  // the entry of each slot.
  const bool narrow = rows.size() <= kOrderedNarrowEntries;
  if (ordered) {
    const std::vector<size_t> none;
    auto u16 = [](TokenSink& l, size_t v) { unsigned_literal(l, static_cast<uint32_t>(v), "u16"); };
    auto u32 = [&](TokenSink& l, size_t v) {
      if (v >= rows.size()) throw Panic{"internal error: slot index out of range"};
      l.u32(static_cast<uint32_t>(v));
    };
    number_field(s, "order", "u16", narrow ? slots_by_entry(state.slots) : none, u16);
    number_field(s, "positions", "u16", narrow ? state.slots : none, u16);
    number_field(s, "indices", "u32", narrow ? none : state.slots, u32);
  }
  // `(K, _)`, or `(zuk::IgnoreAsciiCase<K>, _)`
  entries_field(s, rows, state.slots, !ordered || narrow, fold, [&](TokenSink& e) {
    e.open(Delimiter::Parenthesis);
    if (fold) {
      ignore_case_path(e);
      e.punct('<');
      entry_key_type(e, rows);
      e.punct('>');
    } else {
      entry_key_type(e, rows);
    }
    e.punct(',');
    e.ident("_");
    e.close();
  });
  s.close();
  if (set) s.close();
}

namespace {

template <class Key>
void emit_keys_table(TokenSink& out, const EntryRows& rows, std::span<const Key> keys,
                     Family family, bool set) {
  if (family == Family::SipHash) {
    emit_table(out, rows, generate_table<SipHashFamily>(keys), set);
  } else {
    emit_table(out, rows, generate_table<FastFamily>(keys), family == Family::Ordered, set, false);
  }
}

}  // namespace

void emit_table(TokenSink& out, const EntryRows& rows, std::span<const ParsedKey> keys,
                Family family, bool set) {
  emit_keys_table(out, rows, keys, family, set);
}

void emit_table(TokenSink& out, const EntryRows& rows, std::span<const std::string_view> keys,
                Family family, bool set) {
  emit_keys_table(out, rows, keys, family, set);
}

namespace {

// The table of a body of the family into `out`, or its parse error.
std::optional<ParseError> expand_table_to(TokenSink& out, const TokenStream& body, Family family,
                                          bool set) {
  const bool options = family != Family::SipHash;
  std::variant<Map, ParseError> parsed = set ? parse_set(body, options) : parse_map(body, options);
  if (ParseError* e = std::get_if<ParseError>(&parsed)) return std::move(*e);
  const Map& m = std::get<Map>(parsed);
  std::span<const Entry> entries(m.entries);
  const ParsedRows rows(entries, out.takes_input_numbers());
  if (family == Family::SipHash) {
    emit_table(out, rows, generate_table<SipHashFamily>(entries), set);
  } else {
    const bool fold = m.options.ignore_ascii_case;
    FastState state =
        fold ? generate_table<FoldedFastFamily>(entries) : generate_table<FastFamily>(entries);
    emit_table(out, rows, state, family == Family::Ordered, set, fold);
  }
  return std::nullopt;
}

TokenStream map_trees(std::span<const Entry> entries, const FastState& state, bool ordered,
                      bool fold) {
  TreeSink out;
  emit_table(out, ParsedRows(entries, false), state, ordered, false, fold);
  return out.take();
}

}  // namespace

TokenStream compile_errors(const ParseError& error) {
  TokenStream out;
  for (const ErrorMessage& m : error.messages) {
    out.push(make_ident("compile_error", m.start));
    out.push(make_punct('!', Spacing::Alone, m.start));
    TokenStream text;
    text.push(make_literal(quote_string(m.text), m.end));
    out.push(make_group(Delimiter::Brace, std::move(text), m.end));
  }
  return out;
}

TokenStream build_map(std::span<const Entry> entries, HashState state) {
  TreeSink out;
  emit_table(out, ParsedRows(entries, false), state, false);
  return out.take();
}

TokenStream build_fast_map(std::span<const Entry> entries, const FastState& state) {
  return map_trees(entries, state, false, false);
}

TokenStream build_fast_table(std::span<const Entry> entries, const FastState& state, bool ordered,
                             bool ignore_ascii_case) {
  return map_trees(entries, state, ordered, ignore_ascii_case);
}

TokenStream build_set(Family family, TokenStream map) {
  TreeSink out;
  open_constructor(out, family == Family::Ordered ? "OrderedSet"
                        : family == Family::Fast  ? "FastSet"
                                                  : "Set");
  field_name(out, "map");
  out.trees(map);
  out.close();
  return out.take();
}

std::variant<TokenStream, ParseError> try_expand_table(const TokenStream& body, Family family,
                                                       bool set) {
  TreeSink out;
  if (std::optional<ParseError> e = expand_table_to(out, body, family, set)) return std::move(*e);
  return out.take();
}

TokenStream expand_table(const TokenStream& body, Family family, bool set) {
  std::variant<TokenStream, ParseError> r = try_expand_table(body, family, set);
  if (ParseError* e = std::get_if<ParseError>(&r)) return compile_errors(*e);
  return std::move(std::get<TokenStream>(r));
}

std::variant<TokenStream, ParseError> try_zuk_map(const TokenStream& body) {
  return try_expand_table(body, Family::SipHash, false);
}
std::variant<TokenStream, ParseError> try_zuk_set(const TokenStream& body) {
  return try_expand_table(body, Family::SipHash, true);
}
TokenStream zuk_map(const TokenStream& body) { return expand_table(body, Family::SipHash, false); }
TokenStream zuk_set(const TokenStream& body) { return expand_table(body, Family::SipHash, true); }
TokenStream zuk_fast_map(const TokenStream& body) {
  return expand_table(body, Family::Fast, false);
}
TokenStream zuk_fast_set(const TokenStream& body) { return expand_table(body, Family::Fast, true); }
TokenStream zuk_ordered_map(const TokenStream& body) {
  return expand_table(body, Family::Ordered, false);
}
TokenStream zuk_ordered_set(const TokenStream& body) {
  return expand_table(body, Family::Ordered, true);
}

void expand(Mode mode, const TokenStream& input, TokenSink& out) {
  const auto m = static_cast<uint32_t>(mode);
  if (m > static_cast<uint32_t>(Mode::DeriveOrderedSet))
    throw Panic{"internal error: unknown expansion mode"};
  // Modes come in fours per family: map, set, derive map, derive set.
  const auto family = m < 4 ? Family::SipHash : m < 8 ? Family::Fast : Family::Ordered;
  const bool set = m % 2 == 1;
  if (m % 4 >= 2) {
    out.trees(derive_wrapper(input, set, family));
  } else if (std::optional<ParseError> e = expand_table_to(out, input, family, set)) {
    out.trees(compile_errors(*e));
  }
}

TokenStream expand(Mode mode, const TokenStream& input) {
  TreeSink out;
  expand(mode, input, out);
  return out.take();
}

}  // namespace zuk
