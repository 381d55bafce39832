#include "zuk/keys.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>
#include <type_traits>

#include "zuk/literal.hpp"
#include "zuk/pretty.hpp"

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

namespace {

ParseError over_expr(const Expr& e, std::string text) {
  return ParseError::over(e.first_span(), e.last_span(), std::move(text));
}

Key parse_key(Parser& p) {
  const Expr* expr = p.parse_expr();
  std::optional<ParsedKey> parsed = from_expr(*expr);
  if (!parsed) throw ParseFailure{over_expr(*expr, "unsupported key expression")};
  return Key{std::move(*parsed), expr};
}

// The list loop shared by both bodies; `value` parses what follows a key.
template <class ParseValue>
std::vector<Entry> parse_list(Parser& p, ParseValue value) {
  std::vector<Entry> entries;
  while (!p.at_end()) {
    Key key = parse_key(p);
    const Expr* v = value(p);
    entries.push_back(Entry{std::move(key), v});
    if (p.at_end()) break;
    p.expect_comma();
  }
  return entries;
}

// A key's 128-bit SipHash fingerprint over the bytes it feeds the table's
// hash, with its entry. Sorted, keys that are equal or only encode alike end
// up side by side in runs, each run in source order.
struct Print {
  uint64_t h1, h2;
  size_t index;
};

std::vector<Print> sorted_prints(std::span<const Entry> entries) {
  std::vector<Print> prints;
  prints.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SipHasher13 h(0x0123456789abcdefULL, 0xfedcba9876543210ULL);
    zuk_hash(entries[i].key.parsed, h);
    SipHasher13::Output out = h.finish128();
    prints.push_back(Print{out.h1, out.h2, i});
  }
  std::sort(prints.begin(), prints.end(), [](const Print& a, const Print& b) {
    return std::tie(a.h1, a.h2, a.index) < std::tie(b.h1, b.h2, b.index);
  });
  return prints;
}

// Calls f with every run of two or more prints that share a fingerprint.
template <class F>
void for_each_run(const std::vector<Print>& prints, F f) {
  for (size_t begin = 0, end; begin < prints.size(); begin = end) {
    end = begin + 1;
    while (end < prints.size() && prints[end].h1 == prints[begin].h1 &&
           prints[end].h2 == prints[begin].h2)
      ++end;
    if (end - begin > 1) f(std::span<const Print>(prints).subspan(begin, end - begin));
  }
}

// The bytes a key feeds to the hash, for confirming a fingerprint match.
std::string encoding(const ParsedKey& k) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
          return std::string(v.begin(), v.end());
        } else {
          using U = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;
          auto x = static_cast<u128>(static_cast<U>(v));
          std::string out(sizeof(U), '\0');
          for (size_t i = 0; i < sizeof(U); ++i) out[i] = static_cast<char>(x >> (8 * i));
          return out;
        }
      },
      k.value);
}

std::string as_written(const Expr& e) {
  std::string s = pretty(e.tokens());
  constexpr size_t kMax = 60;
  if (s.size() > kMax) {
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s = s.substr(0, cut) + "...";
  }
  return s;
}

// The later key of the first two equal keys in source order. Equal keys share
// a run, so that key is the earliest one in any run with an equal key before
// it. Distinct keys in one run differ in alternative (barring a 128-bit
// collision), so an equal pair turns up within a run's first 15 members.
std::optional<ParseError> first_duplicate(std::span<const Entry> entries,
                                          const std::vector<Print>& prints) {
  size_t later = entries.size();
  for_each_run(prints, [&](std::span<const Print> run) {
    for (size_t j = 1; j < run.size() && run[j].index < later; ++j) {
      for (size_t k = 0; k < j; ++k) {
        if (entries[run[k].index].key.parsed == entries[run[j].index].key.parsed) {
          later = run[j].index;
          return;
        }
      }
    }
  });
  if (later == entries.size()) return std::nullopt;
  return over_expr(*entries[later].key.expr, "duplicate key");
}

// With all keys distinct: the first key in source order that encodes like the
// first key of its run.
std::optional<ParseError> first_clash(std::span<const Entry> entries,
                                      const std::vector<Print>& prints) {
  size_t earlier = 0, later = entries.size();
  for_each_run(prints, [&](std::span<const Print> run) {
    std::string first = encoding(entries[run[0].index].key.parsed);
    for (size_t j = 1; j < run.size() && run[j].index < later; ++j) {
      if (encoding(entries[run[j].index].key.parsed) == first) {
        earlier = run[0].index;
        later = run[j].index;
        return;
      }
    }
  });
  if (later == entries.size()) return std::nullopt;
  const Expr& a = *entries[earlier].key.expr;
  const Expr& b = *entries[later].key.expr;
  return over_expr(b, "key `" + as_written(b) + "` is hashed as the same bytes as key `" +
                          as_written(a) +
                          "`, so no table can tell them apart; use one key type for the whole table");
}

// Everything after the list: duplicates, encoding clashes, the whole-input
// rule, and the slot arithmetic's size bound.
std::optional<ParseError> check_body(const Parser& p, std::span<const Entry> entries) {
  std::vector<Print> prints = sorted_prints(entries);
  if (auto e = first_duplicate(entries, prints)) return e;
  if (auto e = first_clash(entries, prints)) return e;
  if (auto s = p.first_unread()) return ParseError::at(*s, "unexpected token");
  if (auto s = p.first_remaining()) return ParseError::at(*s, "unexpected token");
  if (!entries.empty()) return check_entry_count(entries.size(), *entries.back().key.expr);
  return std::nullopt;
}

template <class Body, class ParseValue>
std::variant<Body, ParseError> parse_body(const TokenStream& tokens, ParseValue value) {
  auto arena = std::make_unique<ExprArena>();
  try {
    Parser p(tokens, *arena);
    std::vector<Entry> entries = parse_list(p, [&](Parser& q) { return value(q, *arena); });
    if (auto e = check_body(p, entries)) return std::move(*e);
    return Body{std::move(entries), std::move(arena)};
  } catch (ParseFailure& f) {
    return std::move(f.error);
  }
}

}  // namespace

std::variant<Map, ParseError> parse_map(const TokenStream& body) {
  return parse_body<Map>(body, [](Parser& p, ExprArena&) {
    p.expect_fat_arrow();
    return p.parse_expr();
  });
}

std::variant<Set, ParseError> parse_set(const TokenStream& body) {
  const Expr* unit = nullptr;
  return parse_body<Set>(body, [&unit](Parser&, ExprArena& arena) {
    if (!unit) {
      // Every value is the same `()` expression, with the call-site span.
      TokenStream text;
      text.push(make_group(Delimiter::Parenthesis, TokenStream{}));
      Parser q(*arena.keep(std::move(text)), arena);
      unit = q.parse_expr();
    }
    return unit;
  });
}

std::optional<ParseError> check_entry_count(size_t count, const Expr& last) {
  if (count <= std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return over_expr(last, "too many entries: a table holds at most 4294967295 keys");
}

std::optional<ParseError> check_duplicates(std::span<const Entry> entries) {
  return first_duplicate(entries, sorted_prints(entries));
}

std::optional<ParseError> check_encodings(std::span<const Entry> entries) {
  return first_clash(entries, sorted_prints(entries));
}

}  // namespace zuk
