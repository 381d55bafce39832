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

// Integer suffixes in the order keys are matched against them; the index is
// the ParsedKey ordinal minus I8.
constexpr std::string_view kIntSuffixes[] = {"i8", "i16", "i32", "i64", "i128",
                                             "u8", "u16", "u32", "u64", "u128"};
constexpr unsigned kIntBits[] = {8, 16, 32, 64, 128, 8, 16, 32, 64, 128};

template <class T>
ParsedKey::Value int_value(u128 bits) {
  // Signed widths reinterpret the unsigned bit pattern as two's complement.
  return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
}

ParsedKey::Value int_key(size_t which, u128 bits) {
  switch (which) {
    case 0: return int_value<int8_t>(bits);
    case 1: return int_value<int16_t>(bits);
    case 2: return int_value<int32_t>(bits);
    case 3: return int_value<int64_t>(bits);
    case 4: return int_value<__int128>(bits);
    case 5: return int_value<uint8_t>(bits);
    case 6: return int_value<uint16_t>(bits);
    case 7: return int_value<uint32_t>(bits);
    case 8: return int_value<uint64_t>(bits);
    default: return static_cast<u128>(bits);
  }
}

// Calls f on the key's alternative. std::visit over a variant this wide
// goes through a generated table of function pointers, costly to compile and
// opaque to the inliner; a switch is neither.
template <class Value, class F>
decltype(auto) visit_key_value(Value& v, F f) {
  static_assert(std::variant_size_v<std::remove_const_t<Value>> == 14);
  switch (v.index()) {
    case 0: return f(*std::get_if<0>(&v));
    case 1: return f(*std::get_if<1>(&v));
    case 2: return f(*std::get_if<2>(&v));
    case 3: return f(*std::get_if<3>(&v));
    case 4: return f(*std::get_if<4>(&v));
    case 5: return f(*std::get_if<5>(&v));
    case 6: return f(*std::get_if<6>(&v));
    case 7: return f(*std::get_if<7>(&v));
    case 8: return f(*std::get_if<8>(&v));
    case 9: return f(*std::get_if<9>(&v));
    case 10: return f(*std::get_if<10>(&v));
    case 11: return f(*std::get_if<11>(&v));
    case 12: return f(*std::get_if<12>(&v));
    case 13: return f(*std::get_if<13>(&v));
    default: throw std::bad_variant_access();
  }
}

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
          return ParsedKey{int_key(k, parse_or_panic(i->digits, kIntBits[k]))};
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

// Wrapping negation of a signed key; every other alternative has none.
bool negate(ParsedKey& k) {
  return visit_key_value(k.value, [](auto& v) {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, int8_t> || std::is_same_v<T, int16_t> ||
                  std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                  std::is_same_v<T, __int128>) {
      using U = std::make_unsigned_t<T>;
      v = static_cast<T>(static_cast<U>(U{0} - static_cast<U>(v)));
      return true;
    } else {
      return false;
    }
  });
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
  // Initialised, never assigned: a key's assignment is the costliest part of
  // the variant to compile.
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
  visit_key_value(k.value, [&h](const auto& v) { zuk_hash(v, h); });
}
void zuk_hash(const Key& k, SipHasher13& h) { zuk_hash(k.parsed, h); }
void zuk_hash(const Entry& e, SipHasher13& h) { zuk_hash(e.key, h); }

uint64_t fast_hash(const ParsedKey& k, uint64_t seed) {
  return visit_key_value(k.value, [seed](const auto& v) { return fast_hash(v, seed); });
}
uint64_t fast_hash(const Key& k, uint64_t seed) { return fast_hash(k.parsed, seed); }
uint64_t fast_hash(const Entry& e, uint64_t seed) { return fast_hash(e.key, seed); }

uint64_t fast_hash_folded(const ParsedKey& k, uint64_t seed) {
  if (const auto* s = std::get_if<std::string>(&k.value)) return fast_hash_folded(*s, seed);
  if (const auto* b = std::get_if<std::vector<uint8_t>>(&k.value))
    return fast_hash_folded(std::span<const uint8_t>(*b), seed);
  throw Panic{"internal error: a key without ASCII case in a table that ignores it"};
}
uint64_t fast_hash_folded(const Key& k, uint64_t seed) { return fast_hash_folded(k.parsed, seed); }
uint64_t fast_hash_folded(const Entry& e, uint64_t seed) { return fast_hash_folded(e.key, seed); }

}  // namespace zuk
