// The contents of quoted literal tokens (strings, characters, bytes and
// their byte, C and raw forms): escapes decoded, faults found with their
// offsets. Shared by the lexer, which reports the faults, and the literal API,
// which wants the values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "zuk/literal.hpp"

namespace zuk::lexing {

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
