// The expansion pipeline: body tokens in, the table expression (or
// compile-error tokens) out.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "zuk/keys.hpp"
#include "zuk/error.hpp"
#include "zuk/generator.hpp"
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

// Dispatch on the mode. May throw Panic.
TokenStream expand(Mode mode, const TokenStream& input);

}  // namespace zuk
