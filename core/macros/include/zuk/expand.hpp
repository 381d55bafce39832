// The expansion pipeline: body tokens in, the table expression (or
// compile-error tokens) out.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "zuk/error.hpp"
#include "zuk/fast_generator.hpp"
#include "zuk/generator.hpp"
#include "zuk/keys.hpp"
#include "zuk/token_sink.hpp"
#include "zuk/tokens.hpp"

namespace zuk {

enum class Mode : uint32_t {
  Map = 0,
  Set = 1,
  DeriveMap = 2,
  DeriveSet = 3,
  FastMap = 4,
  FastSet = 5,
  DeriveFastMap = 6,
  DeriveFastSet = 7,
  OrderedMap = 8,
  OrderedSet = 9,
  DeriveOrderedMap = 10,
  DeriveOrderedSet = 11,
};

// The table families: zuk_map!/zuk_set! (SipHash-1-3, displacement pairs),
// zuk_fast_map!/zuk_fast_set! (the fast hash, pilots and tags) and
// zuk_ordered_map!/zuk_ordered_set! (the fast family's table with the entries
// in source order and a slot-to-index array). One body grammar serves all;
// they differ in the search and the emitted constructor, and the fast and
// ordered bodies may open with table options (`#![ignore_ascii_case]`).
enum class Family : uint8_t { SipHash, Fast, Ordered };

// compile_error! { "..." } for every message, at its spans.
TokenStream compile_errors(const ParseError& error);

// The Rust type of a key: its kind, and for bytes whether they are an array
// and how many (byte strings have no type of their own here: `&[u8; N]` or,
// declared so, `&[u8]`).
struct KeyType {
  ParsedKey::Kind kind;
  bool array = false;
  size_t length = 0;
  friend bool operator==(const KeyType&, const KeyType&) = default;
};

// The entries as the emitter reads them, wherever they came from: a parsed
// body (the trees of its expressions) or a plain body read straight from the
// input buffer (input tree numbers).
class EntryRows {
 public:
  virtual ~EntryRows() = default;
  virtual size_t size() const = 0;
  virtual KeyType key_type(size_t i) const = 0;
  virtual void key(TokenSink& out, size_t i) const = 0;
  virtual void value(TokenSink& out, size_t i) const = 0;
  // Called for each slot in turn before its entry is written, to fetch what
  // later slots need.
  virtual void prefetch_slot(std::span<const size_t> slots, size_t s) const {
    (void)slots, (void)s;
  }
};

// The table expression written into `out`, the one description of the form
// that every sink shares:
//   zuk::Map { key: ..u64, disps: zuk::Slice::Static(&[(..u32, ..u32), ...]),
//              entries: zuk::Slice::Static(&[(key, value), ...]), }
//   zuk::FastMap { seed: ..u64, pilots: zuk::Slice::<u64>::Static(&[..u64, ...]),
//                  tags: zuk::Slice::<u8>::Static(&[..u8, ...]),
//                  entries: zuk::Slice::<(K, _)>::Static(&[(key, value), ...]), }
//   zuk::OrderedMap { seed, pilots, tags,
//                     order: zuk::Slice::<u16>::Static(&[..u16, ...]),
//                     positions: zuk::Slice::<u16>::Static(&[..u16, ...]),
//                     indices: zuk::Slice::<u32>::Static(&[..u32, ...]),
//                     entries: zuk::Slice::<(K, _)>::Static(&[(key, value), ...]), }
// The fast forms write the key type K when the keys fix it (`_` for byte
// strings, which may stand for `&[u8; N]` or `&[u8]`), as
// `zuk::IgnoreAsciiCase<K>` with each key wrapped in `zuk::IgnoreAsciiCase(..)`
// when `fold`. Entries go in slot order. An ordered table of at most
// kOrderedNarrowEntries entries has order[i], the slot of the i-th entry in
// source order, and positions[slot], the position of the entry in the slot,
// and no indices; a larger one has its entries in source order with
// indices[slot] the entry in the slot, and no order or positions. A set is
// `zuk::Set { map: MAP }` (FastSet, OrderedSet). Linear in the entries.
void emit_table(TokenSink& out, const EntryRows& rows, const HashState& state, bool set);
void emit_table(TokenSink& out, const EntryRows& rows, const FastState& state, bool ordered,
                bool set, bool fold);
// The table of these keys, laid out by the family's search (the fast and
// ordered forms case-sensitive), into `out`. Defined beside the general
// path's, so that the search is instantiated for keys in one place.
void emit_table(TokenSink& out, const EntryRows& rows, std::span<const ParsedKey> keys,
                Family family, bool set);
void emit_table(TokenSink& out, const EntryRows& rows, std::span<const std::string_view> keys,
                Family family, bool set);

// The same forms as trees, for parsed entries laid out by their family's
// search.
TokenStream build_map(std::span<const Entry> entries, HashState state);
TokenStream build_fast_map(std::span<const Entry> entries, const FastState& state);
// The ordered form when `ordered`, keys wrapped when `ignore_ascii_case`.
TokenStream build_fast_table(std::span<const Entry> entries, const FastState& state, bool ordered,
                             bool ignore_ascii_case);
// `zuk::Set { map: MAP }`, `zuk::FastSet { map: MAP }` or
// `zuk::OrderedSet { map: MAP }`.
TokenStream build_set(Family family, TokenStream map);

// The table expression of a body, or its parse error: the map (or set) of
// the family. May throw Panic.
std::variant<TokenStream, ParseError> try_expand_table(const TokenStream& body, Family family,
                                                       bool set);
// The same with parse errors as compile-error tokens.
TokenStream expand_table(const TokenStream& body, Family family, bool set);

// The macros. May throw Panic.
std::variant<TokenStream, ParseError> try_zuk_map(const TokenStream& body);
std::variant<TokenStream, ParseError> try_zuk_set(const TokenStream& body);
TokenStream zuk_map(const TokenStream& body);
TokenStream zuk_set(const TokenStream& body);
TokenStream zuk_fast_map(const TokenStream& body);
TokenStream zuk_fast_set(const TokenStream& body);
TokenStream zuk_ordered_map(const TokenStream& body);
TokenStream zuk_ordered_set(const TokenStream& body);

// Dispatch on the mode: the expansion into `out` (compile-error tokens for a
// parse error), or as trees. May throw Panic.
void expand(Mode mode, const TokenStream& input, TokenSink& out);
TokenStream expand(Mode mode, const TokenStream& input);

}  // namespace zuk
