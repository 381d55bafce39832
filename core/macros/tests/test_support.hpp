// Helpers shared by the macro unit's tests: streams from text, positions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "zuk/lexer.hpp"

namespace zuk::test_support {

inline Lexed lex_ok(std::string_view text) {
  auto r = lex(text);
  if (auto* e = std::get_if<LexError>(&r)) {
    ADD_FAILURE() << "lex failed: " << e->message << " at " << e->position.line << ":"
                  << e->position.column;
    return Lexed{TokenStream{}, SourceMap{std::string(text)}};
  }
  return std::move(std::get<Lexed>(r));
}

// "L:C-L:C" of a span range, end exclusive.
inline std::string where(const SourceMap& map, Span start, Span end) {
  LineCol a = map.start(start), b = map.end(end);
  return std::to_string(a.line) + ":" + std::to_string(a.column) + "-" + std::to_string(b.line) +
         ":" + std::to_string(b.column);
}

// A stream holding `inner` inside one None-delimited group, as a declarative
// macro hands over an expression fragment.
inline TokenStream invisible(TokenStream inner) {
  TokenStream s;
  s.push(make_group(Delimiter::None, std::move(inner)));
  return s;
}

}  // namespace zuk::test_support
