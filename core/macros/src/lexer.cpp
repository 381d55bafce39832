/*
 * Turns source text into nested token streams whose spans are handles into a table of byte ranges,
 * which the same map translates to lines and columns. `lex` checks size and encoding, then a Lexer
 * walks the map's copy of the text: `step` looks at the next bytes and picks a scanner, which
 * moves `pos_` past what it read and pushes any tokens onto the innermost open group. Closing a
 * delimiter moves that group into its parent. Scanners give up by throwing Failure with byte
 * offsets, and `lex` catches it and returns a LexError with positions instead of tokens.
 */
#include "zuk/lexer.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "keywords.hpp"
#include "lexing.hpp"
#include "quoted.hpp"
#include "zuk/error.hpp"

namespace zuk {

// ----------------------------------------------------------- SourceMap --

SourceMap::SourceMap(std::string text) : text_(std::move(text)) {
  // Offsets are 32 bits wide, so text beyond UINT32_MAX is left out of the first range and the
  // line table.
  auto size = static_cast<uint32_t>(std::min<size_t>(text_.size(), UINT32_MAX));
  // Entry 0 covers the whole text. It must stay first, because `range` falls back on it and
  // `position` takes the text's length from it.
  ranges_.emplace_back(0, size);
  line_starts_.push_back(0);
  for (uint32_t i = 0; i < size; ++i) {
    if (text_[i] == '\n') line_starts_.push_back(i + 1);
  }
}

// A handle is an index into ranges_, so entries must not be removed or reordered once handed out.
// Equal ranges are not merged; each call makes a new handle.
Span SourceMap::add(uint32_t begin, uint32_t end) {
  ranges_.emplace_back(begin, end);
  return Span{static_cast<uint32_t>(ranges_.size() - 1)};
}

// An unknown handle (such as one from another map) reads as the call site.
std::pair<uint32_t, uint32_t> SourceMap::range(Span s) const {
  return s.handle < ranges_.size() ? ranges_[s.handle] : ranges_[0];
}

LineCol SourceMap::position(uint32_t byte_offset) const {
  uint32_t off = std::min(byte_offset, ranges_[0].second);
  auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), off);
  auto line = static_cast<uint32_t>(it - line_starts_.begin());
  uint32_t column = 1;
  for (uint32_t i = *(it - 1); i < off; ++i) {
    // Count code points: every byte that does not continue a sequence.
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
  }
  return LineCol{line, column};
}

std::string_view SourceMap::source(Span s) const {
  auto [b, e] = range(s);
  // A reversed range or one past the text yields an empty view; substr would throw for a start
  // beyond the end.
  if (b > e || e > text_.size()) return {};
  return std::string_view(text_).substr(b, e - b);
}

// --------------------------------------------------------------- lexer --

namespace {

using lexing::decode_utf8;
using lexing::is_id_continue;
using lexing::is_id_start;
using lexing::Utf8Char;

// The offending text runs from `offset` to `end`; an `end` of 0 means the
// one character at `offset`.
struct Failure {
  std::string message;
  size_t offset, end;
};

// Cold and out of line, the message joined from its parts here: the
// lexing loop then carries no string building on its error paths.
[[noreturn, gnu::cold, gnu::noinline]] void fail(size_t offset, std::string_view message,
                                                 size_t end = 0) {
  throw Failure{std::string(message), offset, end};
}
[[noreturn, gnu::cold, gnu::noinline]] void fail_parts(
    size_t offset, std::initializer_list<std::string_view> parts, size_t end = 0) {
  std::string message;
  for (std::string_view part : parts) message += part;
  throw Failure{std::move(message), offset, end};
}

// The single quote is absent although lifetimes push it as a Punct, which is why the `&` in `&'a`
// comes out as Alone.
bool is_punct_char(char c) {
  switch (c) {
    case '=':
    case '<':
    case '>':
    case '!':
    case '~':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '^':
    case '&':
    case '|':
    case '@':
    case '.':
    case ',':
    case ';':
    case ':':
    case '#':
    case '$':
    case '?': return true;
    default: return false;
  }
}

std::string shown(char32_t c) {
  if (c >= 0x21 && c < 0x7F) return std::string(1, static_cast<char>(c));
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
  return buf;
}

// The compiler reads source with CRLF line ends as if they were LF.
std::string without_crlf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Only a CR directly before an LF is dropped. A lone CR stays in the result, where
    // `block_comment` looks for it.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

// Offset in `s` of offset `k` in without_crlf(s).
size_t crlf_source_offset(std::string_view s, size_t k) {
  // Walks `s`, counting the bytes that without_crlf keeps. For "a\r\nb" and k = 2 it counts `a`
  // and the LF, skips the CR and returns 3, the offset of `b`. For k = 1 it stops at the CR, so an
  // LF maps to the start of its line end.
  size_t i = 0;
  for (size_t seen = 0; i < s.size() && seen < k; ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    ++seen;
  }
  return i;
}

// Good for one run, since `run` moves the result out of the stack. The text and the map are held
// by reference and must outlive the lexer. Once `run` has started, stack_[0] is the top-level
// frame and each further frame is a delimiter still open.
class Lexer {
 public:
  Lexer(std::string_view src, SourceMap& map) : s_(src), map_(map) {}

  TokenStream run() {
    // A byte order mark is skipped by moving pos_, not by trimming the text, so offsets still
    // agree with the map.
    if (s_.size() >= 3 && s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    stack_.push_back(Frame{Delimiter::None, 0, {}});
    while (pos_ < s_.size()) step();
    if (stack_.size() > 1) {
      // The innermost open group is the one reported: for `([` the error is at the `[`.
      const Frame& f = stack_.back();
      const char open = open_char(f.delimiter);
      fail_parts(f.begin, {"unclosed delimiter `", {&open, 1}, "`"});
    }
    return std::move(stack_.back().stream);
  }

 private:
  struct Frame {
    Delimiter delimiter;
    uint32_t begin;
    TokenStream stream;
  };

  // `run` calls this only for a frame pushed by `open`, so Delimiter::None does not occur and the
  // last case means a bracket.
  static char open_char(Delimiter d) {
    return d == Delimiter::Parenthesis ? '(' : d == Delimiter::Brace ? '{' : '[';
  }

  // Past the end this gives NUL, so lookahead needs no bounds check. A NUL in the source looks the
  // same, so loops that must detect the end compare with the size.
  char at(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
  Utf8Char char_at(size_t i) const { return decode_utf8(s_, i); }

  // Adds an entry to the map on each call. The casts lose nothing because `lex` refuses text of
  // UINT32_MAX bytes or more.
  Span span(size_t begin, size_t end) {
    return map_.add(static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
  }
  void push(TokenTree t) { stack_.back().stream.push(std::move(t)); }
  size_t depth() const { return stack_.size() - 1; }

  void step() {
    const size_t start = pos_;
    const char c = s_[pos_];
    if (static_cast<unsigned char>(c) >= 0x80) {
      Utf8Char u = char_at(pos_);
      if (lexing::is_whitespace(u.ch)) {
        pos_ += u.len;
      } else if (is_id_start(u.ch)) {
        ident(start);
      } else {
        fail_parts(start, {"unknown start of token: ", shown(u.ch)});
      }
      return;
    }
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
      case '\v':
      case '\f':
      case '\r': ++pos_; return;
      case '(': open(Delimiter::Parenthesis); return;
      case '[': open(Delimiter::Bracket); return;
      case '{': open(Delimiter::Brace); return;
      case ')': close(Delimiter::Parenthesis); return;
      case ']': close(Delimiter::Bracket); return;
      case '}': close(Delimiter::Brace); return;
      case '"':
        ++pos_;
        double_quoted(start, "unterminated double quote string");
        return;
      case '\'': lifetime_or_char(start); return;
      case '/':
        // Comments are tried before punctuation; any other `/` leaves the switch and reaches
        // `punct` below.
        if (at(pos_ + 1) == '/') return line_comment(start);
        if (at(pos_ + 1) == '*') return block_comment(start);
        break;
      case 'r':
        // `r#name` and `r#"..."#` begin alike, so the character after the `#` decides. This test
        // must come first, since the next one accepts any `r#`.
        if (at(pos_ + 1) == '#' && is_id_start(char_at(pos_ + 2).ch)) return raw_ident(start);
        if (at(pos_ + 1) == '#' || at(pos_ + 1) == '"') {
          pos_ += 1;
          return raw_string(start);
        }
        return ident(start);
      case 'b':
      case 'c':
        // There is no `c'` literal: `c'a'` falls through to `ident`, which rejects `c` as an
        // unknown prefix.
        if (c == 'b' && at(pos_ + 1) == '\'') {
          pos_ += 2;
          return single_quoted(start, "unterminated byte constant");
        }
        if (at(pos_ + 1) == '"') {
          pos_ += 2;
          return double_quoted(
              start, c == 'b' ? "unterminated double quote byte string" : "unterminated C string");
        }
        if (at(pos_ + 1) == 'r' && (at(pos_ + 2) == '"' || at(pos_ + 2) == '#')) {
          pos_ += 2;
          return raw_string(start);
        }
        return ident(start);
      default: break;
    }
    if (c >= '0' && c <= '9') return number(start);
    if (is_id_start(static_cast<unsigned char>(c))) return ident(start);
    if (is_punct_char(c)) return punct(start);
    fail_parts(start, {"unknown start of token: ", shown(static_cast<unsigned char>(c))});
  }

  // ---- delimiters

  void open(Delimiter d) {
    // Checked before the push, so no more than kMaxNesting groups are ever open. `doc` applies the
    // same limit to the group it builds without coming through here.
    if (depth() >= kMaxNesting) fail(pos_, nested_too_deeply_message("delimiters", kMaxNesting));
    stack_.push_back(Frame{d, static_cast<uint32_t>(pos_), {}});
    ++pos_;
  }

  void close(Delimiter d) {
    const char ch = s_[pos_];
    if (depth() == 0) fail_parts(pos_, {"unexpected closing delimiter: `", {&ch, 1}, "`"});
    if (stack_.back().delimiter != d) {
      fail_parts(pos_, {"mismatched closing delimiter: `", {&ch, 1}, "`"});
    }
    // The frame has to leave the stack before the push below, because `push` writes to the top
    // frame, which must by then be the parent.
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    ++pos_;
    // The span covers both delimiters, hence pos_ is advanced first.
    push(Group{d, std::move(f.stream), span(f.begin, pos_)});
  }

  // ---- identifiers and punctuation

  size_t ident_end(size_t p) const {
    for (;;) {
      // A length of 0 must end the scan, as adding it to `p` would loop forever.
      Utf8Char u = char_at(p);
      if (u.len == 0 || !is_id_continue(u.ch)) return p;
      p += u.len;
    }
  }

  void ident(size_t start) {
    // The first character is taken unchecked; `step` has already found that it can start an
    // identifier.
    pos_ = ident_end(start + char_at(start).len);
    // Since the 2021 edition a name glued to a quote or `#` is a reserved prefix.
    char next = at(pos_);
    // Literal openings such as `b"` and `br#` are dispatched in `step`, so a name that arrives
    // here with one of these characters after it, like `ab"x"`, has no valid reading.
    if (next == '#' || next == '"' || next == '\'') {
      fail_parts(start, {"prefix `", s_.substr(start, pos_ - start), "` is unknown"}, pos_);
    }
    push(Ident{TokenText(s_.substr(start, pos_ - start)), span(start, pos_)});
  }

  void raw_ident(size_t start) {
    size_t name = start + 2;
    pos_ = ident_end(name + char_at(name).len);
    std::string_view n = s_.substr(name, pos_ - name);
    // `r#fn` passes while `r#self` fails. The token's text keeps the `r#`.
    if (!detail::can_be_raw(n)) fail_parts(start, {"`", n, "` cannot be a raw identifier"}, pos_);
    push(Ident{TokenText(s_.substr(start, pos_ - start)), span(start, pos_)});
  }

  // Joint when the next character starts another punctuation token; a
  // comment or a lifetime quote does not count.
  Spacing spacing_after(size_t p) const {
    // In `+= ` the `+` is Joint because `=` follows, and the `=` is Alone. In `+//` the `+` is
    // Alone.
    char n = at(p);
    if (!is_punct_char(n)) return Spacing::Alone;
    if (n == '/' && (at(p + 1) == '/' || at(p + 1) == '*')) return Spacing::Alone;
    return Spacing::Joint;
  }

  void punct(size_t start) {
    ++pos_;
    push(Punct{s_[start], spacing_after(pos_), span(start, pos_)});
  }

  // ---- literals

  // Eats the suffix of the quoted literal that ends at pos_, checks its
  // contents and records it.
  void quoted_literal(size_t start) {
    pos_ = lexing::scan_suffix(s_, pos_);
    std::string_view written = s_.substr(start, pos_ - start);
    std::string unix_text;
    std::string_view text = written;
    // `text` may view unix_text, which must therefore live until the push below. The copy is made
    // only when there is a CR, and the span still covers the bytes as written.
    if (written.find('\r') != std::string_view::npos) text = unix_text = without_crlf(written);
    lexing::Quoted q = lexing::decode_quoted(text);
    if (!q.error.empty()) {
      // A fault of the whole literal comes at offset 0; one inside it covers
      // the character there, or an escape's backslash and the next one.
      size_t at_fault = start + crlf_source_offset(written, q.error_offset);
      size_t end = 0;
      if (q.error_offset == 0) {
        end = pos_;
      } else if (s_[at_fault] == '\\') {
        end = at_fault + 1 + char_at(at_fault + 1).len;
      }
      fail(at_fault, q.error, end);
    }
    push(Literal{TokenText(text), span(start, pos_)});
  }

  // pos_ is just past the opening quote.
  void double_quoted(size_t start, const char* unterminated) {
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') return quoted_literal(start);
      // Only the two escapes that affect where the string ends are skipped: in `"a\\"` the second
      // backslash must not escape the quote. Other escapes are left to decoding.
      if (c == '\\' && (at(pos_) == '\\' || at(pos_) == '"')) ++pos_;
    }
    fail(start, unterminated, s_.size());
  }

  // pos_ is just past the opening quote. Like the compiler, stop looking for
  // the closing quote at a newline or a slash, so that an unterminated
  // character literal does not swallow the rest of the line or a comment.
  void single_quoted(size_t start, const char* unterminated) {
    Utf8Char first = char_at(pos_);
    // Takes one plain character and its closing quote at once. `'/'` depends on this, since the
    // loop below stops at a slash.
    if (first.len && first.ch != '\\' && at(pos_ + first.len) == '\'') {
      pos_ += first.len + 1;
      return quoted_literal(start);
    }
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\'') {
        ++pos_;
        return quoted_literal(start);
      }
      // A newline directly before a quote does not stop the scan, so a CRLF between quotes still
      // reaches decoding as one literal.
      if (c == '/' || (c == '\n' && at(pos_ + 1) != '\'')) break;
      // Steps over the backslash so that the line below skips the escaped character, and `\'` does
      // not close the literal.
      if (c == '\\') ++pos_;
      // At least one byte, so the loop advances even where nothing decodes. After a backslash at
      // the very end, pos_ lands one past the text, hence the min below.
      pos_ += std::max<uint32_t>(char_at(pos_).len, 1);
    }
    fail(start, unterminated, std::min(pos_, s_.size()));
  }

  // pos_ is at the first `#` or the quote after the `r`.
  void raw_string(size_t start) {
    size_t hashes = 0;
    while (at(pos_) == '#') ++hashes, ++pos_;
    // An `r` followed by hashes must lead to a quote; running out of text is reported as
    // unterminated, anything else at the wrong character.
    if (at(pos_) != '"') {
      Utf8Char bad = char_at(pos_);
      if (bad.len == 0) fail(start, "unterminated raw string", s_.size());
      fail_parts(pos_, {"found invalid character; only `#` is allowed in raw string delimitation: ",
                        shown(bad.ch)});
    }
    if (hashes > 255) {
      fail_parts(start,
                 {"too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, "
                  "but found ",
                  std::to_string(hashes)},
                 pos_);
    }
    ++pos_;
    for (;;) {
      // A quote closes the string only with as many hashes after it as opened it. In `r##"a"#b"##`
      // the quote after `a` has one, so the search goes on to the last quote. Counting stops at
      // `hashes`, and further `#` are left for the next token.
      size_t quote = s_.find('"', pos_);
      if (quote == std::string_view::npos) fail(start, "unterminated raw string", s_.size());
      pos_ = quote + 1;
      size_t h = 0;
      while (h < hashes && at(pos_) == '#') ++h, ++pos_;
      if (h == hashes) return quoted_literal(start);
    }
  }

  // Decides by the character after the first one: `'a'` has a quote there and is a character,
  // `'a,` has none and is a lifetime. A digit also counts as a possible lifetime, so `'1,` gets
  // the message about numbers, not one about an unterminated literal.
  void lifetime_or_char(size_t start) {
    Utf8Char first = char_at(start + 1);
    char second = at(start + 1 + first.len);
    bool can_be_lifetime = first.len && second != '\'' &&
                           (is_id_start(first.ch) || (first.ch >= '0' && first.ch <= '9'));
    pos_ = start + 1;
    if (!can_be_lifetime) return single_quoted(start, "unterminated character literal");

    size_t name = start + 1;
    // For `'r#x` the name proper starts three bytes in, after the quote and `r#`, while `name`
    // stays at the `r`, so the identifier pushed below keeps its prefix.
    if (first.ch == 'r' && second == '#' && is_id_start(char_at(start + 3).ch)) {
      pos_ = ident_end(start + 3);
      std::string_view n = s_.substr(start + 3, pos_ - start - 3);
      if (!detail::can_be_raw(n)) fail_parts(start, {"`", n, "` cannot be a raw lifetime"}, pos_);
    } else {
      pos_ = ident_end(name + first.len);
      // `'ab'`: a character literal with more than one character, which
      // decoding reports.
      if (at(pos_) == '\'') {
        ++pos_;
        return quoted_literal(start);
      }
      if (first.ch >= '0' && first.ch <= '9') {
        fail(start, "lifetimes cannot start with a number", pos_);
      }
    }
    // A lifetime becomes two tokens with separate spans, the quote alone and then the name.
    push(Punct{'\'', Spacing::Joint, span(start, start + 1)});
    push(Ident{TokenText(s_.substr(name, pos_ - name)), span(name, pos_)});
  }

  void number(size_t start) {
    lexing::NumberScan n = lexing::scan_number(s_, start);
    pos_ = n.suffix_end;
    if (n.empty_int) fail(start, "no valid digits found for number", pos_);
    if (n.is_float) {
      if (n.empty_exponent) fail(start, "expected at least one digit in exponent", pos_);
      if (n.base != 10) {
        const char* name = n.base == 16 ? "hexadecimal" : n.base == 8 ? "octal" : "binary";
        fail_parts(start, {name, " float literal is not supported"}, pos_);
      }
    } else if (n.base == 2 || n.base == 8) {
      // Starts past the two-character prefix. In `0b12` the `1` passes and the `2` is reported at
      // its own offset. The cast makes a character below `0` wrap to a large value, so it is
      // rejected too.
      for (size_t i = start + 2; i < n.end; ++i) {
        if (s_[i] != '_' && static_cast<unsigned>(s_[i] - '0') >= n.base) {
          fail_parts(i, {"invalid digit for a base ", std::to_string(n.base), " literal"});
        }
      }
    }
    push(Literal{TokenText(s_.substr(start, pos_ - start)), span(start, pos_)});
  }

  // ---- comments

  void line_comment(size_t start) {
    size_t eol = s_.find('\n', start);
    if (eol == std::string_view::npos) eol = s_.size();
    // pos_ stays on the newline, which `step` then skips as whitespace.
    pos_ = eol;
    char third = at(start + 2);
    bool inner = third == '!';
    // Four slashes make a plain comment, three a doc comment.
    bool outer = third == '/' && at(start + 3) != '/';
    if (!inner && !outer) return;
    size_t content_end = eol;
    // Drops the CR of a CRLF line end. A CR that ends the text has no LF after it, so it stays in
    // the content and is rejected below. The first condition keeps the end from moving before the
    // content's start in an empty `///`.
    if (content_end > start + 3 && s_[content_end - 1] == '\r' && eol < s_.size()) --content_end;
    std::string_view content = s_.substr(start + 3, content_end - start - 3);
    size_t cr = content.find('\r');
    if (cr != std::string_view::npos) fail(start + 3 + cr, "bare CR not allowed in doc-comment");
    doc(start, eol, inner, std::string(content));
  }

  void block_comment(size_t start) {
    char third = at(start + 2);
    bool inner = third == '!';
    bool outer = third == '*' && at(start + 3) != '*' && at(start + 3) != '/';
    size_t p = start + 2;
    size_t nesting = 1;
    while (nesting > 0) {
      if (p >= s_.size()) {
        fail(start,
             inner || outer ? "unterminated block doc-comment" : "unterminated block comment",
             s_.size());
      }
      if (s_[p] == '/' && at(p + 1) == '*') {
        ++nesting;
        p += 2;
      } else if (s_[p] == '*' && at(p + 1) == '/') {
        --nesting;
        p += 2;
      } else {
        ++p;
      }
    }
    pos_ = p;
    if (!inner && !outer) return;
    std::string_view written = s_.substr(start + 3, p - 2 - (start + 3));
    std::string content = without_crlf(written);
    size_t cr = content.find('\r');
    if (cr != std::string::npos) {
      fail(start + 3 + crlf_source_offset(written, cr), "bare CR not allowed in block doc-comment");
    }
    doc(start, p, inner, std::move(content));
  }

  // A doc comment is the attribute `#[doc = "..."]` (inner: `#![...]`), every
  // token spanning the comment.
  void doc(size_t start, size_t end, bool inner, std::string content) {
    // The attribute's bracket group is one level deeper than the current one, so a doc comment at
    // the limit is refused just as a written `[` would be.
    if (depth() >= kMaxNesting) {
      fail(start, nested_too_deeply_message("delimiters", kMaxNesting), end);
    }
    Span sp = span(start, end);
    push(Punct{'#', Spacing::Alone, sp});
    if (inner) push(Punct{'!', Spacing::Alone, sp});
    TokenStream attr;
    attr.push(Ident{"doc", sp});
    attr.push(Punct{'=', Spacing::Alone, sp});
    attr.push(Literal{quote_string(content), sp});
    push(Group{Delimiter::Bracket, std::move(attr), sp});
  }

  std::string_view s_;
  SourceMap& map_;
  size_t pos_ = 0;
  std::vector<Frame> stack_;
};

}  // namespace

namespace {

// The error over bytes [begin, end) of the map's text, at least one column
// wide (a stray UTF-8 continuation byte counts no character of its own).
LexError error_over(const SourceMap& map, size_t begin, size_t end, std::string message) {
  LexError e{std::move(message), map.position(static_cast<uint32_t>(begin)),
             map.position(static_cast<uint32_t>(end))};
  if (e.end.line == e.position.line && e.end.column <= e.position.column) {
    e.end.column = e.position.column + 1;
  }
  return e;
}

}  // namespace

std::variant<Lexed, LexError> lex(std::string_view text) {
  // Keeps each offset, the end of the text included, within 32 bits.
  if (text.size() >= UINT32_MAX) return LexError{"source text too large", LineCol{}, LineCol{}};
  // The map is built before the checks below because their errors need it to compute positions.
  Lexed out{TokenStream{}, SourceMap(std::string(text))};
  size_t bad = lexing::invalid_utf8_offset(text);
  if (bad != std::string_view::npos) {
    return error_over(out.map, bad, bad + 1, "source text is not valid UTF-8");
  }
  try {
    // The lexer reads the map's copy of the text. Adding spans while it runs is fine, as `add`
    // changes only ranges_.
    Lexer lexer(out.map.text(), out.map);
    out.stream = lexer.run();
  } catch (const Failure& f) {
    // An `end` not beyond the offset, as with the default 0, widens to the character there, or to
    // one byte if none decodes; the min below keeps that inside the text.
    size_t end =
        f.end > f.offset ? f.end : f.offset + std::max<size_t>(decode_utf8(text, f.offset).len, 1);
    return error_over(out.map, f.offset, std::min(end, text.size()), f.message);
  }
  return out;
}

}  // namespace zuk
