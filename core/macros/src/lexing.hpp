// Pieces of Rust tokenization shared by the lexer and literal decoding, so
// that a literal is recognised by the same rules in both places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zuk/literal.hpp"

namespace zuk::lexing {

bool is_id_start(char32_t c);     // XID_Start or '_'
bool is_id_continue(char32_t c);  // XID_Continue
bool is_whitespace(char32_t c);   // Pattern_White_Space

struct Utf8Char {
  char32_t ch;
  uint32_t len;  // bytes; 0 at the end of the text
};

// The character at byte `pos`. Past the end: {0, 0}. A malformed sequence
// gives U+FFFD of length 1, so a caller never reads past the text.
Utf8Char decode_utf8(std::string_view s, size_t pos);
void append_utf8(std::string& out, char32_t c);
// Offset of the first byte that is not part of well-formed UTF-8, or npos.
size_t invalid_utf8_offset(std::string_view s);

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

// A quoted literal token (string, character, byte and their byte, C and raw
// forms) decoded from its complete text.
struct Quoted {
  LiteralKind kind = LiteralKind::Other;  // the form, whatever the suffix
  bool raw = false;
  std::string value;  // text as UTF-8, or bytes; a Char/Byte as its one unit
  char32_t unit = 0;  // Char: the scalar value; Byte: the byte
  std::string_view suffix;
  // Set when the contents are malformed: the message, and the byte offset in
  // the text where the fault is.
  std::string error;
  size_t error_offset = 0;
};
// Requires text to start a quoted form; a text that does not, or is not
// terminated, or has trailing text that is not a suffix, gives an error.
Quoted decode_quoted(std::string_view text);

}  // namespace zuk::lexing
