// Patterns, consumed to find where they end.
#include "parser_impl.hpp"

namespace zuk::detail {

// With `top_alt` false a following `|` is left unread for the caller, which closure parameters
// depend on. Alternatives are read in a loop, so `A | B | C` costs one nesting level here, not
// three.
void ExprParser::pattern(Cursor& c, bool top_alt) {
  DepthGuard guard(*this, c);
  if (!top_alt) {
    pattern_no_alt(c);
    return;
  }
  if (is_op(c, "|")) c.bump();  // leading vert
  pattern_no_alt(c);
  while (is_op(c, "|")) {
    c.bump();
    pattern_no_alt(c);
  }
}

// Shared by tuple, slice and tuple-struct patterns. An empty group is accepted, since
// `comma_separated` then never calls the item.
void ExprParser::pattern_list(Cursor& inner) {
  comma_separated(inner, [&](Cursor& in) { pattern(in, true); });
}

void ExprParser::struct_pattern(Cursor& inner) {
  comma_separated(inner, [&](Cursor& in) {
    skip_outer_attrs(in);
    if (is_op(in, "..")) {
      // The rest pattern ends the list.
      in.bump(2);
      // Returning with the cursor at the end makes `comma_separated` stop as well, so even a comma
      // after `..` is refused.
      if (!in.at_end()) fail(in.span(), "expected `}`");
      return;
    }
    if (is_kw(in, "box")) in.bump();
    bool binding = false;
    if (is_kw(in, "ref")) {
      in.bump();
      binding = true;
    }
    if (is_kw(in, "mut")) {
      in.bump();
      binding = true;
    }
    const TokenTree* t = in.peek();
    const bool named = t && t->ident() && !is_reserved(t->ident()->text);
    // A literal stands for a tuple index, as in `S { 0: p }`, and cannot follow `ref` or `mut`.
    if (!named && !(t && t->literal() && !binding)) expected(in, "field pattern");
    in.bump();
    // After `ref` or `mut` the field is shorthand, so a `:` is not consumed here and is left to
    // `list_comma`.
    if (!binding && is_op(in, ":")) {
      in.bump();
      pattern(in, true);
    } else if (!named) {
      // Shorthand needs a name to bind: `S { x }` is complete, `S { 0 }` is not.
      expected(in, "`:`");
    }
  });
}

// Decides whether the `..` just read has an end, without moving the cursor. Its cases mirror those
// of `range_end`; keep the two in step, or an open range such as `[a.., b]` could be misread.
bool ExprParser::range_end_starts(Cursor& c) {
  const TokenTree* t = c.peek();
  if (!t) return false;
  if (t->literal() || t->is_ident("true") || t->is_ident("false")) return true;
  if (t->is_punct('-')) return c.peek(1) && c.peek(1)->literal();
  if (const Group* g = t->group()) return g->delimiter == Delimiter::None;
  if (is_kw(c, "const")) return group_at(c, Delimiter::Brace, 1) != nullptr;
  return is_path_start_ident(c) || is_op(c, "::") || t->is_punct('<');
}

void ExprParser::range_end(Cursor& c) {
  const TokenTree* t = c.peek();
  if (!t) expected(c, "range end");
  if (t->literal() || t->is_ident("true") || t->is_ident("false")) {
    c.bump();
  } else if (t->is_punct('-') && c.peek(1) && c.peek(1)->literal()) {
    c.bump(2);
  } else if (t->group() && t->group()->delimiter == Delimiter::None) {
    c.bump();
  } else if (is_kw(c, "const") && group_at(c, Delimiter::Brace, 1)) {
    c.bump(2);
  } else if (t->is_punct('<')) {
    qself(c);
    // Steps over the `::` between the qualified type and its first segment, as in `<T as
    // Tr>::MAX`.
    c.bump(2);
    bool generic = false;
    expr_segments(c, generic);
  } else if (is_path_start_ident(c) || is_op(c, "::")) {
    if (is_op(c, "::")) c.bump(2);
    bool generic = false;
    expr_segments(c, generic);
  } else {
    expected(c, "range end");
  }
}

// Consumes nothing when no range operator follows, so callers can run it after whatever may be a
// lower bound. `0..=9` skips three trees and must find an end; `0..` may stop there.
void ExprParser::range_tail(Cursor& c) {
  Op o = op_at(c);
  if (o.text == "..=" || o.text == "...") {
    c.bump(3);
    range_end(c);
  } else if (o.text == "..") {
    c.bump(2);
    if (range_end_starts(c)) range_end(c);  // else half-open `a..`
  }
}

void ExprParser::pattern_no_alt(Cursor& c) {
  const TokenTree* t = c.peek();
  if (!t) expected(c, "pattern");
  if (t->literal()) {
    c.bump();
    range_tail(c);
    return;
  }
  if (const Group* g = t->group()) {
    c.bump();
    Cursor inner(g->stream, g->span);
    switch (g->delimiter) {
      case Delimiter::Parenthesis:
      case Delimiter::Bracket: pattern_list(inner); return;
      case Delimiter::None:
        // A None group has no visible delimiters, so its content may be a whole pattern or just
        // the lower bound of a range that continues outside, hence `range_tail` on the outer
        // cursor.
        pattern(inner, true);
        note_leftover(inner);
        range_tail(c);
        return;
      case Delimiter::Brace: break;
    }
    fail(t->span(), "expected pattern");
  }
  if (const Punct* p = t->punct()) {
    // Range operators are tested as whole operators before the switch on single characters, where
    // a leading `.` would fall to the default error.
    Op o = op_at(c);
    if (o.text == "..=" || o.text == "...") {
      c.bump(3);
      range_end(c);
      return;
    }
    if (o.text == "..") {
      c.bump(2);
      if (range_end_starts(c)) range_end(c);  // else the rest pattern
      return;
    }
    switch (p->ch) {
      case '-':
        c.bump();
        // A minus sign is valid just before a literal: `-5..=5` reads `-`, then `5`, then the
        // tail.
        if (!c.peek() || !c.peek()->literal()) expected(c, "literal");
        c.bump();
        range_tail(c);
        return;
      case '&':
        c.bump();  // one tree: `&&p` is two references
        if (is_kw(c, "mut")) c.bump();
        pattern(c, false);
        return;
      case '<': {
        qself(c);
        c.bump(2);
        bool generic = false;
        expr_segments(c, generic);
        // Leaves the switch rather than returning, so a qualified path reaches the same suffix
        // checks as a plain one.
        break;
      }
      case ':': {
        if (o.text != "::") fail(t->span(), "expected pattern");
        c.bump(2);
        bool generic = false;
        expr_segments(c, generic);
        break;
      }
      default: fail(t->span(), "expected pattern");
    }
  } else {
    std::string_view w = t->ident()->text;
    if (w == "_" || w == "true" || w == "false") {
      c.bump();
      return;
    }
    if (w == "ref" || w == "mut") {
      c.bump();
      if (w == "ref" && is_kw(c, "mut")) c.bump();
      if (!is_path_start_ident(c)) expected(c, "identifier");
      c.bump();
      if (is_punct(c, '@')) {
        c.bump();
        // No alternatives here: `x @ A | B` groups as `(x @ A) | B`, and the `|` goes back to the
        // enclosing `pattern`.
        pattern(c, false);
      }
      return;
    }
    if (w == "box") {
      c.bump();
      pattern(c, false);
      return;
    }
    if (w == "const" && group_at(c, Delimiter::Brace, 1)) {
      c.bump(2);
      range_tail(c);
      return;
    }
    if (!is_path_start_ident(c)) fail(t->span(), "expected pattern");
    // Checked before the path is read, because a binding is a single identifier followed by `@`.
    if (is_punct(c, '@', 1)) {
      c.bump(2);
      pattern(c, false);
      return;
    }
    bool generic = false;
    expr_segments(c, generic);
  }
  // After a path: a macro, a tuple struct, a struct, or a range bound.
  if (is_op(c, "!") && delimited_at(c, 1)) {
    c.bump(2);
    return;
  }
  if (const Group* g = group_at(c, Delimiter::Parenthesis)) {
    c.bump();
    Cursor inner(g->stream, g->span);
    pattern_list(inner);
    return;
  }
  if (const Group* g = group_at(c, Delimiter::Brace)) {
    c.bump();
    Cursor inner(g->stream, g->span);
    struct_pattern(inner);
    return;
  }
  // A bare name or path ends up here, so `x` is finished as it is and `A::MIN..=A::MAX` goes on to
  // its upper bound.
  range_tail(c);
}

}  // namespace zuk::detail
