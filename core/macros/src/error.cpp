// The error builders, kept out of the callers' code.
#include "zuk/error.hpp"

namespace zuk {

// One span serves as both start and end, so compile_errors gives every token that one place.
ParseError ParseError::at(Span span, std::string text, ErrorKind kind) {
  return over(span, span, std::move(text), kind);
}

// Holds a single message; compile_errors puts `compile_error!` at start and the braced text at
// end.
ParseError ParseError::over(Span start, Span end, std::string text, ErrorKind kind) {
  return ParseError{{ErrorMessage{std::move(text), start, end}}, kind};
}

// With limit 128 the text ends "(more than 128 levels)".
std::string nested_too_deeply_message(std::string_view what, uint32_t limit) {
  return std::string(what) + " nested too deeply (more than " + std::to_string(limit) + " levels)";
}

ParseError nested_too_deeply(Span at, std::string_view what, uint32_t limit) {
  return ParseError::at(at, nested_too_deeply_message(what, limit), ErrorKind::NestedTooDeeply);
}

}  // namespace zuk
