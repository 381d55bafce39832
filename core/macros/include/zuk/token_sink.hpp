// Where emitted tokens go. The emitter describes a table once, token by
// token, in order; a sink makes trees of it (for printing, the derive wrapper
// and tests) or writes the output records of the C ABI straight into their
// buffer (bridge_codec.hpp), so that a big table is never held as trees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zuk/tokens.hpp"

namespace zuk {

class TokenSink {
 public:
  virtual ~TokenSink() = default;

  virtual void ident(std::string_view text, Span span = Span::call_site()) = 0;
  virtual void punct(char ch, Spacing spacing, Span span = Span::call_site()) = 0;
  virtual void literal(std::string_view text, Span span = Span::call_site()) = 0;
  // The literals `{value}u32` and `{value}u64` at the call site.
  virtual void u32(uint32_t value) = 0;
  virtual void u64(uint64_t value) = 0;
  // A group: what comes before the matching close() is its stream.
  virtual void open(Delimiter delimiter, Span span = Span::call_site()) = 0;
  virtual void close() = 0;
  // A copy of a tree, with everything inside it: the user's own token when
  // it came from the input.
  virtual void tree(const TokenTree& t) = 0;
  // Input trees first .. first+count-1 (by pre-order number), unchanged:
  // for sinks that know the input only as numbered trees. Others throw Panic.
  virtual void input_trees(uint32_t first, uint32_t count) = 0;
  // Whether input_trees() is taken.
  virtual bool takes_input_numbers() const { return false; }
  // About `trees` more trees are coming into the innermost open stream.
  virtual void expect(size_t trees) { (void)trees; }

  void punct(char ch) { punct(ch, Spacing::Alone); }
  void trees(const TokenStream& s) {
    for (const TokenTree& t : s) tree(t);
  }
};

// Builds the trees.
class TreeSink final : public TokenSink {
 public:
  TreeSink();

  void ident(std::string_view text, Span span = Span::call_site()) override;
  void punct(char ch, Spacing spacing, Span span = Span::call_site()) override;
  void literal(std::string_view text, Span span = Span::call_site()) override;
  void u32(uint32_t value) override;
  void u64(uint64_t value) override;
  void open(Delimiter delimiter, Span span = Span::call_site()) override;
  void close() override;
  void tree(const TokenTree& t) override;
  void input_trees(uint32_t first, uint32_t count) override;
  void expect(size_t trees) override;
  using TokenSink::punct;

  // The top-level stream; every group must be closed.
  TokenStream take();

 private:
  struct Open {
    Delimiter delimiter;
    Span span;
    TokenStream stream;
  };
  std::vector<Open> open_;  // open_[0] is the top level
};

}  // namespace zuk
