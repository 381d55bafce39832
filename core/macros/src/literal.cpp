#include "zuk/literal.hpp"

#include <algorithm>
#include <cstdio>

#include "lexing.hpp"

namespace zuk {
namespace lexing {

// ---------------------------------------------------------------- UTF-8 --

Utf8Char decode_utf8(std::string_view s, size_t pos) {
  if (pos >= s.size()) return {0, 0};
  auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1};
  uint32_t len;
  char32_t c;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07;
  } else {
    return {0xFFFD, 1};
  }
  if (s.size() - pos < len) return {0xFFFD, 1};
  for (uint32_t i = 1; i < len; ++i) {
    auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF.
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF)) {
    return {0xFFFD, 1};
  }
  return {c, len};
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t invalid_utf8_offset(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    Utf8Char u = decode_utf8(s, i);
    // A real U+FFFD is three bytes long; length 1 means a malformed byte.
    if (u.ch == 0xFFFD && u.len == 1) return i;
    i += u.len;
  }
  return std::string_view::npos;
}

// ------------------------------------------------------------- numbers --

size_t scan_suffix(std::string_view s, size_t pos) {
  Utf8Char u = decode_utf8(s, pos);
  if (u.len == 0 || !is_id_start(u.ch)) return pos;
  pos += u.len;
  for (;;) {
    u = decode_utf8(s, pos);
    if (u.len == 0 || !is_id_continue(u.ch)) return pos;
    pos += u.len;
  }
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// Digits and underscores; true when there was at least one digit.
bool eat_digits(std::string_view s, size_t& pos, bool hex) {
  bool any = false;
  for (;; ++pos) {
    char c = at(s, pos);
    if (c == '_') continue;
    if (hex ? is_hex_digit(c) : is_digit(c)) {
      any = true;
      continue;
    }
    return any;
  }
}

}  // namespace

NumberScan scan_number(std::string_view s, size_t pos) {
  NumberScan r;
  size_t p = pos + 1;
  if (s[pos] == '0') {
    char c = at(s, p);
    if (c == 'b' || c == 'o' || c == 'x') {
      r.base = c == 'b' ? 2 : c == 'o' ? 8 : 16;
      ++p;
      if (!eat_digits(s, p, r.base == 16)) {
        r.empty_int = true;
        r.end = p;
        r.suffix_end = scan_suffix(s, p);
        return r;
      }
    } else if (is_digit(c) || c == '_') {
      eat_digits(s, p, false);
    } else if (c != '.' && c != 'e' && c != 'E') {
      r.end = p;
      r.suffix_end = scan_suffix(s, p);
      return r;
    }
  } else {
    eat_digits(s, p, false);
  }

  char c = at(s, p);
  // `1..2` is a range and `1.foo` a field or method access: the dot only
  // belongs to the number when neither follows.
  Utf8Char next = decode_utf8(s, p + 1);
  if (c == '.' && !(next.len == 1 && next.ch == '.') && !(next.len && is_id_start(next.ch))) {
    r.is_float = true;
    ++p;
    if (is_digit(at(s, p))) {
      eat_digits(s, p, false);
      if (at(s, p) == 'e' || at(s, p) == 'E') {
        ++p;
        if (at(s, p) == '+' || at(s, p) == '-') ++p;
        r.empty_exponent = !eat_digits(s, p, false);
      }
    }
  } else if (c == 'e' || c == 'E') {
    r.is_float = true;
    ++p;
    if (at(s, p) == '+' || at(s, p) == '-') ++p;
    r.empty_exponent = !eat_digits(s, p, false);
  }
  r.end = p;
  r.suffix_end = scan_suffix(s, p);
  return r;
}

// ------------------------------------------------------ quoted literals --

namespace {

struct Mode {
  LiteralKind kind;
  bool unicode_chars;    // non-ASCII characters may be written as they are
  bool high_bytes;       // \x80..\xff allowed
  bool unicode_escapes;  // \u{...} allowed
  bool single;           // character or byte: exactly one unit
};

Mode mode_of(LiteralKind k) {
  switch (k) {
    case LiteralKind::Str: return {k, true, false, true, false};
    case LiteralKind::ByteStr: return {k, false, true, false, false};
    case LiteralKind::CStr: return {k, true, true, true, false};
    case LiteralKind::Char: return {k, true, false, true, true};
    case LiteralKind::Byte: return {k, false, true, false, true};
    default: return {k, true, false, true, false};
  }
}

// A character as it appears in a message.
std::string shown(char32_t c) {
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\0': return "\\0";
    case '\'': return "\\'";
    default: break;
  }
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
    return buf;
  }
  std::string s;
  append_utf8(s, c);
  return s;
}

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

const char* noun(LiteralKind k, bool raw) {
  switch (k) {
    case LiteralKind::ByteStr: return raw ? "raw byte string literal" : "byte string literal";
    case LiteralKind::Byte: return "byte literal";
    default: return "literal";
  }
}

// Decodes the contents between the quotes. `base` is the offset of the
// contents in the token text, for error positions.
class BodyDecoder {
 public:
  BodyDecoder(std::string_view body, size_t base, Mode mode, Quoted& out)
      : body_(body), base_(base), mode_(mode), out_(out) {}

  bool decode_raw() {
    for (size_t i = 0; i < body_.size();) {
      Utf8Char u = decode_utf8(body_, i);
      if (u.ch == '\r') return fail(i, "bare CR not allowed in raw string");
      if (u.ch >= 0x80 && !mode_.unicode_chars) {
        return fail(i, std::string("non-ASCII character in ") + noun(mode_.kind, true));
      }
      if (u.ch == 0 && mode_.kind == LiteralKind::CStr) return fail(i, kNul);
      out_.value.append(body_.substr(i, u.len));
      i += u.len;
    }
    return true;
  }

  bool decode() {
    size_t units = 0;
    for (size_t i = 0; i < body_.size();) {
      if (mode_.single && units == 1) {
        return fail_at_token(mode_.kind == LiteralKind::Byte
                                 ? "byte literal may only contain one byte"
                                 : "character literal may only contain one codepoint");
      }
      Utf8Char u = decode_utf8(body_, i);
      size_t start = i;
      i += u.len;
      if (u.ch == '\\') {
        if (!mode_.single && at(body_, i) == '\n') {
          // Line continuation: the newline and the whitespace after it vanish.
          while (i < body_.size() &&
                 (body_[i] == ' ' || body_[i] == '\t' || body_[i] == '\n' || body_[i] == '\r')) {
            ++i;
          }
          continue;
        }
        if (!escape(start, i)) return false;
        ++units;
        continue;
      }
      if (u.ch == '\r') {
        return fail(start, mode_.single ? "character constant must be escaped: `\\r`"
                                        : "bare CR not allowed in string, use `\\r` instead");
      }
      if (mode_.single && (u.ch == '\n' || u.ch == '\t' || u.ch == '\'')) {
        return fail(start, std::string(mode_.kind == LiteralKind::Byte ? "byte" : "character") +
                               " constant must be escaped: `" + shown(u.ch) + "`");
      }
      if (u.ch >= 0x80 && !mode_.unicode_chars) {
        return fail(start, std::string("non-ASCII character in ") + noun(mode_.kind, false));
      }
      if (u.ch == 0 && mode_.kind == LiteralKind::CStr) return fail(start, kNul);
      out_.value.append(body_.substr(start, u.len));
      out_.unit = u.ch;
      ++units;
    }
    if (mode_.single && units == 0) {
      return fail_at_token(mode_.kind == LiteralKind::Byte ? "empty byte literal"
                                                           : "empty character literal");
    }
    return true;
  }

 private:
  static constexpr const char* kNul = "null characters in C string literals are not supported";

  // The escape whose backslash is at `start`; `i` is just past the backslash.
  bool escape(size_t start, size_t& i) {
    Utf8Char e = decode_utf8(body_, i);
    if (e.len == 0) return fail(start, "invalid trailing slash in literal");
    i += e.len;
    char32_t value;
    switch (e.ch) {
      case 'n': value = '\n'; break;
      case 'r': value = '\r'; break;
      case 't': value = '\t'; break;
      case '\\': value = '\\'; break;
      case '0': value = 0; break;
      case '\'': value = '\''; break;
      case '"': value = '"'; break;
      case 'x': {
        int digits[2];
        for (int& d : digits) {
          Utf8Char h = decode_utf8(body_, i);
          if (h.len == 0) return fail(start, "numeric character escape is too short");
          d = hex_value(h.ch);
          if (d < 0) {
            return fail(start,
                        "invalid character in numeric character escape: `" + shown(h.ch) + "`");
          }
          i += h.len;
        }
        value = static_cast<char32_t>(digits[0] * 16 + digits[1]);
        if (value > 0x7F && !mode_.high_bytes) {
          return fail(start, "out of range hex escape");
        }
        if (value == 0 && mode_.kind == LiteralKind::CStr) return fail(start, kNul);
        // A high byte is a byte, not the code point of that number.
        if (value > 0x7F) {
          out_.value += static_cast<char>(value);
          out_.unit = value;
          return true;
        }
        break;
      }
      case 'u':
        if (!unicode(start, i, value)) return false;
        break;
      default:
        return fail(start, "unknown character escape: `" + shown(e.ch) + "`");
    }
    if (value == 0 && mode_.kind == LiteralKind::CStr) return fail(start, kNul);
    append_utf8(out_.value, value);
    out_.unit = value;
    return true;
  }

  bool unicode(size_t start, size_t& i, char32_t& value) {
    if (at(body_, i) != '{') return fail(start, "incorrect unicode escape sequence");
    ++i;
    Utf8Char first = decode_utf8(body_, i);
    if (first.len == 0) return fail(start, "unterminated unicode escape");
    if (first.ch == '_') return fail(start, "invalid start of unicode escape: `_`");
    if (first.ch == '}') return fail(start, "empty unicode escape");
    int d = hex_value(first.ch);
    if (d < 0) return fail(start, "invalid character in unicode escape: `" + shown(first.ch) + "`");
    i += first.len;
    uint32_t v = static_cast<uint32_t>(d);
    int n_digits = 1;
    for (;;) {
      Utf8Char u = decode_utf8(body_, i);
      if (u.len == 0) return fail(start, "unterminated unicode escape");
      i += u.len;
      if (u.ch == '_') continue;
      if (u.ch == '}') break;
      d = hex_value(u.ch);
      if (d < 0) return fail(start, "invalid character in unicode escape: `" + shown(u.ch) + "`");
      // Past six digits the value is wrong anyway; stop before it overflows.
      if (++n_digits <= 6) v = v * 16 + static_cast<uint32_t>(d);
    }
    if (n_digits > 6) return fail(start, "overlong unicode escape");
    if (!mode_.unicode_escapes) {
      return fail(start, mode_.single ? "unicode escape in byte" : "unicode escape in byte string");
    }
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
      return fail(start, "invalid unicode character escape");
    }
    value = v;
    return true;
  }

  bool fail(size_t offset, std::string message) {
    out_.error = std::move(message);
    out_.error_offset = base_ + offset;
    return false;
  }
  bool fail_at_token(std::string message) {
    out_.error = std::move(message);
    out_.error_offset = 0;
    return false;
  }

  std::string_view body_;
  size_t base_;
  Mode mode_;
  Quoted& out_;
};

}  // namespace

Quoted decode_quoted(std::string_view text) {
  Quoted q;
  auto fail = [&](std::string message) {
    q.kind = LiteralKind::Other;
    q.error = std::move(message);
    q.error_offset = 0;
    return q;
  };
  size_t p = 0;
  LiteralKind kind;
  if (at(text, 0) == 'b') {
    kind = at(text, 1) == '\'' ? LiteralKind::Byte : LiteralKind::ByteStr;
    p = 1;
  } else if (at(text, 0) == 'c') {
    kind = LiteralKind::CStr;
    p = 1;
  } else {
    kind = at(text, 0) == '\'' ? LiteralKind::Char : LiteralKind::Str;
  }
  if (at(text, p) == 'r' && kind != LiteralKind::Char && kind != LiteralKind::Byte) {
    q.raw = true;
    ++p;
  }

  size_t body_begin, body_end, close_end;
  if (q.raw) {
    size_t hashes = 0;
    while (at(text, p) == '#') ++hashes, ++p;
    if (at(text, p) != '"') return fail("malformed raw string literal");
    body_begin = ++p;
    for (;;) {
      size_t quote = text.find('"', p);
      if (quote == std::string_view::npos) return fail("unterminated raw string");
      size_t h = 0;
      while (h < hashes && at(text, quote + 1 + h) == '#') ++h;
      if (h == hashes) {
        body_end = quote;
        close_end = quote + 1 + hashes;
        break;
      }
      p = quote + 1;
    }
  } else {
    const char quote = (kind == LiteralKind::Char || kind == LiteralKind::Byte) ? '\'' : '"';
    if (at(text, p) != quote) return fail("malformed literal");
    body_begin = ++p;
    body_end = std::string_view::npos;
    // One character then a quote closes at once, whatever the character: `'''`.
    Utf8Char first = decode_utf8(text, p);
    if (quote == '\'' && first.len && first.ch != '\\' && at(text, p + first.len) == '\'') {
      body_end = p + first.len;
    } else {
      while (p < text.size()) {
        if (text[p] == '\\') {
          p += 2;
        } else if (text[p] == quote) {
          body_end = p;
          break;
        } else {
          ++p;
        }
      }
    }
    if (body_end == std::string_view::npos) return fail("unterminated literal");
    close_end = body_end + 1;
  }

  q.suffix = text.substr(close_end);
  if (scan_suffix(text, close_end) != text.size()) return fail("unexpected text after literal");

  Mode mode = mode_of(kind);
  BodyDecoder dec(text.substr(body_begin, body_end - body_begin), body_begin, mode, q);
  if (!(q.raw ? dec.decode_raw() : dec.decode())) {
    q.kind = LiteralKind::Other;
    return q;
  }
  q.kind = kind;
  return q;
}

}  // namespace lexing

// ---------------------------------------------------------- public API --

namespace {

using lexing::NumberScan;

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
  if (n.suffix_end != t.size() || n.empty_int) return LiteralKind::Other;
  std::string_view digits = t.substr(n.base == 10 ? 0 : 2, n.end - (n.base == 10 ? 0 : 2));
  if (n.base == 2 || n.base == 8) {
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

std::optional<std::string> string_value(std::string_view text) {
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
      if (c == '_' || (c == '0' && out.digits.empty())) continue;
      out.digits += c;
    }
    if (out.digits.empty()) out.digits = "0";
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
  if (significant * bits_per_digit > kMaxBits + 3) return out;  // digits empty: too large
  out.digits = to_decimal(written, n.base);
  return out;
}

std::optional<unsigned __int128> parse_unsigned(std::string_view digits, unsigned bits) {
  if (bits != 8 && bits != 16 && bits != 32 && bits != 64 && bits != 128) return std::nullopt;
  if (digits.empty()) return std::nullopt;
  using u128 = unsigned __int128;
  const u128 max = bits == 128 ? ~u128{0} : (u128{1} << bits) - 1;
  u128 v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    auto d = static_cast<unsigned>(c - '0');
    if (v > (max - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

}  // namespace zuk
