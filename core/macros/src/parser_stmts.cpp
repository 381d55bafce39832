// Blocks: statements are parsed, items are only skipped to their end.
#include "parser_impl.hpp"

namespace zuk::detail {

// Walks the statements inside a brace group with a cursor of its own, only to check their shape
// and find where each one ends. The outer cursor steps past the group first, so `make` is called
// with it already behind the closing brace, and nothing parsed from the body is handed on. Each
// statement is tried as `let`, then as an item, then as an expression; item_start has to come
// before expr because words such as `const` and `unsafe` can begin either. Errors do not return:
// `expected` and `fail` end the parse.
const Expr* ExprParser::block(Cursor& c, ExprKind kind, uint32_t begin) {
  const Group* g = group_at(c, Delimiter::Brace);
  if (!g) expected(c, "`{`");
  c.bump();
  Cursor b(g->stream, g->span);
  block_body(b);
  return make(kind, c, begin);
}

void ExprParser::block_body(Cursor& b) {
  skip_inner_attrs(b);
  while (!b.at_end()) {
    if (is_punct(b, ';')) {
      b.bump();
      continue;
    }
    skip_outer_attrs(b);
    if (b.at_end()) fail(b.eof_span, "expected statement after outer attribute");
    if (is_kw(b, "let")) {
      let_stmt(b);
      continue;
    }
    if (item_start(b)) {
      skip_item(b);
      continue;
    }
    const Expr* e = expr(b, {.stmt = true, .macro_stmt = true});
    // The last expression needs no `;`: in `{ a; b }` the stream ends right after `b`.
    if (b.at_end()) break;
    if (is_punct(b, ';')) {
      b.bump();
      continue;
    }
    // `if a {} b` and `m! {} b` are two statements with no `;` between them; after other
    // expressions the `;` is required.
    if (is_block_like(e) || is_brace_macro(e)) continue;
    fail(b.span(), "expected `;` or `}`");
  }
}

void ExprParser::let_stmt(Cursor& b) {
  b.bump();  // `let`
  pattern(b, true);
  if (is_op(b, ":")) {
    b.bump();
    type(b, true);
  }
  if (is_op(b, "=")) {
    b.bump();
    expr(b, {});
    // Looked for only after an initializer, so `let x else {}` stops at the `;` check below.
    if (is_kw(b, "else")) {
      b.bump();
      block(b, ExprKind::Block, b.pos);
    }
  }
  if (!is_punct(b, ';')) expected(b, "`;`");
  b.bump();
}

bool ExprParser::item_start(Cursor& b) {
  const TokenTree* t = b.peek();
  const Ident* id = t ? t->ident() : nullptr;
  if (!id) return false;
  std::string_view w = id->text;
  for (std::string_view kw :
       {"fn", "struct", "enum", "trait", "impl", "mod", "use", "type", "extern", "pub"})
    if (w == kw) return true;
  // `union` is also an ordinary name: `union U` starts an item, `union = 1` is an expression.
  if (w == "union") return is_path_start_ident(b, 1);
  if (w == "auto") return is_kw(b, "trait", 1);
  if (w == "macro_rules") return is_op(b, "!", 1) && b.peek(2) && b.peek(2)->ident();
  // `const { .. }` and closures such as `const || 1` or `const move || x` are expressions; what
  // remains is taken as an item.
  if (w == "const")
    return !group_at(b, Delimiter::Brace, 1) && !is_punct(b, '|', 1) && !is_kw(b, "move", 1) &&
           !is_kw(b, "static", 1) && !is_kw(b, "async", 1);
  if (w == "static") return !is_punct(b, '|', 1) && !is_kw(b, "move", 1) && !is_kw(b, "async", 1);
  if (w == "unsafe") return !group_at(b, Delimiter::Brace, 1);
  if (w == "async") return is_kw(b, "fn", 1) || is_kw(b, "unsafe", 1);
  return false;
}

void ExprParser::skip_item(Cursor& b) {
  // `use`, `const`, `static` and `type` items (and `extern crate`) run to
  // their `;` whatever braces they hold (`const X: S = S { .. };`); other
  // items end at their body braces or at a `;`.
  bool semi = false;
  for (;;) {
    if (is_kw(b, "pub")) {
      b.bump();
      if (group_at(b, Delimiter::Parenthesis)) b.bump();
      continue;
    }
    if (is_kw(b, "unsafe") || is_kw(b, "async") || is_kw(b, "default") || is_kw(b, "safe") ||
        is_kw(b, "auto")) {
      b.bump();
      continue;
    }
    if (is_kw(b, "extern")) {
      b.bump();
      const TokenTree* t = b.peek();
      if (t && t->literal()) b.bump();
      if (is_kw(b, "crate")) {
        semi = true;
        break;
      }
      continue;
    }
    if (is_kw(b, "const")) {
      // Before these words `const` is only a qualifier, and the function ends at its body; `const
      // X: T = ..;` ends at its `;`.
      if (is_kw(b, "fn", 1) || is_kw(b, "unsafe", 1) || is_kw(b, "async", 1) ||
          is_kw(b, "extern", 1)) {
        b.bump();
        continue;
      }
      semi = true;
      break;
    }
    if (is_kw(b, "static") || is_kw(b, "use") || is_kw(b, "type")) semi = true;
    break;
  }
  if (is_kw(b, "macro_rules") && is_op(b, "!", 1)) {
    b.bump(3);
    const Group* g = delimited_at(b);
    if (!g) expected(b, "macro body");
    b.bump();
    if (g->delimiter != Delimiter::Brace) {
      if (!is_punct(b, ';')) expected(b, "`;`");
      b.bump();
    }
    return;
  }
  // Braces inside `<...>` (const generic arguments) are not the body.
  int angle = 0;
  while (!b.at_end()) {
    const TokenTree* t = b.peek();
    // The `;` of `[u8; 4]` lies inside a group, which is a single tree, so it cannot end the item.
    if (t->is_punct(';') && (semi || angle <= 0)) {
      b.bump();
      return;
    }
    if (semi) {
      b.bump();
      continue;
    }
    // In `impl A<{ N }> for B {}` the first braces come at depth 1 and are passed over; the second
    // come at depth 0 and end the item.
    if (const Group* g = t->group(); g && g->delimiter == Delimiter::Brace && angle <= 0) {
      b.bump();
      return;
    }
    Op o = op_at(b);
    // Both trees go at once; otherwise the arrow in `fn f<F: Fn() -> u8>() {}` would count as the
    // closing `>`.
    if (o.text == "->" || o.text == "=>") {
      b.bump(2);
      continue;
    }
    if (t->is_punct('<')) ++angle;
    if (t->is_punct('>') && angle > 0) --angle;
    b.bump();
  }
  fail(b.eof_span, semi ? "unexpected end of input, expected `;`"
                        : "unexpected end of input, expected item body");
}

}  // namespace zuk::detail
