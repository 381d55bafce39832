// Key classification: the typed constant value of a key expression.
#include "zuk/keys.hpp"

#include <string>
#include <type_traits>
#include <vector>

#include "zuk/literal.hpp"

namespace zuk {

namespace {

using u128 = unsigned __int128;

// Integer suffixes in the order keys are matched against them; the index is
// the ParsedKey ordinal minus I8.
constexpr std::string_view kIntSuffixes[] = {"i8", "i16",  "i32", "i64", "i128",
                                             "u8", "u16",  "u32", "u64", "u128"};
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

u128 parse_or_panic(std::string_view digits, unsigned bits) {
  std::optional<u128> v = parse_unsigned(digits, bits);
  if (!v) throw Panic{std::string(kOverflowPanic)};
  return *v;
}

std::optional<ParsedKey> from_array(const Expr& array) {
  std::vector<uint8_t> bytes;
  bytes.reserve(array.children.size());
  for (const Expr* element : array.children) {
    if (element->kind != ExprKind::Lit) return std::nullopt;
    const Literal* lit = element->token().literal();
    if (!lit || literal_kind(lit->text) != LiteralKind::Int) return std::nullopt;
    std::optional<IntLiteral> i = int_literal(lit->text);
    if (!i || !(i->suffix.empty() || i->suffix == "u8")) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(parse_or_panic(i->digits, 8)));
  }
  return ParsedKey{std::move(bytes)};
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
  const std::string& text = lit->text;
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
    default:
      return std::nullopt;
  }
}

// Wrapping negation of a signed key; every other alternative has none.
bool negate(ParsedKey& k) {
  return std::visit(
      [](auto& v) {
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
      },
      k.value);
}

}  // namespace

std::optional<ParsedKey> from_expr(const Expr& expr) {
  // Invisible groups and negations are peeled iteratively; their depth is
  // bounded by the parser anyway, but a loop costs nothing.
  const Expr* e = &expr;
  size_t negations = 0;
  for (;;) {
    if (e->kind == ExprKind::Group && !e->children.empty()) {
      e = e->children[0];
    } else if (e->kind == ExprKind::Unary && e->op == '-' && !e->children.empty()) {
      ++negations;
      e = e->children[0];
    } else {
      break;
    }
  }
  std::optional<ParsedKey> key;
  if (e->kind == ExprKind::Array) {
    key = from_array(*e);
  } else if (e->kind == ExprKind::Lit) {
    key = from_literal(*e);
  }
  if (!key) return std::nullopt;
  for (size_t i = 0; i < negations; ++i) {
    if (!negate(*key)) return std::nullopt;
  }
  return key;
}

void zuk_hash(const ParsedKey& k, SipHasher13& h) {
  std::visit([&h](const auto& v) { zuk_hash(v, h); }, k.value);
}
void zuk_hash(const Key& k, SipHasher13& h) { zuk_hash(k.parsed, h); }
void zuk_hash(const Entry& e, SipHasher13& h) { zuk_hash(e.key, h); }

}  // namespace zuk
