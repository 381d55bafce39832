// Literal tokens decoded from their text: kinds, values, integers.
#include "zuk/literal.hpp"

#include <algorithm>

#include "decimal.hpp"
#include "lexing.hpp"
#include "quoted.hpp"

namespace zuk {

namespace {

using lexing::NumberScan;

// Classifies the text of one literal token and decodes it into a value. The first bytes route the
// text: a quote or a string prefix leads to lexing::decode_quoted, a digit to lexing::scan_number
// followed by number_kind. The value functions repeat that classification themselves and return
// nullopt when the text is another kind of literal, so callers need not ask literal_kind first.
// int_literal gives decimal digits whatever base was written, and parse_unsigned turns decimal
// digits into a bounded integer.
bool is_quoted_start(std::string_view t) {
  if (t.empty()) return false;
  char c = t[0];
  if (c == '"' || c == '\'') return true;
  char n = t.size() > 1 ? t[1] : '\0';
  if (c == 'r') return n == '"' || n == '#';
  if (c == 'b') {
    if (n == '\'' || n == '"') return true;
    return n == 'r' && t.size() > 2 && (t[2] == '"' || t[2] == '#');
  }
  if (c == 'c') {
    if (n == '"') return true;
    return n == 'r' && t.size() > 2 && (t[2] == '"' || t[2] == '#');
  }
  return false;
}

bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

LiteralKind number_kind(std::string_view t, const NumberScan& n) {
  // The token has to be the whole text, so anything left behind the suffix makes it Other.
  if (n.suffix_end != t.size() || n.empty_int) return LiteralKind::Other;
  std::string_view digits = t.substr(n.base == 10 ? 0 : 2, n.end - (n.base == 10 ? 0 : 2));
  if (n.base == 2 || n.base == 8) {
    // The scan lets through digits too large for the base. A character below `0`, such as the dot
    // in `0b1.5`, wraps to a huge unsigned value and is refused as well.
    for (char c : digits) {
      if (c != '_' && static_cast<unsigned>(c - '0') >= n.base) return LiteralKind::Other;
    }
  }
  std::string_view suffix = t.substr(n.end);
  bool float_suffix = suffix == "f32" || suffix == "f64";
  if (n.is_float) {
    if (n.base != 10 || n.empty_exponent) return LiteralKind::Other;
    return suffix.empty() || float_suffix ? LiteralKind::Float : LiteralKind::Other;
  }
  // `1f32` has no dot yet is a Float. In `0x1f32` the hex scan has already taken `f32` as digits,
  // so the suffix is empty and it is an Int.
  if (float_suffix) return n.base == 10 ? LiteralKind::Float : LiteralKind::Other;
  if (suffix.empty() || one_of(suffix, {"i8", "i16", "i32", "i64", "i128", "isize", "u8", "u16",
                                        "u32", "u64", "u128", "usize"})) {
    return LiteralKind::Int;
  }
  return LiteralKind::Other;
}

// Decimal digits of the number written in `digits` (underscores allowed) in
// base 2, 8 or 16. Limbs of nine decimal digits, least significant first.
std::string to_decimal(std::string_view digits, unsigned base) {
  constexpr uint64_t kLimb = 1000000000;
  // Digits per step, so that base^step fits in 32 bits.
  const unsigned step = base == 16 ? 8 : base == 8 ? 10 : 32;
  std::vector<uint32_t> limbs;
  uint64_t chunk = 0, mul = 1;
  unsigned in_chunk = 0;
  // Multiplies the number so far by `mul` and adds `chunk`, carrying from limb to limb. `mul` is
  // the base to the power of the digits gathered, so a short last chunk shifts by the right
  // amount. With limbs below 10^9 and `mul` at most 2^32, product and carry fit in 64 bits.
  auto flush = [&] {
    uint64_t carry = chunk;
    for (uint32_t& l : limbs) {
      uint64_t v = l * mul + carry;
      l = static_cast<uint32_t>(v % kLimb);
      carry = v / kLimb;
    }
    while (carry) {
      limbs.push_back(static_cast<uint32_t>(carry % kLimb));
      carry /= kLimb;
    }
    chunk = 0;
    mul = 1;
    in_chunk = 0;
  };
  for (char c : digits) {
    if (c == '_') continue;
    chunk = chunk * base + static_cast<uint64_t>(lexing::hex_value(static_cast<unsigned char>(c)));
    mul *= base;
    if (++in_chunk == step) flush();
  }
  if (in_chunk) flush();
  if (limbs.empty()) return "0";
  std::string out = std::to_string(limbs.back());
  for (size_t i = limbs.size() - 1; i-- > 0;) {
    std::string part = std::to_string(limbs[i]);
    // Limbs below the top one need their leading zeros: 0x3B9ACA05 gives the limbs 5 and 1,
    // printed as `1` and `000000005`, that is 1000000005.
    out.append(9 - part.size(), '0');
    out += part;
  }
  return out;
}

}  // namespace

LiteralKind literal_kind(std::string_view text) {
  if (text.empty()) return LiteralKind::Other;
  if (is_quoted_start(text)) {
    lexing::Quoted q = lexing::decode_quoted(text);
    return q.suffix.empty() ? q.kind : LiteralKind::Other;
  }
  if (text[0] >= '0' && text[0] <= '9') return number_kind(text, lexing::scan_number(text, 0));
  return LiteralKind::Other;
}

namespace {

std::optional<lexing::Quoted> decoded(std::string_view text, LiteralKind want) {
  if (!is_quoted_start(text)) return std::nullopt;
  lexing::Quoted q = lexing::decode_quoted(text);
  if (q.kind != want || !q.suffix.empty()) return std::nullopt;
  return q;
}

}  // namespace

std::optional<std::string_view> plain_string_value(std::string_view text) {
  // The view points into `text` and lives no longer than it. The size test keeps a lone quote
  // character from counting as both quotes.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string_view body = text.substr(1, text.size() - 2);
  for (char c : body) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0 || b >= 0x80 || b == '\\' || b == '\r' || b == '"') return std::nullopt;
  }
  return body;
}

std::optional<std::string> string_value(std::string_view text) {
  // The common key: the decoder would copy it in one run.
  if (std::optional<std::string_view> plain = plain_string_value(text)) return std::string(*plain);
  auto q = decoded(text, LiteralKind::Str);
  if (!q) return std::nullopt;
  return std::move(q->value);
}

std::optional<std::vector<uint8_t>> byte_string_value(std::string_view text) {
  auto q = decoded(text, LiteralKind::ByteStr);
  if (!q) return std::nullopt;
  return std::vector<uint8_t>(q->value.begin(), q->value.end());
}

std::optional<char32_t> char_value(std::string_view text) {
  auto q = decoded(text, LiteralKind::Char);
  if (!q) return std::nullopt;
  return q->unit;
}

std::optional<uint8_t> byte_value(std::string_view text) {
  auto q = decoded(text, LiteralKind::Byte);
  if (!q) return std::nullopt;
  return static_cast<uint8_t>(q->unit);
}

std::optional<IntLiteral> int_literal(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  NumberScan n = lexing::scan_number(text, 0);
  if (number_kind(text, n) != LiteralKind::Int) return std::nullopt;
  size_t begin = n.base == 10 ? 0 : 2;
  std::string_view written = text.substr(begin, n.end - begin);
  IntLiteral out;
  out.suffix = std::string(text.substr(n.end));
  if (n.base == 10) {
    for (char c : written) {
      // Drops underscores and leading zeros: `0_012` becomes `12`, and all zeros leave nothing,
      // which is turned into a single `0` after the loop.
      if (c == '_' || (c == '0' && out.digits.empty())) continue;
      out.digits += c;
    }
    if (out.digits.empty()) out.digits.push_back('0');
    return out;
  }
  // Leading zeros cost nothing; beyond them, a number this long could never
  // fit a key type, and converting it would take time quadratic in its length.
  size_t significant = 0;
  bool leading = true;
  for (char c : written) {
    if (c == '_' || (leading && c == '0')) continue;
    leading = false;
    ++significant;
  }
  constexpr size_t kMaxBits = size_t{1} << 18;
  const size_t bits_per_digit = n.base == 16 ? 4 : n.base == 8 ? 3 : 1;
  // 65536 significant hex digits make 262144 bits and pass; one more makes 262148, over the limit
  // of 262147. The suffix is already set by then.
  if (significant * bits_per_digit > kMaxBits + 3) return out;  // digits empty: too large
  out.digits = to_decimal(written, n.base);
  return out;
}

std::optional<unsigned __int128> parse_unsigned(std::string_view digits, unsigned bits) {
  if (bits != 8 && bits != 16 && bits != 32 && bits != 64 && bits != 128) return std::nullopt;
  using u128 = unsigned __int128;
  // Shifting a 128-bit value by 128 is undefined, so that width gets its maximum by inverting
  // zero; for 8 bits the shift gives 255.
  const u128 max = bits == 128 ? ~u128{0} : (u128{1} << bits) - 1;
  Decimal<u128> d = parse_decimal(digits, max);
  if (d.fault != DecimalFault::None) return std::nullopt;
  return d.value;
}

}  // namespace zuk
