// Checks shared by the harnesses. A harness returns normally for every
// documented outcome (a lex error, a parse error, a documented panic) and
// aborts, which libFuzzer reports as a crash, on anything else.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zuk/lexer.hpp"
#include "zuk/literal.hpp"
#include "zuk/tokens.hpp"

namespace zuk::fuzz {

[[noreturn]] inline void fault(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "\n==zuk-fuzz== %.*s%s%.*s\n", static_cast<int>(what.size()), what.data(),
               detail.empty() ? "" : ": ", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void check(bool ok, std::string_view what, std::string_view detail = {}) {
  if (!ok) fault(what, detail);
}

// The panics a body can raise through zuk_map / zuk_set: an integer key too
// large for its type.
inline bool expansion_panic(std::string_view m) { return m == kOverflowPanic; }

// The derive wrapper adds the unwraps of its input format.
inline bool derive_panic(std::string_view m) {
  return expansion_panic(m) || m == "called `Option::unwrap()` on a `None` value" ||
         m == "not implemented" ||
         m.starts_with("called `Result::unwrap()` on an `Err` value: ParseIntError { kind: ");
}

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
inline bool is_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80                 ? 0
               : c >= 0xC2 && c <= 0xDF ? 1
               : c >= 0xE0 && c <= 0xEF ? 2
               : c >= 0xF0 && c <= 0xF4 ? 3
                                        : 4;
    if (n == 4 || s.size() - i <= n) return false;
    uint32_t cp = n == 0 ? c : c & (0x3F >> n);
    for (size_t j = 1; j <= n; ++j) {
      auto cc = static_cast<unsigned char>(s[i + j]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// Lexed text, or nothing when the lexer rejects it (a documented outcome).
inline std::variant<Lexed, LexError> lex_bytes(const uint8_t* data, size_t size) {
  return lex(std::string_view(reinterpret_cast<const char*>(data), size));
}

// Text that lexes to exactly one tree, a copy of `want` but for spans.
inline bool lexes_as(std::string_view text, const TokenTree& want) {
  auto r = lex(text);
  const Lexed* l = std::get_if<Lexed>(&r);
  if (!l || l->stream.size() != 1) return false;
  const TokenTree& t = l->stream[0];
  if (want.ident()) return t.ident() && t.ident()->text == want.ident()->text;
  if (want.literal()) return t.literal() && t.literal()->text == want.literal()->text;
  return false;
}

// Text has no way to write the invisible groups in which macro_rules hands
// over its fragments, so the text harnesses read `$( ... )` as one: the `$`
// and the parentheses become a None-delimited group.
inline void invisible_groups(TokenStream& top) {
  std::vector<TokenStream*> todo{&top};
  while (!todo.empty()) {
    TokenStream* s = todo.back();
    todo.pop_back();
    std::vector<TokenTree> out;
    out.reserve(s->size());
    for (size_t i = 0; i < s->size(); ++i) {
      auto* g = i + 1 < s->size() ? std::get_if<Group>(&(*s)[i + 1]) : nullptr;
      if ((*s)[i].is_punct('$') && g && g->delimiter == Delimiter::Parenthesis) {
        out.push_back(Group{Delimiter::None, std::move(g->stream), g->span});
        ++i;
      } else {
        out.push_back(std::move((*s)[i]));
      }
    }
    *s = TokenStream(std::move(out));
    for (TokenTree& t : *s)
      if (auto* inner = std::get_if<Group>(&t)) todo.push_back(&inner->stream);
  }
}

// Numbers the trees in pre-order as the token bridge does (origin k, span
// handle k + 1), so that a lexed stream looks like one from the compiler and
// the output checks can tell the user's trees from the core's.
inline uint32_t number_trees(TokenStream& top) {
  uint32_t next = 0;
  std::vector<std::pair<TokenStream*, size_t>> stack{{&top, 0}};
  while (!stack.empty()) {
    auto& [s, i] = stack.back();
    if (i == s->size()) {
      stack.pop_back();
      continue;
    }
    TokenTree& t = (*s)[i++];
    std::visit(
        [&](auto& x) {
          x.origin = next;
          x.span = Span{next + 1};
        },
        static_cast<std::variant<Group, Ident, Punct, Literal>&>(t));
    ++next;
    if (auto* g = std::get_if<Group>(&t)) stack.emplace_back(&g->stream, 0);
  }
  return next;
}

// Fuzz bytes as the compiler would hand them to the macro: lexed, `$( … )`
// as invisible groups, trees numbered. Empty when the bytes do not lex.
inline std::optional<TokenStream> macro_input(const uint8_t* data, size_t size) {
  auto r = lex_bytes(data, size);
  Lexed* l = std::get_if<Lexed>(&r);
  if (!l) return std::nullopt;
  invisible_groups(l->stream);
  number_trees(l->stream);
  return std::move(l->stream);
}

// Same trees, delimiters, spacings and texts; spans and origins ignored.
inline bool same_tokens(const TokenStream& a, const TokenStream& b) {
  std::vector<std::pair<const TokenStream*, const TokenStream*>> stack{{&a, &b}};
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    if (x->size() != y->size()) return false;
    for (size_t i = 0; i < x->size(); ++i) {
      const TokenTree& s = (*x)[i];
      const TokenTree& t = (*y)[i];
      if (s.index() != t.index()) return false;
      if (const Group* g = s.group()) {
        if (g->delimiter != t.group()->delimiter) return false;
        stack.emplace_back(&g->stream, &t.group()->stream);
      } else if (const Ident* id = s.ident()) {
        if (id->text != t.ident()->text) return false;
      } else if (const Punct* p = s.punct()) {
        if (p->ch != t.punct()->ch || p->spacing != t.punct()->spacing) return false;
      } else if (s.literal()->text != t.literal()->text) {
        return false;
      }
    }
  }
  return true;
}

// Calls f(tree, depth) on every tree in pre-order, without recursion; depth
// is 0 at the top level.
template <class F>
void for_each_tree(const TokenStream& top, F f) {
  std::vector<std::pair<const TokenStream*, size_t>> stack{{&top, 0}};
  while (!stack.empty()) {
    auto [s, i] = stack.back();
    if (i == s->size()) {
      stack.pop_back();
      continue;
    }
    ++stack.back().second;
    const TokenTree& t = (*s)[i];
    f(t, static_cast<uint32_t>(stack.size() - 1));
    if (const Group* g = t.group()) stack.emplace_back(&g->stream, 0);
  }
}

struct StreamStats {
  size_t trees = 0;
  uint32_t depth = 0;  // deepest group nesting
};

// Walks a stream without recursion. With `created`, checks what the compiler
// would refuse from a proc macro: trees the core made itself (no origin) must
// be tokens the compiler accepts (the shim rebuilds them with Ident::new and
// Literal::from_str, which panic otherwise).
inline StreamStats check_stream(const TokenStream& top, std::string_view what,
                                bool created = true) {
  StreamStats st;
  for_each_tree(top, [&](const TokenTree& t, uint32_t depth) {
    ++st.trees;
    if (const Group* g = t.group()) {
      check(static_cast<uint8_t>(g->delimiter) <= static_cast<uint8_t>(Delimiter::None), what,
            "bad delimiter");
      st.depth = std::max(st.depth, depth + 1);
      return;
    }
    if (!created || t.origin() != kNoOrigin) return;
    if (const Ident* id = t.ident()) {
      check(lexes_as(id->text, t), what, "created identifier is not one token: " + id->text);
    } else if (const Literal* lit = t.literal()) {
      check(literal_kind(lit->text) != LiteralKind::Other && lexes_as(lit->text, t), what,
            "created literal is not a literal token: " + lit->text);
    } else if (const Punct* p = t.punct()) {
      check(p->ch != 0 &&
                std::string_view("=<>!~+-*/%^&|@.,;:#$?'").find(p->ch) != std::string_view::npos,
            what, "created punctuation is not a punctuation character");
    }
  });
  return st;
}

}  // namespace zuk::fuzz
