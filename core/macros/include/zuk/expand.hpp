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

// The table expression of entries laid out by their family's search:
//   zuk::Map { key: ..u64, disps: zuk::Slice::Static(&[(..u32, ..u32), ...]),
//              entries: zuk::Slice::Static(&[(key, value), ...]), }
//   zuk::FastMap { seed: ..u64, pilots: zuk::Slice::<u64>::Static(&[..u64, ...]),
//                  tags: zuk::Slice::<u8>::Static(&[..u8, ...]),
//                  entries: zuk::Slice::<(K, _)>::Static(&[(key, value), ...]), }
// The fast form writes the key type K when the keys fix it (`_` for byte
// strings, which may stand for `&[u8; N]` or `&[u8]`). Entries go in slot
// order, each key and value copied from the body. Linear in the entries.
TokenStream build_map(std::span<const Entry> entries, HashState state);
TokenStream build_fast_map(std::span<const Entry> entries, const FastState& state);
// The fast family's table laid out as `ordered` (an ordered map) or not, its
// keys wrapped in `zuk::IgnoreAsciiCase(..)` when `ignore_ascii_case`:
//   zuk::OrderedMap { seed, pilots, tags,
//                     indices: zuk::Slice::<u32>::Static(&[..u32, ...]),
//                     entries: zuk::Slice::<(K, _)>::Static(&[(key, value), ...]), }
// with the entries in source order and indices[slot] the entry in the slot.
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

// Dispatch on the mode. May throw Panic.
TokenStream expand(Mode mode, const TokenStream& input);

}  // namespace zuk
