// Paths, generic arguments and types. Types are consumed, not built: only
// where they end matters.
#include <string>

#include "parser_impl.hpp"

namespace zuk::detail {

// Expression-style segments: `a::b::<T>::c`; generic arguments only after
// `::`. Starts at the first segment's identifier.
void ExprParser::expr_segments(Cursor& c, bool& generic) {
  for (;;) {
    if (!is_path_start_ident(c)) expected(c, "identifier");
    c.bump();
    if (!is_op(c, "::")) return;
    // `::` is two trees, so the `<` sits at offset 2 and three trees are dropped; generic_args
    // expects to start after the `<`.
    if (is_punct(c, '<', 2)) {
      c.bump(3);
      generic_args(c);
      generic = true;
      // A `::` with no name after it is left unread for the caller, unlike the plain `a::` below,
      // which must be followed by a name.
      if (!is_op(c, "::") || !is_path_start_ident(c, 2)) return;
      c.bump(2);
      continue;
    }
    c.bump(2);
  }
}

// Type-style segments: `a::b<T>::c`, `Fn(A) -> B`, with `::<` also allowed.
void ExprParser::type_segments(Cursor& c) {
  for (;;) {
    if (!is_path_start_ident(c)) expected(c, "identifier");
    const TokenTree* seg = c.peek();
    c.bump();
    Op o = op_at(c);
    if (o.text == "::" && is_punct(c, '<', 2)) {
      c.bump(3);
      generic_args(c);
    } else if (o.text == "<" || o.text == "<<") {
      // After `as`, rustc also reads `<` as generics; say so when it fails.
      Span lt = c.span();
      // Only one `<` is taken even for `<<`: in `Vec<<T as Tr>::X>` the second one opens the
      // qualified type that is the first argument.
      c.bump();
      if (!in_cast_) {
        generic_args(c);
      } else {
        try {
          generic_args(c);
        } catch (const ParseFailure& f) {
          // Hitting the depth limit says nothing about `<` being a comparison, so that error keeps
          // its own message.
          if (f.error.kind == ErrorKind::NestedTooDeeply) throw;
          fail(lt, "`<` is interpreted as a start of generic arguments for `" + seg->ident()->text +
                       "`, not a " + (o.text == "<" ? "comparison" : "shift"));
        }
      }
    } else if (const Group* g = group_at(c, Delimiter::Parenthesis)) {
      c.bump();
      Cursor inner(g->stream, g->span);
      comma_separated(inner, [&](Cursor& in) { type(in, true); });
      if (is_op(c, "->")) {
        c.bump(2);
        // No `+` here: in `Fn() -> A + B` the `+ B` is left for the bound list around the `Fn`.
        type(c, false);
      }
    }
    if (!is_op(c, "::") || !is_path_start_ident(c, 2)) return;
    c.bump(2);
  }
}

void ExprParser::type_path(Cursor& c) {
  if (is_punct(c, '<')) {
    qself(c);
    // qself has already checked that `::` is next, so two trees can be dropped unseen.
    c.bump(2);
  } else if (is_op(c, "::")) {
    c.bump(2);
  }
  type_segments(c);
}

// `<T>` or `<T as Trait>`, stopping at the `::` that must follow.
void ExprParser::qself(Cursor& c) {
  c.bump();  // `<`
  type(c, true);
  if (is_kw(c, "as")) {
    c.bump();
    type_path(c);
  }
  expect_punct(c, '>', "`>`");
  if (!is_op(c, "::")) expected(c, "`::`");
}

// Called with the opening `<` already consumed; consumes the closing `>`. An empty list and a
// trailing comma both pass, because the `>` is tested before each argument.
void ExprParser::generic_args(Cursor& c) {
  for (;;) {
    // One tree: `>>`, `>=` and `>>=` close a list with their first `>`.
    if (is_punct(c, '>')) {
      c.bump();
      return;
    }
    generic_arg(c);
    if (is_punct(c, ',')) {
      c.bump();
      continue;
    }
    if (!is_punct(c, '>')) expected(c, "`,` or `>`");
  }
}

void ExprParser::generic_arg(Cursor& c) {
  // Arguments nest through type and back into generic_args, so each level is counted against the
  // depth limit.
  DepthGuard guard(*this, c);
  if (is_lifetime(c)) {
    c.bump(2);
    return;
  }
  // Takes a constant that cannot be read as a type: a literal, `-` and a literal, or a brace
  // group. It consumes nothing when it returns false. A constant named by a path, such as `N`,
  // goes through type instead.
  auto const_arg = [&]() {
    const TokenTree* t = c.peek();
    if (t && t->literal()) {
      c.bump();
      return true;
    }
    if (is_punct(c, '-') && c.peek(1) && c.peek(1)->literal()) {
      c.bump(2);
      return true;
    }
    if (group_at(c, Delimiter::Brace)) {
      c.bump();
      return true;
    }
    return false;
  };
  if (const_arg()) return;
  // `Item = T`, `Item: Bound`, `Item<'a> = T`, or just a type.
  type(c, true);
  // The name before `=` or `:` was already consumed as a type, which is how `Item<'a> = T` gets
  // its own arguments read.
  if (is_op(c, "=")) {
    c.bump();
    if (!const_arg()) type(c, true);
  } else if (is_op(c, ":")) {
    c.bump();
    bounds(c, true);
  }
}

// Unlike generic_args, this consumes the opening `<` itself. It reads declarations, such as `<'a:
// 'b, T: Tr = U, const N: usize = 3>`, and also serves the binder after `for`.
void ExprParser::generic_params(Cursor& c) {
  expect_punct(c, '<', "`<`");
  for (;;) {
    if (is_punct(c, '>')) {
      c.bump();
      return;
    }
    skip_outer_attrs(c);
    if (is_lifetime(c)) {
      c.bump(2);
      if (is_op(c, ":")) {
        c.bump();
        while (is_lifetime(c)) {
          c.bump(2);
          if (!is_punct(c, '+')) break;
          c.bump();
        }
      }
    } else if (is_kw(c, "const")) {
      c.bump();
      if (!is_path_start_ident(c)) expected(c, "identifier");
      c.bump();
      if (!is_op(c, ":")) expected(c, "`:`");
      c.bump();
      type(c, true);
      if (is_op(c, "=")) {
        c.bump();
        // A const default has the same forms as an argument: `3`, `-1`, `{ N + 1 }` or a path.
        generic_arg(c);
      }
    } else if (is_path_start_ident(c)) {
      c.bump();
      if (is_op(c, ":")) {
        c.bump();
        // `T:` with no bounds is accepted, so bounds is called only when something other than `,`,
        // `>` or `=` follows.
        if (!is_punct(c, ',') && !is_punct(c, '>') && !is_op(c, "=")) bounds(c, true);
      }
      if (is_op(c, "=")) {
        c.bump();
        type(c, true);
      }
    } else {
      expected(c, "generic parameter");
    }
    if (is_punct(c, ',')) {
      c.bump();
      continue;
    }
    if (!is_punct(c, '>')) expected(c, "`,` or `>`");
  }
}

// A `+` after the type belongs to the expression: `x as u8 + 1` ends the type at `u8`. The flag
// makes type_segments explain a failed `<` as a misread comparison or shift.
void ExprParser::cast_type(Cursor& c) {
  FlagScope in_cast(in_cast_, true);
  type(c, false);
}

void ExprParser::type(Cursor& c, bool allow_plus) {
  DepthGuard guard(*this, c);
  type_inner(c, allow_plus);
}

void ExprParser::type_inner(Cursor& c, bool allow_plus) {
  const TokenTree* t = c.peek();
  if (!t) expected(c, "type");
  if (const Group* g = t->group()) {
    c.bump();
    Cursor inner(g->stream, g->span);
    switch (g->delimiter) {
      case Delimiter::Parenthesis: {
        if (inner.at_end()) return;  // ()
        // A parenthesised bound may go on with `+ Bound` where allowed.
        type(inner, true);
        // One type and no comma is just a parenthesised type; with anything left over, it is read
        // on as a tuple.
        if (inner.at_end()) {
          if (allow_plus && is_op(c, "+")) {
            c.bump();
            bounds(c, true);
          }
          return;
        }
        list_comma(inner);
        comma_separated(inner, [&](Cursor& in) { type(in, true); });
        return;
      }
      case Delimiter::Bracket:
        type(inner, true);
        if (is_punct(inner, ';')) {
          inner.bump();
          // The length in `[T; N]` is a full expression, so this leads back into the expression
          // parser.
          expr(inner, {});
        }
        if (!inner.at_end()) fail(inner.span(), "expected `]`");
        return;
      // A group without visible delimiters stands for its contents, so the caller's rule on `+`
      // carries over.
      case Delimiter::None:
        type(inner, allow_plus);
        note_leftover(inner);
        return;
      case Delimiter::Brace: break;
    }
    fail(t->span(), "expected type");
  }
  if (const Punct* p = t->punct()) {
    switch (p->ch) {
      case '!': c.bump(); return;
      case '&':
        c.bump();  // one tree: `&&T` is two references
        if (is_lifetime(c)) c.bump(2);
        if (is_kw(c, "mut")) c.bump();
        // `&` binds tighter than `+`, so in `&A + B` only `A` belongs to the reference.
        type(c, false);
        return;
      case '*':
        c.bump();
        if (!is_kw(c, "const") && !is_kw(c, "mut")) expected(c, "`const` or `mut`");
        c.bump();
        type(c, false);
        return;
      case '<':
        qself(c);
        c.bump(2);
        type_segments(c);
        return;
      case ':':
        if (!is_op(c, "::")) break;
        type_path(c);
        return;
      case '?':
      case '\'':
        // A bare bound (`?Sized`, `'a + Tr`) stands for a trait object.
        bounds(c, allow_plus);
        return;
      default: break;
    }
    fail(t->span(), "expected type");
  }
  if (t->literal()) fail(t->span(), "expected type");
  // Groups, punctuation and literals have all returned or failed by now, so the tree is an
  // identifier.
  std::string_view w = t->ident()->text;
  if (w == "_") {
    c.bump();
    return;
  }
  if (w == "fn" || w == "unsafe" || w == "extern") {
    fn_ptr_type(c);
    return;
  }
  if (w == "for") {
    c.bump();
    generic_params(c);
    // `for<'a>` may introduce a function pointer, `for<'a> fn(&'a u8)`, or a bare trait bound,
    // `for<'a> Tr<'a> + Send`.
    if (is_kw(c, "fn") || is_kw(c, "unsafe") || is_kw(c, "extern")) {
      fn_ptr_type(c);
      return;
    }
    type_path(c);
    if (allow_plus && is_op(c, "+")) {
      c.bump();
      bounds(c, true);
    }
    return;
  }
  if (w == "impl" || w == "dyn") {
    c.bump();
    bounds(c, allow_plus);
    return;
  }
  if (!is_path_start_ident(c)) fail(t->span(), "expected type");
  type_path(c);
  // A macro call in type position, `m![..]`: the `!` and the group are two trees, and the group's
  // contents are not examined.
  if (is_op(c, "!") && delimited_at(c, 1)) {
    c.bump(2);
    return;
  }
  if (allow_plus && is_op(c, "+")) {
    c.bump();
    bounds(c, true);
  }
}

void ExprParser::fn_ptr_type(Cursor& c) {
  if (is_kw(c, "unsafe")) c.bump();
  if (is_kw(c, "extern")) {
    c.bump();
    const TokenTree* t = c.peek();
    if (t && t->literal()) c.bump();
  }
  if (!is_kw(c, "fn")) expected(c, "`fn`");
  c.bump();
  const Group* g = group_at(c, Delimiter::Parenthesis);
  if (!g) expected(c, "`(`");
  c.bump();
  Cursor inner(g->stream, g->span);
  comma_separated(inner, [&](Cursor& in) {
    skip_outer_attrs(in);
    if (is_op(in, "...")) {
      in.bump(3);
      return;
    }
    const TokenTree* t = in.peek();
    // Drops the name in `fn(x: u8)`; without a `:` right after it, the identifier is the start of
    // the type.
    if (t && t->ident() && is_op(in, ":", 1)) in.bump(2);  // parameter name
    type(in, true);
  });
  if (is_op(c, "->")) {
    c.bump(2);
    type(c, false);
  }
}

// Reads one or more bounds joined by `+`. Without allow_plus it stops after the first and leaves
// the `+` to the caller.
void ExprParser::bounds(Cursor& c, bool allow_plus) {
  for (;;) {
    bound(c);
    if (!allow_plus || !is_op(c, "+")) return;
    c.bump();
    // A trailing `+` is allowed.
    const TokenTree* t = c.peek();
    if (!t) return;
    // After a `+`, goes on only if the next tree can begin a bound; for `T: A + = B` the list ends
    // and the `=` is left to generic_params.
    if (!is_lifetime(c) && !t->is_punct('?') && !t->is_punct('~') && !t->is_punct('<') &&
        !is_op(c, "::") && !group_at(c, Delimiter::Parenthesis) && !is_path_start_ident(c) &&
        !is_kw(c, "for") && !is_kw(c, "use") && !is_kw(c, "const") && !is_kw(c, "async"))
      return;
  }
}

void ExprParser::bound(Cursor& c) {
  DepthGuard guard(*this, c);
  if (is_lifetime(c)) {
    c.bump(2);
    return;
  }
  if (const Group* g = group_at(c, Delimiter::Parenthesis)) {
    c.bump();
    Cursor inner(g->stream, g->span);
    // Parentheses hold exactly one bound, with its own modifiers: `(?Sized)` passes, `(A + B)`
    // fails at the `+`.
    bound(inner);
    if (!inner.at_end()) fail(inner.span(), "expected `)`");
    return;
  }
  if (is_kw(c, "use") && is_punct(c, '<', 1)) {  // precise capturing
    c.bump(2);
    generic_args(c);
    return;
  }
  if (is_punct(c, '?')) c.bump();
  if (is_punct(c, '~')) c.bump();
  if (is_kw(c, "const")) c.bump();
  if (is_kw(c, "async")) c.bump();
  if (is_kw(c, "for")) {
    c.bump();
    generic_params(c);
  }
  // Checked here so that the error names a trait bound; type_path would only ask for an
  // identifier.
  if (!is_path_start_ident(c) && !is_op(c, "::") && !is_punct(c, '<')) expected(c, "trait bound");
  type_path(c);
}

}  // namespace zuk::detail
