// Unicode text as Rust source is made of: UTF-8, and the character classes
// that decide where identifiers and whitespace run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// Well-formed: no overlong forms, surrogates or values past U+10FFFF.
size_t invalid_utf8_offset(std::string_view s);
inline bool is_utf8(std::string_view s) { return invalid_utf8_offset(s) == std::string_view::npos; }

}  // namespace zuk::lexing
