// Rust source text into a token stream, the way the compiler tokenizes it.
// Used by tests and tools; the macro itself receives tokens from the compiler.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "zuk/error.hpp"
#include "zuk/tokens.hpp"

namespace zuk {

struct LineCol {
  uint32_t line = 1;    // 1-based
  uint32_t column = 1;  // 1-based, counted in characters (code points)
  friend bool operator==(const LineCol&, const LineCol&) = default;
};

// Span handles of a lexed text: handle h names the byte range ranges[h].
// Handle 0 (the call site) covers the whole text.
class SourceMap {
 public:
  explicit SourceMap(std::string text = {});

  const std::string& text() const { return text_; }
  Span add(uint32_t begin, uint32_t end);
  std::pair<uint32_t, uint32_t> range(Span s) const;
  LineCol position(uint32_t byte_offset) const;
  LineCol start(Span s) const { return position(range(s).first); }
  // Position just after the span's last character (exclusive end).
  LineCol end(Span s) const { return position(range(s).second); }
  std::string_view source(Span s) const;

 private:
  std::string text_;
  std::vector<std::pair<uint32_t, uint32_t>> ranges_;
  std::vector<uint32_t> line_starts_;
};

// Malformed source text: the message over the offending characters.
struct LexError {
  std::string message;
  LineCol position;  // the first offending character
  LineCol end;       // just past the last one
  ErrorKind kind = ErrorKind::Lexical;
};

struct Lexed {
  TokenStream stream;
  SourceMap map;
};

// Whitespace and comments are skipped (block comments nest); doc comments
// become `#[doc = "..."]` (inner ones `#![doc = "..."]`). Groups nest at most
// kMaxNesting deep.
std::variant<Lexed, LexError> lex(std::string_view text);

}  // namespace zuk
