// The sink that builds trees.
#include "zuk/token_sink.hpp"

#include <string>
#include <utility>

namespace zuk {

// The bottom entry collects the result and close() refuses to pop it, so open_ is not empty and
// open_.back() is valid in the methods below.
TreeSink::TreeSink() { open_.push_back(Open{Delimiter::None, Span::call_site(), {}}); }

void TreeSink::ident(std::string_view text, Span span) {
  open_.back().stream.push(make_ident(text, span));
}
void TreeSink::punct(char ch, Spacing spacing, Span span) {
  open_.back().stream.push(make_punct(ch, spacing, span));
}
void TreeSink::literal(std::string_view text, Span span) {
  open_.back().stream.push(make_literal(text, span));
}
void TreeSink::u32(uint32_t value) { literal(std::to_string(value) + "u32"); }
void TreeSink::u64(uint64_t value) { literal(std::to_string(value) + "u64"); }

void TreeSink::open(Delimiter delimiter, Span span) { open_.push_back(Open{delimiter, span, {}}); }

// The entry is moved out before the pop, then its group goes into the entry beneath. With one
// entry left there is only the result, and no group to close.
void TreeSink::close() {
  if (open_.size() < 2) throw Panic{"internal error: close without an open group"};
  Open inner = std::move(open_.back());
  open_.pop_back();
  open_.back().stream.push(make_group(inner.delimiter, std::move(inner.stream), inner.span));
}

void TreeSink::tree(const TokenTree& t) { open_.back().stream.push(t); }

void TreeSink::input_trees(uint32_t, uint32_t) {
  throw Panic{"internal error: an input tree for a sink of trees"};
}

// `trees` counts trees still to come, while reserve() takes a total, so the present size is added.
void TreeSink::expect(size_t trees) {
  TokenStream& s = open_.back().stream;
  s.reserve(s.size() + trees);
}

TokenStream TreeSink::take() {
  if (open_.size() != 1) throw Panic{"internal error: an unclosed group"};
  return std::move(open_[0].stream);
}

}  // namespace zuk
