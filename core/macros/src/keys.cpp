// Key classification: the typed constant value of a key expression.
#include "zuk/keys.hpp"

#include <string>
#include <type_traits>
#include <vector>

#include "zuk/literal.hpp"

namespace zuk {

// The parser wraps an expression with outer attributes (doc comments
// included) in a Paren node that starts at the first `#`; a real
// parenthesis starts with its group.
bool is_attributed(const Expr& e) {
  return e.kind == ExprKind::Paren && !e.children.empty() && e.token().is_punct('#');
}

namespace {

using u128 = unsigned __int128;

// Integer suffixes in the order keys are matched against them, with their
// kinds.
constexpr std::string_view kIntSuffixes[] = {"i8", "i16", "i32", "i64", "i128",
                                             "u8", "u16", "u32", "u64", "u128"};
constexpr ParsedKey::Kind kIntKinds[] = {
    ParsedKey::Kind::I8,   ParsedKey::Kind::I16, ParsedKey::Kind::I32, ParsedKey::Kind::I64,
    ParsedKey::Kind::I128, ParsedKey::Kind::U8,  ParsedKey::Kind::U16, ParsedKey::Kind::U32,
    ParsedKey::Kind::U64,  ParsedKey::Kind::U128};

u128 parse_or_panic(std::string_view digits, unsigned bits) {
  std::optional<u128> v = parse_unsigned(digits, bits);
  if (!v) throw Panic{std::string(kOverflowPanic)};
  return *v;
}

// rustc would strip a key under `#[cfg]` (or a `#[cfg_attr]` that expands to
// one) from the emitted entry while the hash still counts it, so either is an
// error at the attribute.
std::optional<ParseError> cfg_attribute(const Expr& attributed) {
  // The attributes run from the node's start to the expression they precede.
  const TokenStream& s = *attributed.stream;
  for (uint32_t i = attributed.begin; i + 1 < attributed.children[0]->begin; ++i) {
    const Group* g = s[i].is_punct('#') ? s[i + 1].group() : nullptr;
    if (!g || g->delimiter != Delimiter::Bracket) continue;
    // `#[$m]` with a `meta` fragment: the path is inside invisible groups.
    const TokenStream* content = &g->stream;
    while (!content->empty() && (*content)[0].group() &&
           (*content)[0].group()->delimiter == Delimiter::None) {
      content = &(*content)[0].group()->stream;
    }
    const Ident* path = content->empty() ? nullptr : (*content)[0].ident();
    if (path && (path->name() == "cfg" || path->name() == "cfg_attr")) {
      return ParseError::over(s[i].span(), s[i + 1].span(),
                              "`#[cfg]` on a key is not supported: the keys of a table are fixed "
                              "when it is built",
                              ErrorKind::CfgOnKey);
    }
  }
  return std::nullopt;
}

// The bytes of an array key; a `#[cfg]` on an element ends the walk there,
// with no key and the error in `cfg`.
std::optional<ParsedKey> from_array(const Expr& array, std::optional<ParseError>& cfg) {
  std::vector<uint8_t> bytes;
  bytes.reserve(array.children.size());
  for (const Expr* element : array.children) {
    if (is_attributed(*element)) {
      if ((cfg = cfg_attribute(*element))) return std::nullopt;
      element = element->children[0];
    }
    if (element->kind != ExprKind::Lit) return std::nullopt;
    const Literal* lit = element->token().literal();
    if (!lit || literal_kind(lit->text) != LiteralKind::Int) return std::nullopt;
    std::optional<IntLiteral> i = int_literal(lit->text);
    if (!i || !(i->suffix.empty() || i->suffix == "u8")) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(parse_or_panic(i->digits, 8)));
  }
  return ParsedKey{std::move(bytes)};
}

std::optional<ParsedKey> from_literal_text(std::string_view text) {
  // String keys are the common case: a literal that starts with `"` or `r` is
  // a string or malformed, and string_value tells which, so one decoding does.
  if (text[0] == '"' || text[0] == 'r') {
    if (auto s = string_value(text)) return ParsedKey{std::move(*s)};
    return std::nullopt;
  }
  switch (literal_kind(text)) {
    case LiteralKind::Str:
      if (auto s = string_value(text)) return ParsedKey{std::move(*s)};
      return std::nullopt;
    case LiteralKind::ByteStr:
      if (auto b = byte_string_value(text)) return ParsedKey{std::move(*b)};
      return std::nullopt;
    case LiteralKind::Byte:
      if (auto b = byte_value(text)) return ParsedKey{*b};
      return std::nullopt;
    case LiteralKind::Char:
      if (auto c = char_value(text)) return ParsedKey{*c};
      return std::nullopt;
    case LiteralKind::Int: {
      std::optional<IntLiteral> i = int_literal(text);
      if (!i) return std::nullopt;
      for (size_t k = 0; k < std::size(kIntSuffixes); ++k) {
        if (i->suffix == kIntSuffixes[k]) {
          const auto bits = static_cast<unsigned>(8 * ParsedKey::scalar_width(kIntKinds[k]));
          return ParsedKey{kIntKinds[k], parse_or_panic(i->digits, bits)};
        }
      }
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

std::optional<ParsedKey> from_literal(const Expr& e) {
  const TokenTree& t = e.token();
  if (const Ident* id = t.ident()) {
    if (id->text == "true") return ParsedKey{true};
    if (id->text == "false") return ParsedKey{false};
    return std::nullopt;
  }
  const Literal* lit = t.literal();
  if (!lit) return std::nullopt;
  return from_literal_text(lit->text);
}

// Wrapping negation of a signed key; every other kind has none.
bool negate(ParsedKey& k) {
  using Kind = ParsedKey::Kind;
  const Kind kind = k.kind();
  if (kind != Kind::I8 && kind != Kind::I16 && kind != Kind::I32 && kind != Kind::I64 &&
      kind != Kind::I128)
    return false;
  k = ParsedKey{kind, u128{0} - k.bits()};
  return true;
}

// Classification proper. A `#[cfg]` met on the way, reading left to right,
// ends it with no key and the error in `cfg`.
std::optional<ParsedKey> classify(const Expr& expr, std::optional<ParseError>& cfg) {
  // Invisible groups, attributes and negations are peeled iteratively; their
  // depth is bounded by the parser anyway, but a loop costs nothing.
  const Expr* e = &expr;
  size_t negations = 0;
  for (;;) {
    if (e->kind == ExprKind::Group && !e->children.empty()) {
      e = e->children[0];
    } else if (e->kind == ExprKind::Unary && e->op == '-' && !e->children.empty()) {
      ++negations;
      e = e->children[0];
    } else if (is_attributed(*e)) {
      if ((cfg = cfg_attribute(*e))) return std::nullopt;
      e = e->children[0];
    } else {
      break;
    }
  }
  std::optional<ParsedKey> key = e->kind == ExprKind::Array ? from_array(*e, cfg)
                                 : e->kind == ExprKind::Lit ? from_literal(*e)
                                                            : std::nullopt;
  if (!key) return std::nullopt;
  for (size_t i = 0; i < negations; ++i) {
    if (!negate(*key)) return std::nullopt;
  }
  return key;
}

}  // namespace

std::optional<ParsedKey> from_expr(const Expr& expr) {
  std::optional<ParseError> cfg;
  return classify(expr, cfg);
}

std::optional<ParsedKey> literal_key(std::string_view text, bool negated) {
  if (text.empty()) return std::nullopt;
  std::optional<ParsedKey> key = from_literal_text(text);
  if (key && negated && !negate(*key)) return std::nullopt;
  return key;
}

std::variant<ParsedKey, ParseError> classify_key(const Expr& expr) {
  std::optional<ParseError> cfg;
  std::optional<ParsedKey> key = classify(expr, cfg);
  if (cfg) return std::move(*cfg);
  if (!key) {
    return ParseError::over(expr.first_span(), expr.last_span(), "unsupported key expression",
                            ErrorKind::UnsupportedKey);
  }
  return std::move(*key);
}

void zuk_hash(const ParsedKey& k, SipHasher13& h) {
  k.visit([&h](const auto& v) { zuk_hash(v, h); });
}
void zuk_hash(const Key& k, SipHasher13& h) { zuk_hash(k.parsed, h); }
void zuk_hash(const Entry& e, SipHasher13& h) { zuk_hash(e.key, h); }

uint64_t fast_hash(const ParsedKey& k, uint64_t seed) {
  return k.visit([seed](const auto& v) { return fast_hash(v, seed); });
}
uint64_t fast_hash(const Key& k, uint64_t seed) { return fast_hash(k.parsed, seed); }
uint64_t fast_hash(const Entry& e, uint64_t seed) { return fast_hash(e.key, seed); }

uint64_t fast_hash_folded(const ParsedKey& k, uint64_t seed) {
  if (k.has_bytes()) return fast_hash_folded(k.bytes(), seed);
  throw Panic{"internal error: a key without ASCII case in a table that ignores it"};
}
uint64_t fast_hash_folded(const Key& k, uint64_t seed) { return fast_hash_folded(k.parsed, seed); }
uint64_t fast_hash_folded(const Entry& e, uint64_t seed) { return fast_hash_folded(e.key, seed); }

}  // namespace zuk
