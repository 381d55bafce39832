// The body grammar of both macros: the entry list, then the checks over the
// whole body (duplicate keys, keys that encode alike, leftover input, the
// table's size bound).
#include "zuk/body.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include "zuk/pretty.hpp"

namespace zuk {

namespace {

using u128 = unsigned __int128;

ParseError over_expr(const Expr& e, std::string text, ErrorKind kind) {
  return ParseError::over(e.first_span(), e.last_span(), std::move(text), kind);
}

Key parse_key(Parser& p) {
  const Expr* expr = p.parse_expr();
  std::variant<ParsedKey, ParseError> key = classify_key(*expr);
  if (auto* e = std::get_if<ParseError>(&key)) throw ParseFailure{std::move(*e)};
  return Key{std::move(std::get<ParsedKey>(key)), expr};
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
struct Fingerprint {
  uint64_t h1, h2;
  size_t index;
};

std::vector<Fingerprint> sorted_fingerprints(std::span<const Entry> entries) {
  std::vector<Fingerprint> prints;
  prints.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SipHasher13 h(0x0123456789abcdefULL, 0xfedcba9876543210ULL);
    zuk_hash(entries[i].key.parsed, h);
    SipHasher13::Output out = h.finish128();
    prints.push_back(Fingerprint{out.h1, out.h2, i});
  }
  std::sort(prints.begin(), prints.end(), [](const Fingerprint& a, const Fingerprint& b) {
    return std::tie(a.h1, a.h2, a.index) < std::tie(b.h1, b.h2, b.index);
  });
  return prints;
}

// Calls f with every run of two or more equal fingerprints.
template <class F>
void for_each_run(const std::vector<Fingerprint>& prints, F f) {
  for (size_t begin = 0, end; begin < prints.size(); begin = end) {
    end = begin + 1;
    while (end < prints.size() && prints[end].h1 == prints[begin].h1 &&
           prints[end].h2 == prints[begin].h2)
      ++end;
    if (end - begin > 1) f(std::span<const Fingerprint>(prints).subspan(begin, end - begin));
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

// A key as written for a message, without the attributes before it.
std::string as_written(const Expr& key) {
  const Expr* e = &key;
  while (is_attributed(*e)) e = e->children[0];
  std::string s = pretty(e->tokens());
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
                                          const std::vector<Fingerprint>& prints) {
  size_t later = entries.size();
  for_each_run(prints, [&](std::span<const Fingerprint> run) {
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
  return over_expr(*entries[later].key.expr, "duplicate key", ErrorKind::DuplicateKey);
}

// With all keys distinct: the first key in source order that encodes like the
// first key of its run.
std::optional<ParseError> first_clash(std::span<const Entry> entries,
                                      const std::vector<Fingerprint>& prints) {
  size_t earlier = 0, later = entries.size();
  for_each_run(prints, [&](std::span<const Fingerprint> run) {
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
                          "`, so no table can tell them apart; use one key type for the whole table",
                   ErrorKind::KeyClash);
}

// Everything after the list: duplicates, encoding clashes, the whole-input
// rule, and the slot arithmetic's size bound.
std::optional<ParseError> check_body(const Parser& p, std::span<const Entry> entries) {
  std::vector<Fingerprint> prints = sorted_fingerprints(entries);
  if (auto e = first_duplicate(entries, prints)) return e;
  if (auto e = first_clash(entries, prints)) return e;
  std::optional<Span> leftover = p.first_unread();
  if (!leftover) leftover = p.first_remaining();
  if (leftover) return ParseError::at(*leftover, "unexpected token", ErrorKind::UnexpectedToken);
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
  return over_expr(last, "too many entries: a table holds at most 4294967295 keys",
                   ErrorKind::TooManyEntries);
}

std::optional<ParseError> check_duplicates(std::span<const Entry> entries) {
  return first_duplicate(entries, sorted_fingerprints(entries));
}

std::optional<ParseError> check_encodings(std::span<const Entry> entries) {
  return first_clash(entries, sorted_fingerprints(entries));
}

}  // namespace zuk
