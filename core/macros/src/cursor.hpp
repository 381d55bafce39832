// The parser's read position over token trees.
#pragma once

#include <cstdint>

#include "zuk/tokens.hpp"

namespace zuk::detail {

// A read position in one stream (the top-level input or a group's inside).
struct Cursor {
  const TokenStream* s;
  uint32_t pos = 0;
  uint32_t end = 0;
  uint32_t last = 0;  // one past the last consumed tree; nodes end here
  Span eof_span;      // where running out of trees is reported

  Cursor(const TokenStream& stream, Span eof)
      : s(&stream), end(static_cast<uint32_t>(stream.size())), eof_span(eof) {}

  // Empty None-delimited groups carry nothing (an empty `$vis`, say) and are
  // stepped over wherever the parser looks.
  void skip_empty() {
    while (pos < end) {
      const Group* g = (*s)[pos].group();
      if (!g || g->delimiter != Delimiter::None || !g->stream.empty()) break;
      ++pos;
    }
  }
  bool at_end() {
    skip_empty();
    return pos >= end;
  }
  // The tree k places ahead (no skipping between them).
  const TokenTree* peek(uint32_t k = 0) {
    skip_empty();
    return pos + k < end ? &(*s)[pos + k] : nullptr;
  }
  void bump(uint32_t n = 1) {
    pos += n;
    last = pos;
  }
  Span span() {
    const TokenTree* t = peek();
    return t ? t->span() : eof_span;
  }
};

}  // namespace zuk::detail
