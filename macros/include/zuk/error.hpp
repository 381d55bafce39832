#pragma once

#include <string>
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

struct ParseError {
  std::vector<ErrorMessage> messages;

  static ParseError at(Span span, std::string text) { return over(span, span, std::move(text)); }
  static ParseError over(Span start, Span end, std::string text) {
    return ParseError{{ErrorMessage{std::move(text), start, end}}};
  }
};

// Thrown inside the parser only; the grammar entry points catch it and hand
// the error back as a value.
struct ParseFailure {
  ParseError error;
};

}  // namespace zuk
