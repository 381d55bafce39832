// The expansion pipeline: body tokens in, the table expression (or
// compile-error tokens) out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "zuk/error.hpp"
#include "zuk/generator.hpp"
#include "zuk/body.hpp"
#include "zuk/tokens.hpp"

namespace zuk {

enum class Mode : uint32_t { Map = 0, Set = 1, DeriveMap = 2, DeriveSet = 3 };

// compile_error! { "..." } for every message, at its spans.
TokenStream compile_errors(const ParseError& error);

// zuk::Map { key: ..u64, disps: ..., entries: ..., }
TokenStream build_map(std::span<const Entry> entries, HashState state);

// The table expression, or the parse error.
std::variant<TokenStream, ParseError> try_zuk_map(const TokenStream& body);
std::variant<TokenStream, ParseError> try_zuk_set(const TokenStream& body);

// Entry functions: parse errors come back as compile-error tokens. May throw
// Panic.
TokenStream zuk_map(const TokenStream& body);
TokenStream zuk_set(const TokenStream& body);

// Derive wrapper: unpacks the body from the derive input, expands it and
// returns `macro_rules! NAME { () => { OUTPUT } }`. Throws Panic on a
// malformed input.
TokenStream derive_wrapper(const TokenStream& input, bool set);

// The wrapper's steps, for tools that want the inner result.
struct DeriveInput {
  std::string name;  // text form of the name token
  TokenStream body;  // the real input
};
DeriveInput unpack_derive(const TokenStream& input);
// "proc_macro_call", or "proc_macro_call_N" for a name beginning "Nested".
std::string generated_name(const DeriveInput& input);
// The number of `!` punctuation tokens at any depth.
uint64_t count_bangs(const TokenStream& stream);
TokenStream macro_rules(const std::string& name, TokenStream output);

// Dispatch on the mode. May throw Panic.
TokenStream expand(Mode mode, const TokenStream& input);

}  // namespace zuk
