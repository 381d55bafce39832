// Emission: a parsed body and its family's layout become the table
// expression. One emitter serves the SipHash and fast families; a family
// supplies its type names, its layout fields and whether element types are
// written out. Ordered tables and tables that ignore ASCII case are the fast
// family's layout with fields or keys of their own (emit_fast_table).
#include "zuk/expand.hpp"

#include <optional>
#include <string>

#include "zuk/body.hpp"
#include "zuk/derive.hpp"

namespace zuk {

namespace {

void path_sep(TokenStream& s) {
  s.push(make_punct(':', Spacing::Joint));
  s.push(make_punct(':', Spacing::Alone));
}

void ident(TokenStream& s, const char* name) { s.push(make_ident(name)); }
void punct(TokenStream& s, char c) { s.push(make_punct(c, Spacing::Alone)); }

// `name:`
void field_name(TokenStream& s, const char* name) {
  ident(s, name);
  punct(s, ':');
}

// `{value}{suffix}`; the codec sends the u32 and u64 ones as U32 and U64.
TokenTree suffixed(uint64_t value, const char* suffix) {
  return make_literal(std::to_string(value) + suffix);
}

// An expression's trees, copied straight into the pair that holds them.
size_t size(const Expr& e) { return e.end - e.begin; }
void append(TokenStream& s, const Expr& e) { s.append(*e.stream, e.begin, e.end); }

// `zuk::Slice::Static(&[items])`, or with an element type
// `zuk::Slice::<ELEMENT>::Static(&[items])`.
void static_slice(TokenStream& s, TokenStream items, TokenStream element = {}) {
  ident(s, "zuk");
  path_sep(s);
  ident(s, "Slice");
  path_sep(s);
  if (!element.empty()) {
    punct(s, '<');
    s.append(std::move(element));
    punct(s, '>');
    path_sep(s);
  }
  ident(s, "Static");
  TokenStream inner;
  punct(inner, '&');
  inner.push(make_group(Delimiter::Bracket, std::move(items)));
  s.push(make_group(Delimiter::Parenthesis, std::move(inner)));
}

// `zuk::TYPE { fields }`
TokenStream constructor(const char* type, TokenStream fields) {
  TokenStream out;
  ident(out, "zuk");
  path_sep(out);
  ident(out, type);
  out.push(make_group(Delimiter::Brace, std::move(fields)));
  return out;
}

// `item, item, ...` for items 0 .. count-1.
template <class Item>
TokenStream comma_list(size_t count, size_t trees_per_item, Item item) {
  TokenStream list;
  list.reserve(count * (trees_per_item + 1));
  for (size_t i = 0; i < count; ++i) {
    if (i) punct(list, ',');
    item(list, i);
  }
  return list;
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

// Slot order is random against parse order, and each entry is a chain of
// dependent loads (the entry, its expressions, their trees) that misses the
// cache on a big table. Each link is fetched a few slots ahead of its use,
// the entry itself furthest, so that the misses overlap.
[[gnu::always_inline]] inline void prefetch_slot(std::span<const Entry> entries,
                                                 std::span<const size_t> slots, size_t s) {
  if (const Entry* e = slot_entry(entries, slots, s + 16)) prefetch(e);
  if (const Entry* e = slot_entry(entries, slots, s + 8)) {
    prefetch(e->key.expr);
    prefetch(e->value);
  }
  if (const Entry* e = slot_entry(entries, slots, s + 4)) {
    prefetch_trees(*e->key.expr);
    prefetch_trees(*e->value);
  }
}

// `zuk::IgnoreAsciiCase`
void ignore_case_path(TokenStream& s) {
  ident(s, "zuk");
  path_sep(s);
  ident(s, "IgnoreAsciiCase");
}

// `(key, value)`, the key as `zuk::IgnoreAsciiCase(key)` when `fold`.
void entry_pair(TokenStream& list, const Entry& e, bool fold = false) {
  TokenStream pair;
  pair.reserve(size(*e.key.expr) + 5 + size(*e.value));
  if (fold) {
    ignore_case_path(pair);
    TokenStream key;
    append(key, *e.key.expr);
    pair.push(make_group(Delimiter::Parenthesis, std::move(key)));
  } else {
    append(pair, *e.key.expr);
  }
  punct(pair, ',');
  append(pair, *e.value);
  list.push(make_group(Delimiter::Parenthesis, std::move(pair)));
}

// `(key, value), ...` in slot order.
TokenStream slot_pairs(std::span<const Entry> entries, std::span<const size_t> slots,
                       bool fold = false) {
  return comma_list(slots.size(), 1, [&](TokenStream& list, size_t s) {
    prefetch_slot(entries, slots, s);
    const size_t index = slots[s];
    if (index >= entries.size()) throw Panic{"internal error: slot index out of range"};
    entry_pair(list, entries[index], fold);
  });
}

// A byte-string key and a byte-array key hold the same bytes but have
// different types; only the expression tells them apart.
bool written_as_array(const Expr& key) {
  const Expr* e = &key;
  while ((e->kind == ExprKind::Group || is_attributed(*e)) && !e->children.empty())
    e = e->children[0];
  return e->kind == ExprKind::Array;
}

// The Rust type of a key: its kind, and for bytes whether they are an array
// and how many (byte strings have no type of their own here: `&[u8; N]` or,
// declared so, `&[u8]`).
struct KeyType {
  ParsedKey::Kind kind;
  bool array = false;
  size_t length = 0;
  friend bool operator==(const KeyType&, const KeyType&) = default;
};

KeyType key_type_of(const Key& k) {
  KeyType t{k.parsed.kind()};
  if (t.kind == ParsedKey::Kind::Bytes && written_as_array(*k.expr)) {
    t.array = true;
    t.length = std::get<std::vector<uint8_t>>(k.parsed.value).size();
  }
  return t;
}

constexpr const char* kIntTypes[] = {"i8", "i16", "i32", "i64", "i128",
                                     "u8", "u16", "u32", "u64", "u128"};

// The key type that every key has, as tokens; `_` when the keys do not fix
// one (byte strings, no keys, or keys of different types, which rustc then
// reports as for zuk_map!).
TokenStream entry_key_type(std::span<const Entry> entries) {
  TokenStream out;
  std::optional<KeyType> common;
  for (const Entry& e : entries) {
    KeyType t = key_type_of(e.key);
    if (common && !(*common == t)) {
      common.reset();
      break;
    }
    common = t;
  }
  using Kind = ParsedKey::Kind;
  if (!common || (common->kind == Kind::Bytes && !common->array)) {
    ident(out, "_");
  } else if (common->kind == Kind::Bytes) {
    TokenStream array;
    ident(array, "u8");
    punct(array, ';');
    array.push(make_literal(std::to_string(common->length)));
    out.push(make_group(Delimiter::Bracket, std::move(array)));
  } else if (common->kind == Kind::Str) {
    punct(out, '&');
    out.push(make_punct('\'', Spacing::Joint));
    ident(out, "static");
    ident(out, "str");
  } else if (common->kind == Kind::Char) {
    ident(out, "char");
  } else if (common->kind == Kind::Bool) {
    ident(out, "bool");
  } else {
    ident(out, kIntTypes[static_cast<size_t>(common->kind) - static_cast<size_t>(Kind::I8)]);
  }
  return out;
}

// ---- The families' forms -----------------------------------------------------

template <class F>
struct Form;

// zuk::Map { key, disps, entries }: rustc infers every element type.
template <>
struct Form<SipHashFamily> {
  static constexpr const char* kMap = "Map";
  static constexpr const char* kSet = "Set";

  static void layout(TokenStream& fields, const HashState& state) {
    field_name(fields, "key");
    fields.push(suffixed(state.key, "u64"));
    punct(fields, ',');
    field_name(fields, "disps");
    static_slice(fields, comma_list(state.disps.size(), 1, [&](TokenStream& list, size_t i) {
                   TokenStream pair;
                   pair.reserve(3);
                   pair.push(suffixed(state.disps[i].first, "u32"));
                   punct(pair, ',');
                   pair.push(suffixed(state.disps[i].second, "u32"));
                   list.push(make_group(Delimiter::Parenthesis, std::move(pair)));
                 }));
    punct(fields, ',');
  }

  static TokenStream entry_type(std::span<const Entry>) { return {}; }
};

// zuk::FastMap { seed, pilots, tags, entries }, element types written out.
template <>
struct Form<FastFamily> {
  static constexpr const char* kMap = "FastMap";
  static constexpr const char* kSet = "FastSet";

  static void layout(TokenStream& fields, const FastState& state) {
    field_name(fields, "seed");
    fields.push(suffixed(state.seed, "u64"));
    punct(fields, ',');
    field_name(fields, "pilots");
    static_slice(fields,
                 comma_list(state.pilots.size(), 1,
                            [&](TokenStream& list, size_t i) {
                              list.push(suffixed(state.pilots[i], "u64"));
                            }),
                 element("u64"));
    punct(fields, ',');
    field_name(fields, "tags");
    static_slice(
        fields,
        comma_list(state.tags.size(), 1,
                   [&](TokenStream& list, size_t i) { list.push(suffixed(state.tags[i], "u8")); }),
        element("u8"));
    punct(fields, ',');
  }

  // `(K, _)`
  static TokenStream entry_type(std::span<const Entry> entries) {
    TokenStream pair = entry_key_type(entries);
    punct(pair, ',');
    ident(pair, "_");
    TokenStream out;
    out.push(make_group(Delimiter::Parenthesis, std::move(pair)));
    return out;
  }

 private:
  static TokenStream element(const char* type) {
    TokenStream out;
    ident(out, type);
    return out;
  }
};

// The fast family's table for an ordered map, or for keys that ignore ASCII
// case: the fast form with an `indices` field and the entries in source
// order (ordered), the keys wrapped (ignore_ascii_case).
TokenStream emit_fast_table(std::span<const Entry> entries, const FastState& state, bool ordered,
                            bool fold) {
  if (state.slots.size() != entries.size()) throw Panic{"internal error: slot count mismatch"};
  TokenStream fields;
  Form<FastFamily>::layout(fields, state);
  TokenStream element;
  if (fold) {
    ignore_case_path(element);
    punct(element, '<');
    element.append(entry_key_type(entries));
    punct(element, '>');
  } else {
    element = entry_key_type(entries);
  }
  punct(element, ',');
  ident(element, "_");
  TokenStream entry_type;
  entry_type.push(make_group(Delimiter::Parenthesis, std::move(element)));
  TokenStream items;
  if (ordered) {
    field_name(fields, "indices");
    TokenStream u32;
    ident(u32, "u32");
    static_slice(fields,
                 comma_list(state.slots.size(), 1,
                            [&](TokenStream& list, size_t s) {
                              const size_t index = state.slots[s];
                              if (index >= entries.size())
                                throw Panic{"internal error: slot index out of range"};
                              list.push(suffixed(index, "u32"));
                            }),
                 std::move(u32));
    punct(fields, ',');
    items = comma_list(entries.size(), 1,
                       [&](TokenStream& list, size_t i) { entry_pair(list, entries[i], fold); });
  } else {
    items = slot_pairs(entries, state.slots, fold);
  }
  field_name(fields, "entries");
  static_slice(fields, std::move(items), std::move(entry_type));
  punct(fields, ',');
  return constructor(ordered ? "OrderedMap" : "FastMap", std::move(fields));
}

template <class F>
TokenStream emit_map(std::span<const Entry> entries, const typename F::State& state) {
  TokenStream fields;
  Form<F>::layout(fields, state);
  field_name(fields, "entries");
  static_slice(fields, slot_pairs(entries, state.slots), Form<F>::entry_type(entries));
  punct(fields, ',');
  return constructor(Form<F>::kMap, std::move(fields));
}

template <class F>
TokenStream emit_set(TokenStream map) {
  TokenStream fields;
  field_name(fields, "map");
  fields.append(std::move(map));
  return constructor(Form<F>::kSet, std::move(fields));
}

// The map expression of a parsed body, or its parse error.
template <class F, class Body>
std::variant<TokenStream, ParseError> family_table(std::variant<Body, ParseError> parsed) {
  if (ParseError* e = std::get_if<ParseError>(&parsed)) return std::move(*e);
  std::span<const Entry> entries(std::get<Body>(parsed).entries);
  return emit_map<F>(entries, generate_table<F>(entries));
}

// The fast and ordered families: their bodies take table options.
std::variant<TokenStream, ParseError> fast_expansion(const TokenStream& body, bool set,
                                                     bool ordered) {
  std::variant<Map, ParseError> parsed = set ? parse_set(body, true) : parse_map(body, true);
  if (ParseError* e = std::get_if<ParseError>(&parsed)) return std::move(*e);
  const Map& m = std::get<Map>(parsed);
  std::span<const Entry> entries(m.entries);
  const bool fold = m.options.ignore_ascii_case;
  FastState state =
      fold ? generate_table<FoldedFastFamily>(entries) : generate_table<FastFamily>(entries);
  // A plain fast table is the fast family's own form, token for token.
  TokenStream map = ordered || fold ? emit_fast_table(entries, state, ordered, fold)
                                    : emit_map<FastFamily>(entries, state);
  if (!set) return map;
  TokenStream fields;
  field_name(fields, "map");
  fields.append(std::move(map));
  return constructor(ordered ? "OrderedSet" : "FastSet", std::move(fields));
}

template <class F>
std::variant<TokenStream, ParseError> family_expansion(const TokenStream& body, bool set) {
  if (!set) return family_table<F>(parse_map(body));
  std::variant<TokenStream, ParseError> map = family_table<F>(parse_set(body));
  if (TokenStream* m = std::get_if<TokenStream>(&map)) return emit_set<F>(std::move(*m));
  return map;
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
  return emit_map<SipHashFamily>(entries, state);
}

TokenStream build_fast_map(std::span<const Entry> entries, const FastState& state) {
  return emit_map<FastFamily>(entries, state);
}

TokenStream build_fast_table(std::span<const Entry> entries, const FastState& state, bool ordered,
                             bool ignore_ascii_case) {
  return emit_fast_table(entries, state, ordered, ignore_ascii_case);
}

TokenStream build_set(Family family, TokenStream map) {
  if (family == Family::Ordered) {
    TokenStream fields;
    field_name(fields, "map");
    fields.append(std::move(map));
    return constructor("OrderedSet", std::move(fields));
  }
  return family == Family::Fast ? emit_set<FastFamily>(std::move(map))
                                : emit_set<SipHashFamily>(std::move(map));
}

std::variant<TokenStream, ParseError> try_expand_table(const TokenStream& body, Family family,
                                                       bool set) {
  if (family == Family::SipHash) return family_expansion<SipHashFamily>(body, set);
  return fast_expansion(body, set, family == Family::Ordered);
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

TokenStream expand(Mode mode, const TokenStream& input) {
  switch (mode) {
    case Mode::Map: return zuk_map(input);
    case Mode::Set: return zuk_set(input);
    case Mode::DeriveMap: return derive_wrapper(input, false);
    case Mode::DeriveSet: return derive_wrapper(input, true);
    case Mode::FastMap: return zuk_fast_map(input);
    case Mode::FastSet: return zuk_fast_set(input);
    case Mode::DeriveFastMap: return derive_wrapper(input, false, Family::Fast);
    case Mode::DeriveFastSet: return derive_wrapper(input, true, Family::Fast);
    case Mode::OrderedMap: return zuk_ordered_map(input);
    case Mode::OrderedSet: return zuk_ordered_set(input);
    case Mode::DeriveOrderedMap: return derive_wrapper(input, false, Family::Ordered);
    case Mode::DeriveOrderedSet: return derive_wrapper(input, true, Family::Ordered);
  }
  throw Panic{"internal error: unknown expansion mode"};
}

}  // namespace zuk
