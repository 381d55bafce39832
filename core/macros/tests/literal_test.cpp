/*
 * Pins down how the text of a literal is classified and decoded, using tables of input and
 * expected result. literal_kind sorts text into a kind, with Other for whatever is not one
 * well-formed, usable literal, and the value functions decode strings, byte strings, characters
 * and bytes, giving nullopt for the wrong form or bad contents. Integers take two steps:
 * int_literal turns a literal of any radix into decimal digits and a suffix without judging its
 * size, then parse_unsigned checks those digits against a bit width.
 */
#include "zuk/literal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zuk {
namespace {

// The whole text has to be one literal: a trailing space, a second string or a leading minus gives
// Other. A suffix on a string or character does so too, although the lexer accepts such a token.
// The radix decides what `f32` means: in `0x1f32` it is three more digits, while `0b1f32` is
// neither a valid integer nor a float.
TEST(LiteralKind, EveryForm) {
  const struct {
    std::string_view text;
    LiteralKind kind;
  } cases[] = {
      {R"("a")", LiteralKind::Str},
      {R"(r"a")", LiteralKind::Str},
      {R"(r##"a"#"##)", LiteralKind::Str},
      {R"(b"a")", LiteralKind::ByteStr},
      {R"(br#"a"#)", LiteralKind::ByteStr},
      {R"(c"a")", LiteralKind::CStr},
      {R"(cr"a")", LiteralKind::CStr},
      {"'a'", LiteralKind::Char},
      {"'\\''", LiteralKind::Char},
      {"b'a'", LiteralKind::Byte},
      {"1", LiteralKind::Int},
      {"0xffu8", LiteralKind::Int},
      {"0x1f32", LiteralKind::Int},  // hex digits, not a float suffix
      {"1_000usize", LiteralKind::Int},
      {"0b1010_i128", LiteralKind::Int},
      {"1.0", LiteralKind::Float},
      {"1.", LiteralKind::Float},
      {"1e5", LiteralKind::Float},
      {"1.5E-3_f64", LiteralKind::Float},
      {"2.5f32", LiteralKind::Float},
      {"1f64", LiteralKind::Float},
      // suffixed string-like literals, bad contents, malformed numbers
      {R"("a"x)", LiteralKind::Other},
      {"'a'x", LiteralKind::Other},
      {R"("\q")", LiteralKind::Other},
      {R"(b"é")", LiteralKind::Other},
      {"'ab'", LiteralKind::Other},
      {"''", LiteralKind::Other},
      {R"("a)", LiteralKind::Other},
      {R"(r#"a")", LiteralKind::Other},
      {R"("a" "b")", LiteralKind::Other},
      {"1foo", LiteralKind::Other},
      {"1.0u8", LiteralKind::Other},
      {"0b102", LiteralKind::Other},
      {"0o8", LiteralKind::Other},
      {"0x", LiteralKind::Other},
      {"0x1.5", LiteralKind::Other},
      {"0b1f32", LiteralKind::Other},
      {"1e", LiteralKind::Other},
      {"1 ", LiteralKind::Other},
      {"-1", LiteralKind::Other},
      {"true", LiteralKind::Other},
      {"", LiteralKind::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(literal_kind(c.text), c.kind) << c.text;
  }
}

// An empty string and a refusal are different results: `""` decodes to an empty value, bad
// contents to nullopt. The expected value with a NUL inside is built with its length, 7, because a
// plain C string would end at the NUL.
TEST(LiteralValue, Strings) {
  const struct {
    std::string_view text;
    std::optional<std::string> value;
  } cases[] = {
      {R"("plain é")", "plain é"},
      {R"("\n\r\t\\\0\'\"")", std::string("\n\r\t\\\0'\"", 7)},
      {R"("\x41\x7f")", "A\x7f"},
      {R"("\x80")", std::nullopt},  // strings stop at \x7f
      {R"("\u{41}\u{e9}\u{1F600}\u{10FFFF}")", "Aé\U0001F600\U0010FFFF"},
      {R"("\u{0_0_4_1}\u{00_0041}")", "AA"},
      {R"("\u{0000041}")", std::nullopt},  // seven digits
      {R"("\u{_41}")", std::nullopt},
      {R"("\u{110000}")", std::nullopt},
      {R"("\u{DFFF}")", std::nullopt},
      {R"("\u{}")", std::nullopt},
      {R"("\u41")", std::nullopt},
      {R"("\u{41")", std::nullopt},
      {R"("\q")", std::nullopt},
      {R"("\x4")", std::nullopt},
      {"\"a\\\n   \t\n  b\"", "ab"},  // line continuation eats the following whitespace
      {"\"a\\\nb\"", "ab"},
      {"\"a\\ \nb\"", std::nullopt},  // only a backslash right before the newline
      {"\"a\nb\"", "a\nb"},
      {"\"a\rb\"", std::nullopt},
      {"\"a\r\nb\"", std::nullopt},  // the lexer turns CRLF into LF first
      {R"(r"a\n\")", "a\\n\\"},      // raw: as written
      {R"(r#"a"b"#)", "a\"b"},
      {R"(r##"a"#b"##)", "a\"#b"},
      {"r\"a\rb\"", std::nullopt},
      {R"("")", ""},
      {R"(r"")", ""},
      {R"("a"x)", std::nullopt},
      {R"(b"a")", std::nullopt},  // a byte string is not a string
      {"'a'", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(string_value(c.text), c.value) << c.text;
  }
}

// Takes a view so that a caller can pass a length and keep NUL bytes. Converting each char to
// uint8_t maps `\xff` to 255 even where char is signed.
std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Byte strings allow the full range up to `\xff`, where ordinary strings stop at `\x7f`, but take
// no unicode escapes and no characters outside ASCII. In the raw form `br"\xff"` the escape is not
// decoded and yields four bytes.
TEST(LiteralValue, ByteStrings) {
  const struct {
    std::string_view text;
    std::optional<std::vector<uint8_t>> value;
  } cases[] = {
      {R"(b"ab")", bytes("ab")},
      {R"(b"\x00\x7f\x80\xff")", bytes(std::string_view("\x00\x7f\x80\xff", 4))},
      {R"(b"\n\r\t\\\0\'\"")", bytes(std::string_view("\n\r\t\\\0'\"", 7))},
      {"b\"a\\\n  b\"", bytes("ab")},
      {R"(b"\u{41}")", std::nullopt},
      {R"(b"é")", std::nullopt},
      {R"(br"\xff")", bytes("\\xff")},
      {R"(br#"a"b"#)", bytes("a\"b")},
      {R"(br"é")", std::nullopt},
      {R"(b"")", bytes("")},
      {R"("ab")", std::nullopt},
      {R"(b"ab"x)", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(byte_string_value(c.text), c.value) << c.text;
  }
}

// Exactly one character or escape must stand between the quotes. A newline, a tab and the quote
// itself have to be escaped, so `'''` has no value while `'\''` does.
TEST(LiteralValue, CharsAndBytes) {
  const struct {
    std::string_view text;
    std::optional<char32_t> value;
  } chars[] = {
      {"'a'", U'a'},
      {"'é'", 0xE9},
      {"'\U0001F600'", 0x1F600},
      {"'\"'", U'"'},
      {"'\\''", U'\''},
      {"'\\n'", U'\n'},
      {"'\\0'", 0},
      {"'\\x7f'", 0x7F},
      {"'\\u{10FFFF}'", 0x10FFFF},
      {"'\\x80'", std::nullopt},
      {"'\\u{D800}'", std::nullopt},
      {"'ab'", std::nullopt},
      {"'\\n\\n'", std::nullopt},
      {"''", std::nullopt},
      {"'''", std::nullopt},
      {"'\n'", std::nullopt},
      {"'\t'", std::nullopt},
      {"'\\\n'", std::nullopt},  // no line continuation in a character
      {"'a'u8", std::nullopt},
      {"b'a'", std::nullopt},
  };
  for (const auto& c : chars) EXPECT_EQ(char_value(c.text), c.value) << c.text;

  // Expected values are plain numbers. `b'\x80'` gives 128, though the same escape in a character
  // literal is refused above.
  const struct {
    std::string_view text;
    std::optional<uint8_t> value;
  } byte_cases[] = {
      {"b'a'", 97},
      {"b'\\xff'", 255},
      {"b'\\x80'", 128},
      {"b'\\''", 39},
      {"b'\"'", 34},
      {"b'\\0'", 0},
      {"b'é'", std::nullopt},
      {"b'\\u{61}'", std::nullopt},
      {"b'ab'", std::nullopt},
      {"b''", std::nullopt},
      {"'a'", std::nullopt},
  };
  for (const auto& c : byte_cases) EXPECT_EQ(byte_value(c.text), c.value) << c.text;
}

TEST(LiteralValue, CStringsAreTheirOwnKind) {
  // C strings take both escapes above `\x7f` and unicode escapes, a mix that neither ordinary
  // strings nor byte strings allow.
  EXPECT_EQ(literal_kind(R"(c"\xff\u{e9}")"), LiteralKind::CStr);
  // The C++ raw string passes the backslash and the zero through as two characters, so this tests
  // the escape and not a real NUL byte.
  EXPECT_EQ(literal_kind(R"(c"a\0")"), LiteralKind::Other);
  EXPECT_EQ(literal_kind(R"(c"\x00")"), LiteralKind::Other);
  EXPECT_EQ(literal_kind("cr\"a\0\""), LiteralKind::Other);
  // Neither decoder accepts a C string, so a caller has to recognise one by its kind.
  EXPECT_EQ(string_value(R"(c"a")"), std::nullopt);
  EXPECT_EQ(byte_string_value(R"(c"a")"), std::nullopt);
}

// Digits come back in decimal with underscores and leading zeros removed, so `0x1f32` gives 7986
// and `007` gives 7. No range check takes place: 2^127 with the suffix i128 and 2^128 with u128
// both pass through. Text with a fraction, an exponent, a float suffix or an unknown suffix is not
// an integer.
TEST(IntLiteral, DigitsAndSuffix) {
  const struct {
    std::string_view text;
    // In the rows the outer braces build the optional and the inner ones the pair.
    std::optional<std::pair<std::string, std::string>> want;  // digits, suffix
  } cases[] = {
      {"0", {{"0", ""}}},
      {"1_000u16", {{"1000", "u16"}}},
      {"007", {{"7", ""}}},
      {"0_u8", {{"0", "u8"}}},
      {"255u8", {{"255", "u8"}}},
      {"1usize", {{"1", "usize"}}},
      {"0xffu8", {{"255", "u8"}}},  // a-f are digits; the suffix starts at u
      {"0x1f", {{"31", ""}}},
      {"0x1f32", {{"7986", ""}}},
      {"0xFF_i32", {{"255", "i32"}}},
      {"0x_ab_", {{"171", ""}}},
      {"0o777", {{"511", ""}}},
      {"0o1_7i8", {{"15", "i8"}}},
      {"0b1010_1010u8", {{"170", "u8"}}},
      {"0b0", {{"0", ""}}},
      {"0xffff_ffff_ffff_ffff", {{"18446744073709551615", ""}}},
      {"0x8000_0000_0000_0000_0000_0000_0000_0000i128",
       {{"170141183460469231731687303715884105728", "i128"}}},
      {"0x1_0000_0000_0000_0000_0000_0000_0000_0000u128",
       {{"340282366920938463463374607431768211456", "u128"}}},
      {"0o7777777777777777777777777777777777777777777777",
       {{"348449143727040986586495598010130648530943", ""}}},
      // not integers
      {"0b102", std::nullopt},
      {"0o8", std::nullopt},
      {"0x", std::nullopt},
      {"0b_", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"1f32", std::nullopt},
      {"1foo", std::nullopt},
      {"\"1\"", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = int_literal(c.text);
    // Rows that expect a refusal stop here, so the code below can dereference both got and want.
    if (!c.want) {
      EXPECT_FALSE(got) << c.text;
      continue;
    }
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(got->digits, c.want->first) << c.text;
    EXPECT_EQ(got->suffix, c.want->second) << c.text;
  }
}

// The digits must be exact far beyond 128 bits, and leading zeros must not count towards the size
// of a number.
TEST(IntLiteral, LongPrefixedLiterals) {
  // 2^200 - 1 in binary, and a literal with hundreds of leading zeros.
  auto ones = int_literal("0b" + std::string(200, '1'));
  ASSERT_TRUE(ones);
  EXPECT_EQ(ones->digits, "1606938044258990275541962092341162602522202993782792835301375");
  auto zeros = int_literal("0x" + std::string(5000, '0') + "2a_u8");
  ASSERT_TRUE(zeros);
  // `2a` in hex is 2 * 16 + 10 = 42, and none of the 5000 zeros before it leaves a trace.
  EXPECT_EQ(zeros->digits, "42");
  EXPECT_EQ(zeros->suffix, "u8");
  // Beyond 2^18 significant bits no key type could hold it; it is not
  // converted (quadratic time), and no width accepts it.
  EXPECT_FALSE(int_literal("0x" + std::string(65536, 'f'))->digits.empty());
  // 65536 hex digits of 4 bits each are exactly 2^18 bits and are still converted. One digit more
  // makes 262148 bits and crosses the limit.
  auto huge = int_literal("0x" + std::string(65537, 'f') + "u128");
  ASSERT_TRUE(huge);
  // Empty digits mark a valid integer too large to convert, which differs from nullopt for text
  // that is no integer. The suffix survives, so the type can still be read.
  EXPECT_TRUE(huge->digits.empty());
  EXPECT_EQ(huge->suffix, "u128");
  // Because parse_unsigned refuses empty digits at every width tested here, an unconverted number
  // ends up as too large without a special case. Accepting an empty string as zero would break
  // that.
  EXPECT_FALSE(parse_unsigned(huge->digits, 128));
}

// Each width is tried at its largest value and one above it. Leading zeros do not count, so a
// 28-digit 255 still fits in 8 bits. Widths of 7 and 256 are refused even for the value 1, and so
// is text with anything but decimal digits.
TEST(ParseUnsigned, WidthLimits) {
  const struct {
    std::string_view digits;
    unsigned bits;
    bool fits;
  } cases[] = {
      {"255", 8, true},
      {"256", 8, false},
      {"0000000000000000000000000255", 8, true},
      {"65535", 16, true},
      {"65536", 16, false},
      {"4294967295", 32, true},
      {"4294967296", 32, false},
      {"18446744073709551615", 64, true},
      {"18446744073709551616", 64, false},
      {"340282366920938463463374607431768211455", 128, true},
      {"340282366920938463463374607431768211456", 128, false},  // 2^128
      {"3402823669209384634633746074317682114550", 128, false},
      {"99999999999999999999999999999999999999999999999999", 128, false},
      {"0", 8, true},
      {"", 8, false},
      {"1a", 32, false},
      {"-1", 32, false},
      {"1", 7, false},
      {"1", 256, false},
  };
  for (const auto& c : cases) {
    auto got = parse_unsigned(c.digits, c.bits);
    // Compares only whether a value came back; the lines after the loop check the values
    // themselves.
    EXPECT_EQ(got.has_value(), c.fits) << c.digits << " in " << c.bits << " bits";
  }
  EXPECT_EQ(parse_unsigned("255", 8), 255u);
  EXPECT_EQ(parse_unsigned("1000", 16), 1000u);
  EXPECT_EQ(parse_unsigned("18446744073709551615", 64), UINT64_MAX);
  auto max128 = parse_unsigned("340282366920938463463374607431768211455", 128);
  ASSERT_TRUE(max128);
  // Inverting zero sets all 128 bits, which is 2^128 - 1, a value too large to write as a standard
  // integer literal.
  EXPECT_TRUE(*max128 == ~static_cast<unsigned __int128>(0));
  // What the key classification feeds it: converted digits of a literal.
  EXPECT_EQ(parse_unsigned(int_literal("0xffu8")->digits, 8), 255u);
  EXPECT_EQ(parse_unsigned(int_literal("1_000u16")->digits, 16), 1000u);
  // Hex 100 is 256, one more than 8 bits can hold. int_literal accepts it in spite of its u8
  // suffix, and the width check is what turns it down.
  EXPECT_FALSE(parse_unsigned(int_literal("0x1_00u8")->digits, 8));
}

}  // namespace
}  // namespace zuk
