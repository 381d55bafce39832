// Pieces of Rust tokenization shared by the lexer and literal decoding, so
// that a number and a literal's suffix are recognised by the same rules in
// both places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "unicode.hpp"

namespace zuk::lexing {

// The byte at `i`, or NUL past the end.
inline char byte_at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// The value of a hexadecimal digit; -1 for any other character.
int hex_value(char32_t c);

// End of an identifier-like suffix starting at `pos` (pos itself when the
// character there cannot start an identifier).
size_t scan_suffix(std::string_view s, size_t pos);

// A number token starting with the digit at `pos`.
struct NumberScan {
  size_t end = 0;         // end of the number proper; the suffix starts here
  size_t suffix_end = 0;  // end of the token
  unsigned base = 10;     // 2, 8, 10, 16
  bool is_float = false;
  bool empty_int = false;       // a radix prefix without digits
  bool empty_exponent = false;  // `1e`, `1.5e+`
};
NumberScan scan_number(std::string_view s, size_t pos);

}  // namespace zuk::lexing
