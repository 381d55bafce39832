// Token model mirroring the compiler's proc-macro interface.
//
// A stream owns its trees; a group owns its inner stream. Trees that came
// from the compiler remember their pre-order input id (`origin`), so that an
// unchanged tree can be handed back as the user's own token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zuk/panic.hpp"

namespace zuk {

// Opaque span handle. 0 is the call site. In an expansion, handle k+1 is the
// span of input tree k; for streams built by the lexer, a handle names a byte
// range of the source text (see `SourceMap`).
struct Span {
  uint32_t handle = 0;

  static constexpr Span call_site() { return Span{0}; }
  friend constexpr bool operator==(Span, Span) = default;
};

enum class Delimiter : uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : uint8_t { Joint, Alone };

// Input tree id of a tree the core created itself.
inline constexpr uint32_t kNoOrigin = UINT32_MAX;

// Groups may nest at most this deep; deeper input is rejected before any
// recursive algorithm (copy, destruction, parsing) sees it.
inline constexpr uint32_t kMaxNesting = 256;

class TokenTree;

class TokenStream {
 public:
  TokenStream() = default;
  explicit TokenStream(std::vector<TokenTree> trees);

  bool empty() const { return trees_.empty(); }
  // Defined below TokenTree: clang wants the element type complete here.
  size_t size() const;
  const TokenTree& operator[](size_t i) const;
  TokenTree& operator[](size_t i);
  auto begin() const { return trees_.begin(); }
  auto end() const { return trees_.end(); }
  auto begin() { return trees_.begin(); }
  auto end() { return trees_.end(); }
  const std::vector<TokenTree>& trees() const { return trees_; }

  void push(TokenTree tree);
  void append(const TokenStream& other);
  void append(TokenStream&& other);
  // Copies of trees [begin, end) of `other`.
  void append(const TokenStream& other, size_t begin, size_t end);
  void reserve(size_t n);

  // Rust-like text: trees separated by single spaces, Joint punctuation glued
  // to the next token.
  std::string to_string() const;

 private:
  std::vector<TokenTree> trees_;
};

struct Group {
  Delimiter delimiter = Delimiter::Parenthesis;
  TokenStream stream;
  Span span;
  uint32_t origin = kNoOrigin;
};

struct Ident {
  std::string text;  // raw identifiers keep their "r#" prefix
  Span span;
  uint32_t origin = kNoOrigin;

  bool is_raw() const { return text.size() > 2 && text[0] == 'r' && text[1] == '#'; }
  // The name without an "r#" prefix.
  std::string_view name() const {
    return is_raw() ? std::string_view(text).substr(2) : std::string_view(text);
  }
};

struct Punct {
  char ch = 0;
  Spacing spacing = Spacing::Alone;
  Span span;
  uint32_t origin = kNoOrigin;
};

// A literal keeps its source text, as the compiler prints it; decoding is in
// literal.hpp.
struct Literal {
  std::string text;
  Span span;
  uint32_t origin = kNoOrigin;
};

class TokenTree : public std::variant<Group, Ident, Punct, Literal> {
 public:
  using variant::variant;

  const Group* group() const { return std::get_if<Group>(this); }
  const Ident* ident() const { return std::get_if<Ident>(this); }
  const Punct* punct() const { return std::get_if<Punct>(this); }
  const Literal* literal() const { return std::get_if<Literal>(this); }

  Span span() const;
  uint32_t origin() const;

  bool is_punct(char c) const {
    const Punct* p = punct();
    return p && p->ch == c;
  }
  // True for an identifier with this exact text (raw ones never match a keyword).
  bool is_ident(std::string_view s) const {
    const Ident* i = ident();
    return i && i->text == s;
  }

  // Text form: an identifier's name (raw with "r#"), a punctuation character,
  // a literal's text, a group with its delimiters and contents.
  std::string to_string() const;
};

inline size_t TokenStream::size() const { return trees_.size(); }
inline const TokenTree& TokenStream::operator[](size_t i) const { return trees_[i]; }
inline TokenTree& TokenStream::operator[](size_t i) { return trees_[i]; }
inline void TokenStream::reserve(size_t n) { trees_.reserve(n); }

// Convenience constructors for trees the core creates (no origin).
inline TokenTree make_ident(std::string text, Span span = Span::call_site()) {
  return Ident{std::move(text), span};
}
inline TokenTree make_punct(char ch, Spacing spacing, Span span = Span::call_site()) {
  return Punct{ch, spacing, span};
}
inline TokenTree make_literal(std::string text, Span span = Span::call_site()) {
  return Literal{std::move(text), span};
}
inline TokenTree make_group(Delimiter d, TokenStream stream, Span span = Span::call_site()) {
  return Group{d, std::move(stream), span};
}

// Appends `g` with its delimiters around what `contents` writes. Braces get
// inner spaces, as rustc prints them: `S { a : 1 }`, `(a , b)`.
void write_group(const Group& g, std::string& out,
                 void (*contents)(const TokenStream&, std::string&));

// Quoted Rust string literal text for `s` (escapes quotes, backslashes and
// control characters).
std::string quote_string(std::string_view s);

}  // namespace zuk
