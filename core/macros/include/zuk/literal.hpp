// Decoding of literal tokens from their source text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuk {

enum class LiteralKind : uint8_t {
  Str,      // "..." and r#"..."#
  ByteStr,  // b"..." and br#"..."#
  CStr,     // c"..." and cr#"..."#
  Char,     // 'x'
  Byte,     // b'x'
  Int,      // 1, 0xff_u8, ...
  Float,    // 1.0, 1e5, 2.5f32, 1f64
  Other,    // anything malformed
};

// Kind of a literal token from its text. A string-like literal with a
// suffix, or one whose escapes do not decode, is Other.
LiteralKind literal_kind(std::string_view text);

// Values after escape processing; raw literals as written. nullopt when the
// text is not a well-formed literal of that kind.
std::optional<std::string> string_value(std::string_view text);
// The value of a string literal `"..."` of ASCII characters that stand for
// themselves (no escape, quote, carriage return or NUL), as a view of the
// text between its quotes; nullopt for every other literal, whose value
// string_value finds.
std::optional<std::string_view> plain_string_value(std::string_view text);
std::optional<std::vector<uint8_t>> byte_string_value(std::string_view text);
std::optional<char32_t> char_value(std::string_view text);
std::optional<uint8_t> byte_value(std::string_view text);

struct IntLiteral {
  // Decimal, radix prefix converted, underscores removed. Empty for a
  // prefixed number of more than 2^18 bits, which no key type could hold
  // (converting it would take quadratic time); parse_unsigned refuses it.
  std::string digits;
  std::string suffix;  // empty when none
};
std::optional<IntLiteral> int_literal(std::string_view text);

// The decimal digits as an unsigned integer of `bits` (8, 16, 32, 64, 128)
// bits; nullopt when the number is too large for that width.
std::optional<unsigned __int128> parse_unsigned(std::string_view digits, unsigned bits);

// The panic raised for an integer key too large for its type.
inline constexpr std::string_view kOverflowPanic =
    "called `Result::unwrap()` on an `Err` value: "
    "Error(\"number too large to fit in target type\")";

}  // namespace zuk
