// Internals of the expression parser, shared by parser*.cpp.
//
// The parser reads token trees, not characters: a multi-character operator
// is a run of Joint-glued Punct trees, so splitting `>>` into two `>` (to
// close generic lists) or `&&` into two `&` (a double reference) is just
// consuming one tree at a time. Types, patterns, statements and items are
// only consumed to find where they end; expressions become Expr nodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cursor.hpp"
#include "keywords.hpp"
#include "operators.hpp"
#include "zuk/parser.hpp"

namespace zuk::detail {

// Restrictions on the expression being parsed; none by default.
struct Restrictions {
  bool no_struct = false;   // `path {` is not a struct literal (conditions, scrutinees)
  bool stmt = false;        // statement position: a leading block-like expression ends it
  bool allow_let = false;   // `let` expressions allowed (conditions)
  bool macro_stmt = false;  // with `stmt`, at a block statement: `m! { }` ends it too

  // An operand's: statement position ends at the operator.
  constexpr Restrictions operand() const { return {no_struct, false, allow_let, false}; }
};

// An `if` or `while` condition: `let` allowed, and a `{` opens the body.
inline constexpr Restrictions kCondition{.no_struct = true, .allow_let = true};

// First token of s[from..], looking into None-delimited groups.
std::optional<Span> first_token(const TokenStream& s, uint32_t from);

class ExprParser {
 public:
  ExprParser(const TokenStream& input, ExprArena& arena)
      : top(input, Span::call_site()), arena_(arena) {}

  // Top-level entry: not counted as a nesting level.
  const Expr* parse_top();
  std::optional<Span> unread() const { return unread_; }

  Cursor top;

 private:
  friend class DepthGuard;
  ExprArena& arena_;
  uint32_t depth_ = 0;
  std::optional<Span> unread_;  // first leftover in a None group
  bool in_cast_ = false;        // parsing the type of `as`

  // The error paths: cold and out of line, so that the parsing code around
  // them builds no messages of its own.
  [[noreturn, gnu::cold]] void fail(Span s, std::string_view msg);
  // "expected X" at the token found, or "unexpected end of input, expected X"
  // where the stream ends.
  [[noreturn, gnu::cold]] void expected(Cursor& c, std::string_view what);
  [[noreturn, gnu::cold]] void too_deep(Cursor& c);
  void note_leftover(Cursor& inner);

  Expr* make(ExprKind kind, Cursor& c, uint32_t begin) {
    return arena_.make(kind, c.s, begin, c.last);
  }
  ExprList list(std::initializer_list<const Expr*> children) { return arena_.list(children); }
  ExprList list(const std::vector<const Expr*>& children) { return arena_.list(children); }

  // Token tests.
  bool is_punct(Cursor& c, char ch, uint32_t k = 0);
  bool is_op(Cursor& c, std::string_view op, uint32_t k = 0) { return op_at(c, k).text == op; }
  bool is_kw(Cursor& c, std::string_view kw, uint32_t k = 0);
  bool is_lifetime(Cursor& c, uint32_t k = 0);
  const Group* group_at(Cursor& c, Delimiter d, uint32_t k = 0);
  const Group* delimited_at(Cursor& c, uint32_t k = 0);  // (), [] or {}
  bool is_path_start_ident(Cursor& c, uint32_t k = 0);
  bool can_begin_expr(Cursor& c, Restrictions res);
  void expect_punct(Cursor& c, char ch, std::string_view what);
  void skip_outer_attrs(Cursor& c);
  void skip_inner_attrs(Cursor& c);
  // The `,` between two elements of a list inside a group.
  void list_comma(Cursor& inner);
  // A comma-separated list that fills the rest of a group's inside: calls
  // item(inner) at each element; a trailing comma is allowed.
  template <class Item>
  void comma_separated(Cursor& inner, Item item) {
    while (!inner.at_end()) {
      item(inner);
      if (inner.at_end()) return;
      list_comma(inner);
    }
  }

  // Expressions (parser.cpp).
  const Expr* expr(Cursor& c, Restrictions res);  // one nesting level deeper
  const Expr* assoc(Cursor& c, int min_prec, Restrictions res);
  const Expr* assoc_rest(Cursor& c, int min_prec, const Expr* lhs, Restrictions res);
  const Expr* prefix_range(Cursor& c, Restrictions res);
  const Expr* prefix(Cursor& c, Restrictions res);
  const Expr* postfix(Cursor& c, const Expr* e, Restrictions res);
  const Expr* dot_suffix(Cursor& c, const Expr* receiver);
  const Expr* bottom(Cursor& c, Restrictions res);
  const Expr* ident_expr(Cursor& c, Restrictions res);
  const Expr* path_expr(Cursor& c, uint32_t begin, Restrictions res, bool qualified);
  const Expr* path_tail(Cursor& c, uint32_t begin, Restrictions res, bool generic);
  const Expr* none_group(Cursor& c, Restrictions res);
  const Expr* paren(Cursor& c);
  const Expr* array(Cursor& c);
  const Expr* struct_lit(Cursor& c, uint32_t begin);
  void comma_list(Cursor& inner, std::vector<const Expr*>& out);

  // Control flow and closures (parser_control.cpp).
  const Expr* labeled(Cursor& c);
  const Expr* if_expr(Cursor& c, uint32_t begin);
  const Expr* let_expr(Cursor& c, Restrictions res);
  const Expr* match_expr(Cursor& c, uint32_t begin);
  const Expr* loop_expr(Cursor& c, uint32_t begin);
  const Expr* while_expr(Cursor& c, uint32_t begin);
  const Expr* for_expr(Cursor& c, uint32_t begin);
  const Expr* closure(Cursor& c, uint32_t begin, Restrictions res);
  const Expr* jump(Cursor& c, ExprKind kind, Restrictions res);
  bool is_closure_start(Cursor& c, uint32_t k = 0);

  // Block-like expressions end a statement or match arm without `;`/`,`.
  static bool is_block_like(const Expr* e);
  static bool is_brace_macro(const Expr* e);
  // At statement start, a finished block-like expression takes no
  // operators, calls or indexing.
  static bool is_complete(const Expr* e, Restrictions res);

  // Blocks and statements (parser_stmts.cpp).
  const Expr* block(Cursor& c, ExprKind kind, uint32_t begin);
  void block_body(Cursor& b);
  void let_stmt(Cursor& b);
  bool item_start(Cursor& b);
  void skip_item(Cursor& b);

  // Paths and types (parser_types.cpp).
  void type(Cursor& c, bool allow_plus);
  void type_inner(Cursor& c, bool allow_plus);
  void type_path(Cursor& c);
  void type_segments(Cursor& c);
  void expr_segments(Cursor& c, bool& generic);
  void qself(Cursor& c);
  void generic_args(Cursor& c);  // after the opening `<`
  void generic_arg(Cursor& c);
  void generic_params(Cursor& c);  // from the opening `<`
  void fn_ptr_type(Cursor& c);
  void bounds(Cursor& c, bool allow_plus);
  void bound(Cursor& c);
  void cast_type(Cursor& c);

  // Patterns (parser_patterns.cpp).
  void pattern(Cursor& c, bool top_alt);
  void pattern_no_alt(Cursor& c);
  void pattern_list(Cursor& inner);
  void struct_pattern(Cursor& inner);
  void range_tail(Cursor& c);
  bool range_end_starts(Cursor& c);
  void range_end(Cursor& c);
};

// Counts one nesting level for as long as it lives; entering level
// kMaxSyntaxDepth + 1 fails instead.
class DepthGuard {
 public:
  DepthGuard(ExprParser& p, Cursor& c) : p_(p) {
    if (p_.depth_ >= kMaxSyntaxDepth) p_.too_deep(c);
    ++p_.depth_;
  }
  ~DepthGuard() { --p_.depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  ExprParser& p_;
};

// Sets a flag for as long as it lives and then restores the value it had,
// also when a parse failure unwinds through it.
class FlagScope {
 public:
  FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~FlagScope() { flag_ = saved_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace zuk::detail
