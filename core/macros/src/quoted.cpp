// Decoding of quoted literal contents: escapes, line continuations, and the
// faults the compiler reports in them.
#include "quoted.hpp"

#include <cstdio>

#include "lexing.hpp"

namespace zuk::lexing {

namespace {

// What the contents of a quoted literal of one kind may hold.
struct ContentRules {
  LiteralKind kind;
  bool unicode_chars;    // non-ASCII characters may be written as they are
  bool high_bytes;       // \x80..\xff allowed
  bool unicode_escapes;  // \u{...} allowed
  bool single;           // character or byte: exactly one unit
};

ContentRules rules_of(LiteralKind k) {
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
  BodyDecoder(std::string_view body, size_t base, ContentRules rules, Quoted& out)
      : body_(body), base_(base), rules_(rules), out_(out) {}

  // Bytes that stand for themselves in any literal: ASCII other than a
  // backslash, a carriage return or NUL. Runs of them are copied at once.
  static bool plain(char c) {
    auto b = static_cast<unsigned char>(c);
    return b != 0 && b < 0x80 && b != '\\' && b != '\r';
  }
  size_t plain_run(size_t i) const {
    size_t j = i;
    while (j < body_.size() && plain(body_[j])) ++j;
    return j;
  }

  bool decode_raw() {
    out_.value.reserve(body_.size());
    for (size_t i = 0; i < body_.size();) {
      if (size_t j = plain_run(i); j > i) {
        out_.value.append(body_.substr(i, j - i));
        i = j;
        continue;
      }
      Utf8Char u = decode_utf8(body_, i);
      if (u.ch == '\r') return fail(i, "bare CR not allowed in raw string");
      if (u.ch >= 0x80 && !rules_.unicode_chars) {
        return fail(i, "non-ASCII character in ", noun(rules_.kind, true));
      }
      if (u.ch == 0 && rules_.kind == LiteralKind::CStr) return fail(i, kNul);
      out_.value.append(body_.substr(i, u.len));
      i += u.len;
    }
    return true;
  }

  bool decode() {
    size_t units = 0;
    if (!rules_.single) out_.value.reserve(body_.size());
    for (size_t i = 0; i < body_.size();) {
      if (!rules_.single) {
        if (size_t j = plain_run(i); j > i) {
          out_.value.append(body_.substr(i, j - i));
          out_.unit = static_cast<unsigned char>(body_[j - 1]);
          units += j - i;
          i = j;
          continue;
        }
      }
      if (rules_.single && units == 1) {
        return fail_at_token(rules_.kind == LiteralKind::Byte
                                 ? "byte literal may only contain one byte"
                                 : "character literal may only contain one codepoint");
      }
      Utf8Char u = decode_utf8(body_, i);
      size_t start = i;
      i += u.len;
      if (u.ch == '\\') {
        if (!rules_.single && byte_at(body_, i) == '\n') {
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
        return fail(start, rules_.single ? "character constant must be escaped: `\\r`"
                                         : "bare CR not allowed in string, use `\\r` instead");
      }
      if (rules_.single && (u.ch == '\n' || u.ch == '\t' || u.ch == '\'')) {
        return fail_shown(start,
                          rules_.kind == LiteralKind::Byte ? "byte constant must be escaped: "
                                                           : "character constant must be escaped: ",
                          u.ch);
      }
      if (u.ch >= 0x80 && !rules_.unicode_chars) {
        return fail(start, "non-ASCII character in ", noun(rules_.kind, false));
      }
      if (u.ch == 0 && rules_.kind == LiteralKind::CStr) return fail(start, kNul);
      out_.value.append(body_.substr(start, u.len));
      out_.unit = u.ch;
      ++units;
    }
    if (rules_.single && units == 0) {
      return fail_at_token(rules_.kind == LiteralKind::Byte ? "empty byte literal"
                                                            : "empty character literal");
    }
    return true;
  }

 private:
  static constexpr const char* kNul = "null characters in C string literals are not supported";

  // The escape whose backslash is at `start`; `i` is just past the backslash.
  // Out of line: the decoding loop stays small, and most literals have no
  // escape at all.
  [[gnu::noinline]] bool escape(size_t start, size_t& i) {
    Utf8Char e = decode_utf8(body_, i);
    if (e.len == 0) return fail(start, "invalid trailing slash in literal");
    i += e.len;
    char32_t value = 0;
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
            return fail_shown(start, "invalid character in numeric character escape: ", h.ch);
          }
          i += h.len;
        }
        value = static_cast<char32_t>(digits[0] * 16 + digits[1]);
        if (value > 0x7F && !rules_.high_bytes) {
          return fail(start, "out of range hex escape");
        }
        if (value == 0 && rules_.kind == LiteralKind::CStr) return fail(start, kNul);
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
      default: return fail_shown(start, "unknown character escape: ", e.ch);
    }
    if (value == 0 && rules_.kind == LiteralKind::CStr) return fail(start, kNul);
    append_utf8(out_.value, value);
    out_.unit = value;
    return true;
  }

  bool unicode(size_t start, size_t& i, char32_t& value) {
    if (byte_at(body_, i) != '{') return fail(start, "incorrect unicode escape sequence");
    ++i;
    Utf8Char first = decode_utf8(body_, i);
    if (first.len == 0) return fail(start, "unterminated unicode escape");
    if (first.ch == '_') return fail(start, "invalid start of unicode escape: `_`");
    if (first.ch == '}') return fail(start, "empty unicode escape");
    int d = hex_value(first.ch);
    if (d < 0) return fail_shown(start, "invalid character in unicode escape: ", first.ch);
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
      if (d < 0) return fail_shown(start, "invalid character in unicode escape: ", u.ch);
      // Past six digits the value is wrong anyway; stop before it overflows.
      if (++n_digits <= 6) v = v * 16 + static_cast<uint32_t>(d);
    }
    if (n_digits > 6) return fail(start, "overlong unicode escape");
    if (!rules_.unicode_escapes) {
      return fail(start,
                  rules_.single ? "unicode escape in byte" : "unicode escape in byte string");
    }
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
      return fail(start, "invalid unicode character escape");
    }
    value = v;
    return true;
  }

  // The message is built here, out of line and cold, from its parts: the
  // error paths then cost the decoding loop nothing, and the compiler
  // little.
  [[gnu::cold, gnu::noinline]] bool fail(size_t offset, std::string_view message,
                                         std::string_view more = {}) {
    out_.error.assign(message);
    out_.error.append(more);
    out_.error_offset = base_ + offset;
    return false;
  }
  // "MESSAGE`C`", the character as shown.
  [[gnu::cold, gnu::noinline]] bool fail_shown(size_t offset, std::string_view message,
                                               char32_t c) {
    return fail(offset, message, "`" + shown(c) + "`");
  }
  [[gnu::cold, gnu::noinline]] bool fail_at_token(std::string_view message) {
    fail(0, message);
    out_.error_offset = 0;
    return false;
  }

  std::string_view body_;
  size_t base_;
  ContentRules rules_;
  Quoted& out_;
};

}  // namespace

namespace {

// Marks the literal as malformed as a whole (offset 0).
[[gnu::cold, gnu::noinline]] void malformed_quoted(Quoted& q, std::string_view message) {
  q.kind = LiteralKind::Other;
  q.error.assign(message);
  q.error_offset = 0;
}

}  // namespace

Quoted decode_quoted(std::string_view text) {
  Quoted q;
  // Every return hands back `q` itself, so that it is built in place.
  auto fail = [&q](std::string_view message) -> Quoted& {
    malformed_quoted(q, message);
    return q;
  };
  size_t p = 0;
  LiteralKind kind;
  if (byte_at(text, 0) == 'b') {
    kind = byte_at(text, 1) == '\'' ? LiteralKind::Byte : LiteralKind::ByteStr;
    p = 1;
  } else if (byte_at(text, 0) == 'c') {
    kind = LiteralKind::CStr;
    p = 1;
  } else {
    kind = byte_at(text, 0) == '\'' ? LiteralKind::Char : LiteralKind::Str;
  }
  if (byte_at(text, p) == 'r' && kind != LiteralKind::Char && kind != LiteralKind::Byte) {
    q.raw = true;
    ++p;
  }

  size_t body_begin, body_end, close_end;
  if (q.raw) {
    size_t hashes = 0;
    while (byte_at(text, p) == '#') ++hashes, ++p;
    if (byte_at(text, p) != '"') return fail("malformed raw string literal");
    body_begin = ++p;
    for (;;) {
      size_t quote = text.find('"', p);
      if (quote == std::string_view::npos) return fail("unterminated raw string");
      size_t h = 0;
      while (h < hashes && byte_at(text, quote + 1 + h) == '#') ++h;
      if (h == hashes) {
        body_end = quote;
        close_end = quote + 1 + hashes;
        break;
      }
      p = quote + 1;
    }
  } else {
    const char quote = (kind == LiteralKind::Char || kind == LiteralKind::Byte) ? '\'' : '"';
    if (byte_at(text, p) != quote) return fail("malformed literal");
    body_begin = ++p;
    body_end = std::string_view::npos;
    // One character then a quote closes at once, whatever the character: `'''`.
    Utf8Char first = decode_utf8(text, p);
    if (quote == '\'' && first.len && first.ch != '\\' && byte_at(text, p + first.len) == '\'') {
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

  BodyDecoder dec(text.substr(body_begin, body_end - body_begin), body_begin, rules_of(kind), q);
  if (!(q.raw ? dec.decode_raw() : dec.decode())) {
    q.kind = LiteralKind::Other;
    return q;
  }
  q.kind = kind;
  return q;
}

}  // namespace zuk::lexing
