// Control-flow expressions (labels, `if` chains and `let` conditions,
// `match`, loops, jumps) and closures.
#include "parser_impl.hpp"

namespace zuk::detail {

// The caller's cursor stands at the label, whose name takes two trees, so the `:` is looked for at
// offset 2 and the three trees are skipped together. `begin` is taken before that skip and handed
// on, which makes the resulting node cover the label too.
const Expr* ExprParser::labeled(Cursor& c) {
  const uint32_t begin = c.pos;
  if (!is_op(c, ":", 2)) fail(c.span(), "expected expression");
  c.bump(3);
  if (is_kw(c, "loop")) return loop_expr(c, begin);
  if (is_kw(c, "while")) return while_expr(c, begin);
  if (is_kw(c, "for")) return for_expr(c, begin);
  if (group_at(c, Delimiter::Brace)) return block(c, ExprKind::Block, begin);
  expected(c, "`loop`, `while`, `for` or block after label");
}

const Expr* ExprParser::if_expr(Cursor& c, uint32_t begin) {
  // Children are flat: condition and block alternate, and a final `else` adds one more block. `if
  // a {} else if b {} else {}` gives five children (a, block, b, block, block), so an odd count
  // means there is a closing `else`.
  std::vector<const Expr*> children;
  // `else if` chains are a loop: one If node over the whole chain.
  for (;;) {
    c.bump();  // `if`
    children.push_back(expr(c, kCondition));
    children.push_back(block(c, ExprKind::Block, c.pos));
    if (!is_kw(c, "else")) break;
    c.bump();
    if (is_kw(c, "if")) continue;
    children.push_back(block(c, ExprKind::Block, c.pos));
    break;
  }
  Expr* e = make(ExprKind::If, c, begin);
  e->children = list(children);
  return e;
}

const Expr* ExprParser::let_expr(Cursor& c, Restrictions res) {
  const uint32_t begin = c.pos;
  c.bump();  // `let`
  pattern(c, true);
  if (!is_op(c, "=")) expected(c, "`=`");
  c.bump();
  // The scrutinee binds tighter than `&&`: `let P = a && b` is `(let P = a) && b`.
  const Expr* scrutinee;
  {
    // This calls `assoc` directly instead of going through `expr`, so the nesting level has to be
    // counted here. The guard ends with the scope, before the node is made.
    DepthGuard guard(*this, c);
    // `no_struct` is passed on so that in `if let P = x {` the brace still opens the body.
    // `allow_let` is dropped, and a following `&& b` stays unread for the caller.
    scrutinee = assoc(c, kCompare, {.no_struct = res.no_struct});
  }
  Expr* e = make(ExprKind::Let, c, begin);
  e->children = list({scrutinee});
  return e;
}

const Expr* ExprParser::match_expr(Cursor& c, uint32_t begin) {
  c.bump();  // `match`
  // The scrutinee is child 0 and the arm bodies follow in order, so `match x {}` has one child.
  // Patterns and guards are parsed to get past them but leave no child.
  std::vector<const Expr*> children{expr(c, {.no_struct = true})};
  const Group* g = group_at(c, Delimiter::Brace);
  if (!g) expected(c, "`{`");
  c.bump();
  Cursor arms(g->stream, g->span);
  skip_inner_attrs(arms);
  while (!arms.at_end()) {
    skip_outer_attrs(arms);
    pattern(arms, true);
    if (is_kw(arms, "if")) {
      arms.bump();
      expr(arms, {.allow_let = true});
    }
    if (!is_op(arms, "=>")) expected(arms, "`=>`");
    arms.bump(2);
    // With `stmt`, a block-like body ends the arm. In `A => {} (b, c) => d` the parentheses then
    // start the next pattern instead of becoming call arguments.
    const Expr* body = expr(arms, {.stmt = true});
    children.push_back(body);
    if (arms.at_end()) break;
    if (is_punct(arms, ',')) {
      arms.bump();
      continue;
    }
    // Reached when neither the end nor a comma follows the body; a block-like body may go straight
    // on to the next arm.
    if (!is_block_like(body)) fail(arms.span(), "expected `,` or `}` after match arm");
  }
  Expr* e = make(ExprKind::Match, c, begin);
  e->children = list(children);
  return e;
}

const Expr* ExprParser::loop_expr(Cursor& c, uint32_t begin) {
  c.bump();  // `loop`
  const Expr* body = block(c, ExprKind::Block, c.pos);
  Expr* e = make(ExprKind::Loop, c, begin);
  e->children = list({body});
  return e;
}

const Expr* ExprParser::while_expr(Cursor& c, uint32_t begin) {
  c.bump();  // `while`
  const Expr* cond = expr(c, kCondition);
  const Expr* body = block(c, ExprKind::Block, c.pos);
  Expr* e = make(ExprKind::While, c, begin);
  e->children = list({cond, body});
  return e;
}

const Expr* ExprParser::for_expr(Cursor& c, uint32_t begin) {
  c.bump();  // `for`
  pattern(c, true);
  if (!is_kw(c, "in")) expected(c, "`in`");
  c.bump();
  // Without `no_struct`, `for x in y {}` would read `y {}` as a struct literal and leave no body.
  const Expr* iter = expr(c, {.no_struct = true});
  const Expr* body = block(c, ExprKind::Block, c.pos);
  Expr* e = make(ExprKind::ForLoop, c, begin);
  e->children = list({iter, body});
  return e;
}

const Expr* ExprParser::closure(Cursor& c, uint32_t begin, Restrictions res) {
  if (is_kw(c, "for")) {
    c.bump();
    generic_params(c);
  }
  // Each qualifier is optional but the order is fixed: `async move |x|` passes, while `move async
  // |x|` stops at the `|` check below.
  for (std::string_view kw : {"const", "static", "async", "move"})
    if (is_kw(c, kw)) c.bump();
  expect_punct(c, '|', "`|`");
  // One tree at a time, so `||` is an empty parameter list.
  while (!is_punct(c, '|')) {
    skip_outer_attrs(c);
    // Top-level alternatives are off because the next `|` closes the parameter list; in `|a| b` it
    // must not be taken as `a | b`.
    pattern(c, false);
    if (is_op(c, ":")) {
      c.bump();
      type(c, true);
    }
    if (is_punct(c, ',')) {
      c.bump();
    } else if (!is_punct(c, '|')) {
      expected(c, "`,` or `|`");
    }
  }
  c.bump();
  const Expr* body;
  if (is_op(c, "->")) {
    c.bump(2);
    type(c, true);
    // After a return type the body has to be a braced block; without one, a plain expression will
    // do.
    if (!group_at(c, Delimiter::Brace)) expected(c, "`{`");
    body = block(c, ExprKind::Block, c.pos);
  } else {
    body = expr(c, {.no_struct = res.no_struct});
  }
  Expr* e = make(ExprKind::Closure, c, begin);
  e->children = list({body});
  return e;
}

const Expr* ExprParser::jump(Cursor& c, ExprKind kind, Restrictions res) {
  const uint32_t begin = c.pos;
  c.bump();
  if ((kind == ExprKind::Break || kind == ExprKind::Continue) && is_lifetime(c)) c.bump(2);
  // As in rustc: only `break` leaves a `{` in a condition to the loop body;
  // the value itself is parsed without restrictions.
  const Restrictions starts = kind == ExprKind::Break ? res : Restrictions{};
  Expr* e;
  // `become` goes to `expr` unconditionally, so a missing operand is an error there. `continue`
  // takes no value, and the remaining kinds take one when the next token can begin an expression.
  if (kind == ExprKind::Become || (kind != ExprKind::Continue && can_begin_expr(c, starts))) {
    const Expr* value = expr(c, {});
    e = make(kind, c, begin);
    e->children = list({value});
  } else {
    e = make(kind, c, begin);
  }
  return e;
}

// Pure lookahead: `k` is a local offset and the cursor does not move. For `async move |x|` from 0
// it tests `|` at offset 2; `async move {` gives false.
bool ExprParser::is_closure_start(Cursor& c, uint32_t k) {
  // [static] [async] [move] |
  if (is_kw(c, "static", k)) ++k;
  if (is_kw(c, "async", k)) ++k;
  if (is_kw(c, "move", k)) ++k;
  return is_punct(c, '|', k);
}

}  // namespace zuk::detail
