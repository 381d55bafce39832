#include "zuk/expand.hpp"

#include "zuk/body.hpp"
#include "zuk/derive.hpp"

#include <string>

#include "zuk/derive.hpp"

namespace zuk {

namespace {

void path_sep(TokenStream& s) {
  s.push(make_punct(':', Spacing::Joint));
  s.push(make_punct(':', Spacing::Alone));
}

void ident(TokenStream& s, const char* name) { s.push(make_ident(name)); }
void punct(TokenStream& s, char c) { s.push(make_punct(c, Spacing::Alone)); }

// An expression's trees, copied straight into the pair that holds them.
size_t size(const Expr& e) { return e.end - e.begin; }
void append(TokenStream& s, const Expr& e) { s.append(*e.stream, e.begin, e.end); }

// `zuk::Slice::Static(&[items])`
void static_slice(TokenStream& s, TokenStream items) {
  ident(s, "zuk");
  path_sep(s);
  ident(s, "Slice");
  path_sep(s);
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
  TokenStream disps;
  disps.reserve(state.disps.size() * 2);
  for (size_t i = 0; i < state.disps.size(); ++i) {
    if (i) punct(disps, ',');
    TokenStream pair;
    pair.reserve(3);
    pair.push(make_literal(std::to_string(state.disps[i].first) + "u32"));
    punct(pair, ',');
    pair.push(make_literal(std::to_string(state.disps[i].second) + "u32"));
    disps.push(make_group(Delimiter::Parenthesis, std::move(pair)));
  }

  TokenStream pairs;
  pairs.reserve(state.slots.size() * 2);
  for (size_t s = 0; s < state.slots.size(); ++s) {
    size_t index = state.slots[s];
    if (index >= entries.size()) throw Panic{"internal error: slot index out of range"};
    if (s) punct(pairs, ',');
    const Entry& e = entries[index];
    TokenStream pair;
    pair.reserve(size(*e.key.expr) + 1 + size(*e.value));
    append(pair, *e.key.expr);
    punct(pair, ',');
    append(pair, *e.value);
    pairs.push(make_group(Delimiter::Parenthesis, std::move(pair)));
  }

  TokenStream fields;
  ident(fields, "key");
  punct(fields, ':');
  fields.push(make_literal(std::to_string(state.key) + "u64"));
  punct(fields, ',');
  ident(fields, "disps");
  punct(fields, ':');
  static_slice(fields, std::move(disps));
  punct(fields, ',');
  ident(fields, "entries");
  punct(fields, ':');
  static_slice(fields, std::move(pairs));
  punct(fields, ',');

  return constructor("Map", std::move(fields));
}

namespace {

// The map expression of a parsed body, or its parse error.
template <class Body>
std::variant<TokenStream, ParseError> table(std::variant<Body, ParseError> parsed) {
  if (ParseError* e = std::get_if<ParseError>(&parsed)) return std::move(*e);
  std::span<const Entry> entries(std::get<Body>(parsed).entries);
  return build_map(entries, generate_hash(entries));
}

}  // namespace

std::variant<TokenStream, ParseError> try_zuk_map(const TokenStream& body) {
  return table(parse_map(body));
}

std::variant<TokenStream, ParseError> try_zuk_set(const TokenStream& body) {
  std::variant<TokenStream, ParseError> map = table(parse_set(body));
  if (std::holds_alternative<ParseError>(map)) return map;
  TokenStream fields;
  ident(fields, "map");
  punct(fields, ':');
  fields.append(std::move(std::get<TokenStream>(map)));
  return constructor("Set", std::move(fields));
}

namespace {

TokenStream or_errors(std::variant<TokenStream, ParseError> r) {
  if (ParseError* e = std::get_if<ParseError>(&r)) return compile_errors(*e);
  return std::move(std::get<TokenStream>(r));
}

}  // namespace

TokenStream zuk_map(const TokenStream& body) { return or_errors(try_zuk_map(body)); }
TokenStream zuk_set(const TokenStream& body) { return or_errors(try_zuk_set(body)); }

TokenStream expand(Mode mode, const TokenStream& input) {
  switch (mode) {
    case Mode::Map: return zuk_map(input);
    case Mode::Set: return zuk_set(input);
    case Mode::DeriveMap: return derive_wrapper(input, false);
    case Mode::DeriveSet: return derive_wrapper(input, true);
  }
  throw Panic{"internal error: unknown expansion mode"};
}

}  // namespace zuk
