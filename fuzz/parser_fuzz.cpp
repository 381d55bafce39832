// The expression parser on lexed input: expressions separated by `,` and
// `=>` as the entry grammar reads them, then the map and set grammars over
// the whole input. Parse errors are values; every node must cover a range of
// its stream, and the children of a node lie inside it.
#include "test_support.hpp"
#include "zuk/body.hpp"
#include "zuk/parser.hpp"

using namespace zuk;
using namespace zuk::fuzz;

namespace {

void check_expr(const Expr* root) {
  std::vector<const Expr*> stack{root};
  size_t seen = 0;
  while (!stack.empty()) {
    const Expr* e = stack.back();
    stack.pop_back();
    check(++seen < 10'000'000, "expression graph does not end");
    check(e->stream && e->begin < e->end && e->end <= e->stream->size(), "node range");
    (void)e->first_span();
    (void)e->last_span();
    for (const Expr* c : e->children) {
      check(c != nullptr, "null child");
      if (c->stream == e->stream) check(e->begin <= c->begin && c->end <= e->end, "child outside");
      stack.push_back(c);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<TokenStream> input = macro_input(data, size);
  if (!input) return 0;

  {
    ExprArena arena;
    Parser p(*input, arena);
    try {
      while (!p.at_end()) {
        const Expr* e = p.parse_expr();
        check_expr(e);
        check(e->stream == &*input, "top-level expression not in the input");
        if (p.at_end()) break;
        try {
          p.expect_comma();
        } catch (const ParseFailure&) {
          p.expect_fat_arrow();
        }
      }
      (void)p.first_unread();
      (void)p.first_remaining();
    } catch (const ParseFailure& f) {
      check(!f.error.messages.empty(), "parse error without a message");
    }
  }

  for (bool set : {false, true}) {
    try {
      if (set) {
        auto s = parse_set(*input);
        if (auto* body = std::get_if<Set>(&s))
          for (const Entry& e : body->entries) check_expr(e.key.expr);
      } else {
        auto m = parse_map(*input);
        if (auto* body = std::get_if<Map>(&m)) {
          for (const Entry& e : body->entries) {
            check_expr(e.key.expr);
            check_expr(e.value);
          }
        }
      }
    } catch (const Panic& p) {
      check(expansion_panic(p.message), "undocumented panic", p.message);
    }
  }
  return 0;
}
