// The decoder of quoted literal contents on its own: what it hands the lexer
// (faults with their offsets in the token) and the literal API (kind, raw,
// value, unit, suffix).
#include "quoted.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zuk::lexing {
namespace {

TEST(DecodeQuoted, Contents) {
  const struct {
    std::string_view text;
    LiteralKind kind;
    bool raw;
    std::string value;
    char32_t unit;
    std::string_view suffix;
  } cases[] = {
      {R"("a\x41\u{e9}")", LiteralKind::Str, false, "aAé", 0xE9, ""},
      {"\"a\\\n \t b\"", LiteralKind::Str, false, "ab", 'b', ""},  // line continuation
      {R"(r#"a\n"#)", LiteralKind::Str, true, "a\\n", 0, ""},
      {R"(b"\xff\x00")", LiteralKind::ByteStr, false, std::string("\xff\0", 2), 0, ""},
      {R"(br"\x")", LiteralKind::ByteStr, true, "\\x", 0, ""},
      {R"(c"é\n")", LiteralKind::CStr, false, "é\n", '\n', ""},
      {R"('\u{1F600}')", LiteralKind::Char, false, "\U0001F600", 0x1F600, ""},
      {"'\"'", LiteralKind::Char, false, "\"", '"', ""},
      {R"(b'\xff')", LiteralKind::Byte, false, "\xff", 0xFF, ""},
      // The kind is the form's, whatever the suffix; the caller judges it.
      {R"("a"suffix)", LiteralKind::Str, false, "a", 'a', "suffix"},
      {"'x'u8", LiteralKind::Char, false, "x", 'x', "u8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Quoted q = decode_quoted(c.text);
    EXPECT_EQ(q.error, "");
    EXPECT_EQ(q.kind, c.kind);
    EXPECT_EQ(q.raw, c.raw);
    EXPECT_EQ(q.value, c.value);
    EXPECT_EQ(q.unit, c.unit);
    EXPECT_EQ(q.suffix, c.suffix);
  }
}

TEST(DecodeQuoted, FaultsAtTheirOffset) {
  const struct {
    std::string_view text;
    std::string_view error;
    size_t offset;  // in the token text; 0 for a fault of the whole token
  } cases[] = {
      {R"("ab\q")", "unknown character escape: `q`", 3},
      {R"(b"a\u{41}")", "unicode escape in byte string", 3},
      {R"(br#"é"#)", "non-ASCII character in raw byte string literal", 4},
      {"c\"a\\x00\"", "null characters in C string literals are not supported", 3},
      {"r\"a\rb\"", "bare CR not allowed in raw string", 3},
      {"'ab'", "character literal may only contain one codepoint", 0},
      {"b''", "empty byte literal", 0},
      {R"("abc)", "unterminated literal", 0},
      {R"(r#"a")", "unterminated raw string", 0},
      {R"(r#a"#)", "malformed raw string literal", 0},
      {R"("a"+)", "unexpected text after literal", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Quoted q = decode_quoted(c.text);
    EXPECT_EQ(q.kind, LiteralKind::Other);
    EXPECT_EQ(q.error, c.error);
    EXPECT_EQ(q.error_offset, c.offset);
  }
}

}  // namespace
}  // namespace zuk::lexing
