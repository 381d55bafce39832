#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zuk/tokens.hpp"

namespace zuk {

// A fault in the invocation body. Each message becomes one compile_error!
// whose `compile_error !` carries `start` and whose braces carry `end`.
struct ErrorMessage {
  std::string text;
  Span start, end;
  friend bool operator==(const ErrorMessage&, const ErrorMessage&) = default;
};

// What kind of fault an error reports, for code that reacts to it (a depth
// limit met during trial parsing, a hint in zuk-expand) without reading the
// message text, which is the compiler-facing contract and free to change.
enum class ErrorKind : uint8_t {
  Syntax,           // the grammar did not match
  NestedTooDeeply,  // a nesting limit was reached
  UnsupportedKey,   // a key the macros cannot evaluate
  DuplicateKey,
  KeyClash,         // keys of different types with equal encodings
  UnexpectedToken,  // input left over after the body
  Lexical,          // malformed source text (zuk-expand and tests only)
  CfgOnKey,         // `#[cfg]` or `#[cfg_attr]` on a key or an array-key element
  TooManyEntries,   // more keys than 32-bit slot numbers can index
  TableOption,      // an inner attribute at the head of a body that is no table option
  NoAsciiCase,      // a key without ASCII case in a table that ignores it
};

// The builders are out of line and cold: they run only on the error path,
// and inlined, every call site would build the message vector itself.
struct ParseError {
  std::vector<ErrorMessage> messages;
  ErrorKind kind = ErrorKind::Syntax;

  [[gnu::cold]] static ParseError at(Span span, std::string text,
                                     ErrorKind kind = ErrorKind::Syntax);
  [[gnu::cold]] static ParseError over(Span start, Span end, std::string text,
                                       ErrorKind kind = ErrorKind::Syntax);
};

// The message of every nesting limit: "WHAT nested too deeply (more than
// LIMIT levels)".
[[gnu::cold]] std::string nested_too_deeply_message(std::string_view what, uint32_t limit);
[[gnu::cold]] ParseError nested_too_deeply(Span at, std::string_view what, uint32_t limit);

// Thrown inside the parser only; the grammar entry points catch it and hand
// the error back as a value.
struct ParseFailure {
  ParseError error;
};

}  // namespace zuk
