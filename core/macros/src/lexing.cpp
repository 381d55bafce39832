// Numbers and literal suffixes as the compiler scans them.
#include "lexing.hpp"

namespace zuk::lexing {

// Finds where a number ends and where the suffix glued to it ends, working only with byte
// positions in the text. scan_number reads an optional radix prefix, digits, fraction and
// exponent, then hands the position it reached to scan_suffix. Malformed numbers raise no error
// here: they are flagged in the returned NumberScan, and judging them is left to the caller.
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

// Digits and underscores; true when there was at least one digit.
bool eat_digits(std::string_view s, size_t& pos, bool hex) {
  bool any = false;
  for (;; ++pos) {
    char c = byte_at(s, pos);
    if (c == '_') continue;
    if (hex ? is_hex_digit(c) : is_digit(c)) {
      any = true;
      continue;
    }
    return any;
  }
}

}  // namespace

// The caller must make sure that `pos` is on a digit: `s[pos]` is read unchecked and its byte is
// skipped without a test.
NumberScan scan_number(std::string_view s, size_t pos) {
  NumberScan r;
  size_t p = pos + 1;
  if (s[pos] == '0') {
    char c = byte_at(s, p);
    if (c == 'b' || c == 'o' || c == 'x') {
      r.base = c == 'b' ? 2 : c == 'o' ? 8 : 16;
      ++p;
      // Base 2 and 8 take any decimal digit here, so `0b12` stays one token with the 2 inside;
      // number_kind rejects it later.
      if (!eat_digits(s, p, r.base == 16)) {
        r.empty_int = true;
        r.end = p;
        r.suffix_end = scan_suffix(s, p);
        return r;
      }
    } else if (is_digit(c) || c == '_') {
      eat_digits(s, p, false);
    } else if (c != '.' && c != 'e' && c != 'E') {
      // A lone `0` followed by something else, as in `0u8`, ends at once with the suffix starting
      // right behind it.
      r.end = p;
      r.suffix_end = scan_suffix(s, p);
      return r;
    }
  } else {
    eat_digits(s, p, false);
  }

  char c = byte_at(s, p);
  // `1..2` is a range and `1.foo` a field or method access: the dot only
  // belongs to the number when neither follows.
  Utf8Char next = decode_utf8(s, p + 1);
  if (c == '.' && !(next.len == 1 && next.ch == '.') && !(next.len && is_id_start(next.ch))) {
    r.is_float = true;
    ++p;
    if (is_digit(byte_at(s, p))) {
      eat_digits(s, p, false);
      if (byte_at(s, p) == 'e' || byte_at(s, p) == 'E') {
        ++p;
        if (byte_at(s, p) == '+' || byte_at(s, p) == '-') ++p;
        r.empty_exponent = !eat_digits(s, p, false);
      }
    }
  } else if (c == 'e' || c == 'E') {
    r.is_float = true;
    ++p;
    if (byte_at(s, p) == '+' || byte_at(s, p) == '-') ++p;
    r.empty_exponent = !eat_digits(s, p, false);
  }
  r.end = p;
  r.suffix_end = scan_suffix(s, p);
  return r;
}

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

}  // namespace zuk::lexing
