// Expressions: precedence climbing over token trees, prefix and postfix
// operators, atoms, and the parser's public interface.
//
// Left-associative operator chains and postfix chains are loops, so their
// length costs no stack; everything that nests (operands of prefix
// operators, right-hand sides, sub-expressions in groups, types, patterns)
// passes a DepthGuard.
//
// Longer than the house's 700 lines: precedence climbing and the atoms it
// ends in call each other, so they stay together; control flow, statements,
// types, patterns and the operator tables have their own files.
#include "zuk/parser.hpp"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "parser_impl.hpp"

namespace zuk {

namespace {

// Chunks start on a cache line, so that a key's node and its value's, made
// one after the other, share one.
constexpr std::align_val_t kExprChunkAlign{64};

}  // namespace

// Turns a token stream into a tree of Expr nodes that live in an ExprArena. Parser passes its
// calls to an ExprParser: parse_top or expr enters assoc, which climbs operator precedence and
// calls prefix for an operand, and prefix reaches bottom and postfix for atoms and suffixes. Each
// node records the half-open range of trees it covers, so `begin` has to be taken before the first
// bump and make called after the last. Errors leave as a thrown ParseFailure. The arena frees its
// chunks here as raw memory, with the alignment they were allocated with, and the nodes in them go
// too.
ExprArena::~ExprArena() {
  for (void* c : chunks_) ::operator delete(c, kExprChunkAlign);
}

// Only the chunk pointers change hands, so Expr pointers into the chunks stay valid. The source's
// `next_` and `end_` must be cleared, or it would go on handing out memory from a chunk it no
// longer owns.
ExprArena::ExprArena(ExprArena&& o)
    : chunks_(std::move(o.chunks_)),
      next_(std::exchange(o.next_, nullptr)),
      end_(std::exchange(o.end_, nullptr)),
      chunk_size_(std::exchange(o.chunk_size_, 0)),
      streams_(std::move(o.streams_)) {
  o.chunks_.clear();
}

// Frees the chunks this arena held, so nodes made in it earlier dangle afterwards. The self-test
// matters because those chunks would otherwise be freed before being moved.
ExprArena& ExprArena::operator=(ExprArena&& o) {
  if (this != &o) {
    for (void* c : chunks_) ::operator delete(c, kExprChunkAlign);
    chunks_ = std::move(o.chunks_);
    o.chunks_.clear();
    next_ = std::exchange(o.next_, nullptr);
    end_ = std::exchange(o.end_, nullptr);
    chunk_size_ = std::exchange(o.chunk_size_, 0);
    streams_ = std::move(o.streams_);
  }
  return *this;
}

// `bytes` is the least the new chunk must hold. Sizes run 1024, 2048 and so on, with doubling
// capped at 1 MiB; a request above the planned size gets a chunk of exactly its own size. What was
// left of the old chunk is abandoned.
void ExprArena::new_chunk(size_t bytes) {
  // Chunks grow with the parse, so a small body costs one small chunk and a
  // large one few allocations.
  chunk_size_ =
      std::max<size_t>(bytes, chunk_size_ ? std::min<size_t>(chunk_size_ * 2, 1 << 20) : 1024);
  // Room in the vector comes first: were push_back to throw after the allocation, nobody would own
  // the new chunk.
  chunks_.reserve(chunks_.size() + 1);
  next_ = static_cast<char*>(::operator new(chunk_size_, kExprChunkAlign));
  chunks_.push_back(next_);
  end_ = next_ + chunk_size_;
}

// Stores the count in the first word and the child pointers right behind it, which relies on a
// pointer being no larger than size_t. The pointers are copied, so callers may pass a local
// vector. An empty list takes no arena memory.
ExprList ExprArena::list(std::span<const Expr* const> children) {
  if (children.empty()) return {};
  auto* block = static_cast<size_t*>(allocate((children.size() + 1) * sizeof(size_t)));
  *block = children.size();
  std::copy(children.begin(), children.end(), reinterpret_cast<const Expr**>(block + 1));
  return ExprList(block);
}

TokenStream Expr::tokens() const {
  TokenStream out;
  out.reserve(end - begin);
  for (uint32_t i = begin; i < end; ++i) out.push((*stream)[i]);
  return out;
}

namespace detail {

// Finds the first real token at or after `from`, looking through groups without delimiters. The
// first test answers the common case without a vector. Otherwise `outer` remembers where to go on
// after each group, so deep nesting uses heap and not stack. Nothing but empty invisible groups
// gives nullopt.
std::optional<Span> first_token(const TokenStream& stream, uint32_t from) {
  if (from < stream.size()) {
    const Group* g = stream[from].group();
    if (!g || g->delimiter != Delimiter::None) return stream[from].span();
  }
  std::vector<std::pair<const TokenStream*, uint32_t>> outer;
  const TokenStream* s = &stream;
  uint32_t i = from;
  for (;;) {
    if (i >= s->size()) {
      if (outer.empty()) return std::nullopt;
      std::tie(s, i) = outer.back();
      outer.pop_back();
      continue;
    }
    const TokenTree& t = (*s)[i];
    const Group* g = t.group();
    if (g && g->delimiter == Delimiter::None) {
      outer.emplace_back(s, i + 1);
      s = &g->stream;
      i = 0;
      continue;
    }
    return t.span();
  }
}

// ---- errors and token tests ----

void ExprParser::fail(Span s, std::string_view msg) {
  throw ParseFailure{ParseError::at(s, std::string(msg))};
}

void ExprParser::expected(Cursor& c, std::string_view what) {
  if (const TokenTree* t = c.peek()) fail(t->span(), "expected " + std::string(what));
  fail(c.eof_span, "unexpected end of input, expected " + std::string(what));
}

void ExprParser::too_deep(Cursor& c) {
  throw ParseFailure{nested_too_deeply(c.span(), "expression", kMaxSyntaxDepth)};
}

// Keeps only the first leftover and lets parsing go on; the caller hears of it through
// Parser::first_unread. first_token may find nothing real, and then `unread_` stays empty.
void ExprParser::note_leftover(Cursor& inner) {
  if (unread_ || inner.at_end()) return;
  unread_ = first_token(*inner.s, inner.pos);
}

bool ExprParser::is_punct(Cursor& c, char ch, uint32_t k) {
  const TokenTree* t = c.peek(k);
  return t && t->is_punct(ch);
}

bool ExprParser::is_kw(Cursor& c, std::string_view kw, uint32_t k) {
  const TokenTree* t = c.peek(k);
  return t && t->is_ident(kw);
}

// A lifetime is two trees, a Joint quote mark and then an identifier, so offsets behind it shift
// by two.
bool ExprParser::is_lifetime(Cursor& c, uint32_t k) {
  const TokenTree* t = c.peek(k);
  const Punct* p = t ? t->punct() : nullptr;
  if (!p || p->ch != '\'' || p->spacing != Spacing::Joint) return false;
  const TokenTree* n = c.peek(k + 1);
  return n && n->ident();
}

const Group* ExprParser::group_at(Cursor& c, Delimiter d, uint32_t k) {
  const TokenTree* t = c.peek(k);
  const Group* g = t ? t->group() : nullptr;
  return g && g->delimiter == d ? g : nullptr;
}

const Group* ExprParser::delimited_at(Cursor& c, uint32_t k) {
  const TokenTree* t = c.peek(k);
  const Group* g = t ? t->group() : nullptr;
  return g && g->delimiter != Delimiter::None ? g : nullptr;
}

bool ExprParser::is_path_start_ident(Cursor& c, uint32_t k) {
  const TokenTree* t = c.peek(k);
  const Ident* id = t ? t->ident() : nullptr;
  return id && is_path_start(id->text);
}

// Lets a range tell whether it has an end. With `no_struct` a brace belongs to the enclosing
// construct: in `for i in 0.. {` it opens the loop body.
bool ExprParser::can_begin_expr(Cursor& c, Restrictions res) {
  const TokenTree* t = c.peek();
  if (!t) return false;
  if (t->literal()) return true;
  if (const Group* g = t->group()) return !(g->delimiter == Delimiter::Brace && res.no_struct);
  if (const Ident* id = t->ident()) return word_begins_expr(id->text);
  if (is_lifetime(c)) return true;
  return op_begins_expr(op_at(c).text);
}

void ExprParser::expect_punct(Cursor& c, char ch, std::string_view what) {
  if (!is_punct(c, ch)) expected(c, what);
  c.bump();
}

void ExprParser::skip_outer_attrs(Cursor& c) {
  while (is_punct(c, '#')) {
    if (!group_at(c, Delimiter::Bracket, 1)) {
      c.bump();
      expected(c, "`[`");
    }
    c.bump(2);
  }
}

void ExprParser::list_comma(Cursor& inner) {
  if (!is_punct(inner, ',')) fail(inner.span(), "expected `,`");
  inner.bump();
}

void ExprParser::skip_inner_attrs(Cursor& c) {
  while (is_punct(c, '#') && is_punct(c, '!', 1) && group_at(c, Delimiter::Bracket, 2)) c.bump(3);
}

bool ExprParser::is_block_like(const Expr* e) {
  switch (e->kind) {
    case ExprKind::Block:
    case ExprKind::Unsafe:
    case ExprKind::Const:
    case ExprKind::TryBlock:
    case ExprKind::If:
    case ExprKind::Match:
    case ExprKind::Loop:
    case ExprKind::While:
    case ExprKind::ForLoop: return true;
    default: return false;
  }
}

bool ExprParser::is_brace_macro(const Expr* e) {
  if (e->kind != ExprKind::Macro) return false;
  // path_tail ends a macro node right after its group, so the last tree of the range is that
  // group.
  const Group* g = (*e->stream)[e->end - 1].group();
  return g && g->delimiter == Delimiter::Brace;
}

bool ExprParser::is_complete(const Expr* e, Restrictions res) {
  return res.stmt && (is_block_like(e) || (res.macro_stmt && is_brace_macro(e)));
}

// ---- operators ----

const Expr* ExprParser::parse_top() {
  // A literal followed by `=>`, `,` or nothing, the common key and value of a
  // large table, is the literal alone, as the operator loop would find.
  Cursor& c = top;
  // The cursor is read directly here, so each index is compared with `c.end` first. In `1 == 2`
  // the tree after `=` is not `>`, so the shortcut is refused and assoc takes over.
  if (c.pos < c.end && (*c.s)[c.pos].literal()) {
    const uint32_t next = c.pos + 1;
    const Punct* p = next < c.end ? (*c.s)[next].punct() : nullptr;
    const bool ends = next == c.end || (p && p->ch == ',') ||
                      (p && p->ch == '=' && p->spacing == Spacing::Joint && next + 1 < c.end &&
                       (*c.s)[next + 1].is_punct('>'));
    if (ends) {
      const uint32_t begin = c.pos;
      c.bump();
      return make(ExprKind::Lit, c, begin);
    }
  }
  return assoc(top, 0, {});
}

const Expr* ExprParser::expr(Cursor& c, Restrictions res) {
  // A nested expression takes one level of depth here; minimum precedence 0 then lets in all
  // operators, as the weakest has 1.
  DepthGuard guard(*this, c);
  return assoc(c, 0, res);
}

const Expr* ExprParser::assoc(Cursor& c, int min_prec, Restrictions res) {
  c.skip_empty();
  Op o = op_at(c);
  // A leading range takes no operators on its left and ends the chain.
  if (o.text == ".." || o.text == "..=") return prefix_range(c, res);
  const Expr* lhs = prefix(c, res);
  return assoc_rest(c, min_prec, lhs, res);
}

const Expr* ExprParser::prefix_range(Cursor& c, Restrictions res) {
  uint32_t begin = c.pos;
  Span op_span = c.span();
  Op o = op_at(c);
  c.bump(o.len);
  Expr* e = nullptr;
  if (can_begin_expr(c, res)) {
    const Expr* rhs;
    {
      DepthGuard guard(*this, c);
      // Asking for more than range precedence makes `..a || b` one range but leaves a second `..`
      // or an `=` unread.
      rhs = assoc(c, kRange + 1, res.operand());
    }
    e = make(ExprKind::Range, c, begin);
    e->children = list({rhs});
  } else {
    if (o.text == "..=") fail(op_span, "inclusive range with no end");
    e = make(ExprKind::Range, c, begin);
  }
  return e;
}

// Folds operators into `lhs` from left to right while they bind at least as strongly as
// `min_prec`. An operator that is too weak is left unread for the caller further up, which is how
// `a * b + c` hands the `+` back after `b`.
const Expr* ExprParser::assoc_rest(Cursor& c, int min_prec, const Expr* lhs, Restrictions res) {
  // In statement position `{ .. } - 1` is two statements, as in rustc.
  if (is_complete(lhs, res)) return lhs;
  const Restrictions sub = res.operand();
  const uint32_t begin = lhs->begin;
  bool after_compare = false;
  for (;;) {
    std::optional<BinOp> op = binop_at(c);
    if (!op || op->prec < min_prec) break;
    Span op_span = c.span();
    // The right side of a comparison has already taken everything stronger, so a second comparison
    // arriving directly after one means `a < b < c`.
    if (op->prec == kCompare && after_compare)
      fail(op_span, "comparison operators cannot be chained");
    c.bump(op->len);
    if (op->kind == ExprKind::Cast) {
      cast_type(c);
      // The target type is part of the token range only; the operand is the one child.
      Expr* e = make(ExprKind::Cast, c, begin);
      e->children = list({lhs});
      lhs = e;
      after_compare = false;
      continue;
    }
    if (op->kind == ExprKind::Range) {
      Expr* e;
      if (can_begin_expr(c, res)) {
        const Expr* rhs;
        {
          DepthGuard guard(*this, c);
          rhs = assoc(c, kRange + 1, sub);
        }
        e = make(ExprKind::Range, c, begin);
        e->children = list({lhs, rhs});
      } else {
        if (op->len == 3) fail(op_span, "inclusive range with no end");
        e = make(ExprKind::Range, c, begin);
        e->children = list({lhs});
      }
      // Non-associative: `a..b..c` leaves `..c` to the caller.
      return e;
    }
    const Expr* rhs;
    {
      DepthGuard guard(*this, c);
      // One level above its own precedence makes an operator left-associative: for `a - b - c`,
      // `-` is 10 and the right side asks for 11, so it stops after `b` and the loop builds `(a -
      // b) - c`. Assignment asks for its own level, so `a = b = c` nests to the right.
      rhs = assoc(c, op->prec == kAssign ? kAssign : op->prec + 1, sub);
    }
    Expr* e = make(op->kind, c, begin);
    e->children = list({lhs, rhs});
    lhs = e;
    after_compare = op->prec == kCompare;
  }
  return lhs;
}

// ---- prefix and postfix ----

const Expr* ExprParser::prefix(Cursor& c, Restrictions res) {
  const TokenTree* t = c.peek();
  if (!t) expected(c, "expression");
  const uint32_t begin = c.pos;
  const Restrictions sub = res.operand();
  // As an operand, `..` takes everything above range precedence: `&..a + b`
  // is `&(..(a + b))`.
  if (Op o = op_at(c); o.text == ".." || o.text == "..=") return prefix_range(c, res);
  if (t->is_punct('#')) {
    // Attributes are kept in the range but not interpreted; the attributed
    // expression is wrapped so it never passes for a bare literal.
    skip_outer_attrs(c);
    const Expr* inner;
    {
      DepthGuard guard(*this, c);
      // Only the prefix expression is taken, so in `#[x] a + b` the attribute wraps `a` alone.
      inner = prefix(c, sub);
    }
    Expr* e = make(ExprKind::Paren, c, begin);
    e->children = list({inner});
    return e;
  }
  if (t->is_punct('-') || t->is_punct('!') || t->is_punct('*')) {
    char op = t->punct()->ch;
    c.bump();
    const Expr* operand;
    {
      DepthGuard guard(*this, c);
      // Recursing into prefix, not assoc, keeps binary operators and casts outside: `-a as u8` is
      // a cast of `-a`. Suffixes are inside, since prefix ends in postfix: `-a.b()` negates the
      // call's result.
      operand = prefix(c, sub);
    }
    Expr* e = make(ExprKind::Unary, c, begin);
    e->op = op;
    e->children = list({operand});
    return e;
  }
  if (t->is_punct('&')) {
    c.bump();  // one tree: `&&x` is two references
    // `raw` is an ordinary name unless `const` or `mut` follows, so `&raw` alone still refers to a
    // variable.
    if (is_kw(c, "raw") && (is_kw(c, "const", 1) || is_kw(c, "mut", 1)))
      c.bump(2);
    else if (is_kw(c, "mut"))
      c.bump();
    const Expr* operand;
    {
      DepthGuard guard(*this, c);
      operand = prefix(c, sub);
    }
    Expr* e = make(ExprKind::Ref, c, begin);
    e->children = list({operand});
    return e;
  }
  return postfix(c, bottom(c, res), res);
}

// Wraps `e` once per suffix. The order of the tests matters: `?` and `.` go on after a block-like
// expression even in statement position, so `match x {}.f()` is one expression, while `(` and `[`
// come after the is_complete test and are left for the next statement.
const Expr* ExprParser::postfix(Cursor& c, const Expr* e, Restrictions res) {
  const uint32_t begin = e->begin;
  for (;;) {
    const TokenTree* t = c.peek();
    if (!t) break;
    if (t->is_punct('?')) {
      c.bump();
      Expr* n = make(ExprKind::Try, c, begin);
      n->children = list({e});
      e = n;
      continue;
    }
    if (is_op(c, ".")) {
      e = dot_suffix(c, e);
      continue;
    }
    // `match x {} (a)` in statement position is two statements.
    if (is_complete(e, res)) break;
    const Group* g = t->group();
    if (g && g->delimiter == Delimiter::Parenthesis) {
      c.bump();
      Cursor inner(g->stream, g->span);
      std::vector<const Expr*> children{e};
      comma_list(inner, children);
      Expr* n = make(ExprKind::Call, c, begin);
      n->children = list(children);
      e = n;
      continue;
    }
    if (g && g->delimiter == Delimiter::Bracket) {
      c.bump();
      Cursor inner(g->stream, g->span);
      // An index holds exactly one expression, so anything after it, a comma included, is an
      // error.
      const Expr* index = expr(inner, {});
      if (!inner.at_end()) fail(inner.span(), "expected `]`");
      Expr* n = make(ExprKind::Index, c, begin);
      n->children = list({e, index});
      e = n;
      continue;
    }
    break;
  }
  return e;
}

const Expr* ExprParser::dot_suffix(Cursor& c, const Expr* receiver) {
  const uint32_t begin = receiver->begin;
  c.bump();  // `.`
  const TokenTree* t = c.peek();
  if (t && t->ident()) {
    if (t->is_ident("await")) {
      c.bump();
      Expr* e = make(ExprKind::Await, c, begin);
      e->children = list({receiver});
      return e;
    }
    c.bump();
    bool turbofish = false;
    if (is_op(c, "::") && is_punct(c, '<', 2)) {
      c.bump(3);
      generic_args(c);
      turbofish = true;
    }
    if (const Group* g = group_at(c, Delimiter::Parenthesis)) {
      c.bump();
      Cursor inner(g->stream, g->span);
      std::vector<const Expr*> children{receiver};
      comma_list(inner, children);
      Expr* e = make(ExprKind::MethodCall, c, begin);
      e->children = list(children);
      return e;
    }
    // After generic arguments this can only be a method call, never a field.
    if (turbofish) expected(c, "`(`");
    Expr* e = make(ExprKind::Field, c, begin);
    e->children = list({receiver});
    return e;
  }
  // Tuple index; `x.0.1` arrives as the float literal `0.1`.
  if (const Literal* lit = t ? t->literal() : nullptr;
      lit && !lit->text.empty() && lit->text[0] >= '0' && lit->text[0] <= '9') {
    c.bump();
    // One Field node covers the literal even when it is `0.1`, so two nested tuple accesses appear
    // as a single level.
    Expr* e = make(ExprKind::Field, c, begin);
    e->children = list({receiver});
    return e;
  }
  expected(c, "field name, method or tuple index after `.`");
}

void ExprParser::comma_list(Cursor& inner, std::vector<const Expr*>& out) {
  comma_separated(inner, [&](Cursor& in) { out.push_back(expr(in, {})); });
}

// ---- atoms ----

const Expr* ExprParser::bottom(Cursor& c, Restrictions res) {
  const TokenTree* t = c.peek();
  if (!t) expected(c, "expression");
  const uint32_t begin = c.pos;
  if (t->literal()) {
    c.bump();
    return make(ExprKind::Lit, c, begin);
  }
  if (const Group* g = t->group()) {
    switch (g->delimiter) {
      case Delimiter::Parenthesis: return paren(c);
      case Delimiter::Bracket: return array(c);
      case Delimiter::Brace: return block(c, ExprKind::Block, begin);
      case Delimiter::None: return none_group(c, res);
    }
  }
  if (t->ident()) return ident_expr(c, res);
  if (is_lifetime(c)) return labeled(c);
  if (t->is_punct('|')) return closure(c, begin, res);
  if (t->is_punct('<')) {
    // qself has to run first and leave the cursor on the `::` after `>`, because path_expr with
    // `qualified` set skips two trees unchecked.
    qself(c);
    return path_expr(c, begin, res, true);
  }
  if (is_op(c, "::")) return path_expr(c, begin, res, false);
  fail(t->span(), "expected expression");
}

// Dispatches on the word. The order matters: keywords are tested before the general path, and
// `async` and `try` become names only after their block and closure forms have been ruled out.
const Expr* ExprParser::ident_expr(Cursor& c, Restrictions res) {
  const TokenTree* t = c.peek();
  const uint32_t begin = c.pos;
  std::string_view w = t->ident()->text;
  const Restrictions sub = res.operand();
  // These arrive as identifiers but become Lit nodes, so a Lit node does not always hold a literal
  // token.
  if (w == "true" || w == "false") {
    c.bump();
    return make(ExprKind::Lit, c, begin);
  }
  if (w == "_") {
    c.bump();
    return make(ExprKind::Underscore, c, begin);
  }
  if (w == "if") return if_expr(c, begin);
  if (w == "match") return match_expr(c, begin);
  if (w == "loop") return loop_expr(c, begin);
  if (w == "while") return while_expr(c, begin);
  if (w == "for") {
    // `for<'a> |..|` is a closure binder; `for <T as Tr>::C in ..` a loop.
    bool binder = is_punct(c, '<', 1) && (is_punct(c, '>', 2) || is_lifetime(c, 2));
    return binder ? closure(c, begin, res) : for_expr(c, begin);
  }
  if (w == "let") {
    if (!res.allow_let) fail(t->span(), "expected expression, found `let` statement");
    return let_expr(c, res);
  }
  if (w == "unsafe") {
    c.bump();
    return block(c, ExprKind::Unsafe, begin);
  }
  if (w == "async" || w == "const" || w == "static" || w == "move") {
    if ((w == "async" || w == "const") && group_at(c, Delimiter::Brace, 1)) {
      c.bump();
      return block(c, w == "async" ? ExprKind::Async : ExprKind::Const, begin);
    }
    if (w == "async" && is_kw(c, "move", 1) && group_at(c, Delimiter::Brace, 2)) {
      c.bump(2);
      return block(c, ExprKind::Async, begin);
    }
    if (is_closure_start(c, w == "const" ? 1 : 0))
      return closure(c, begin, res);  // incl. const closures
    if (w != "async") {
      c.bump();
      expected(c, w == "const" ? "`{` or closure" : "closure");
    }
    // `async` as an identifier (2015 edition) falls through to a path.
  }
  if (w == "try" && group_at(c, Delimiter::Brace, 1)) {
    c.bump();
    return block(c, ExprKind::TryBlock, begin);
  }
  if (w == "return") return jump(c, ExprKind::Return, sub);
  if (w == "break") return jump(c, ExprKind::Break, sub);
  if (w == "continue") return jump(c, ExprKind::Continue, sub);
  if (w == "yield") return jump(c, ExprKind::Yield, sub);
  if (w == "become") return jump(c, ExprKind::Become, sub);
  if (w == "async" || w == "try") {
    // Plain identifiers in the 2015 edition (`try!(..)` included).
    c.bump();
    return path_tail(c, begin, res, false);
  }
  if (!is_path_start_ident(c)) fail(t->span(), "expected expression");
  return path_expr(c, begin, res, false);
}

const Expr* ExprParser::path_expr(Cursor& c, uint32_t begin, Restrictions res, bool qualified) {
  bool generic = false;
  if (qualified) {
    // qself() stopped at the `::` after `>`.
    c.bump(2);
    expr_segments(c, generic);
  } else {
    if (is_op(c, "::")) c.bump(2);
    expr_segments(c, generic);
  }
  // Generic arguments or a qualified type rule out a macro call, so a `!` after them is not
  // consumed by path_tail.
  return path_tail(c, begin, res, generic || qualified);
}

// What may follow a path in an expression: `!` and a group (macro call),
// `{` (struct literal, where allowed).
const Expr* ExprParser::path_tail(Cursor& c, uint32_t begin, Restrictions res, bool generic) {
  if (!generic && is_op(c, "!") && delimited_at(c, 1)) {
    c.bump(2);
    return make(ExprKind::Macro, c, begin);
  }
  // With `no_struct`, which a head such as `if x {` needs, the brace is left unread and the path
  // stands alone.
  if (!res.no_struct && group_at(c, Delimiter::Brace)) return struct_lit(c, begin);
  return make(ExprKind::Path, c, begin);
}

// Parses a group without delimiters, such as macro substitution leaves around an expression, as a
// single operand: with `1 + 2` inside, a following `* 3` multiplies the whole sum. Restrictions
// start afresh inside. Tokens left over there are noted and not rejected.
const Expr* ExprParser::none_group(Cursor& c, Restrictions res) {
  const uint32_t begin = c.pos;
  const Group* g = c.peek()->group();
  c.bump();
  Cursor inner(g->stream, g->span);
  const Expr* e = expr(inner, {});
  note_leftover(inner);
  if (e->kind == ExprKind::Path && inner.at_end()) {
    // A substituted path can go on as a longer path, a macro call or a
    // struct literal.
    if (is_op(c, "::") && (is_path_start_ident(c, 2) || is_punct(c, '<', 2))) {
      bool generic = false;
      c.bump(2);
      if (is_punct(c, '<')) {
        c.bump();
        generic_args(c);
        generic = true;
        if (is_op(c, "::")) {
          c.bump(2);
          expr_segments(c, generic);
        }
      } else {
        expr_segments(c, generic);
      }
      // The new node starts at the group itself, so its range covers the group and the path that
      // goes on from it; the node made for the inner path is dropped.
      return path_tail(c, begin, res, generic);
    }
    if ((is_op(c, "!") && delimited_at(c, 1)) || (!res.no_struct && group_at(c, Delimiter::Brace)))
      return path_tail(c, begin, res, false);
  }
  Expr* n = make(ExprKind::Group, c, begin);
  n->children = list({e});
  return n;
}

// Empty parentheses are a Tuple without children and `(a)` is a Paren. Once a comma follows the
// first element the result is a Tuple, so `(a,)` is a tuple of one.
const Expr* ExprParser::paren(Cursor& c) {
  const uint32_t begin = c.pos;
  const Group* g = c.peek()->group();
  c.bump();
  Cursor inner(g->stream, g->span);
  if (inner.at_end()) return make(ExprKind::Tuple, c, begin);
  const Expr* first = expr(inner, {});
  if (inner.at_end()) {
    Expr* e = make(ExprKind::Paren, c, begin);
    e->children = list({first});
    return e;
  }
  list_comma(inner);
  std::vector<const Expr*> children{first};
  comma_list(inner, children);
  Expr* e = make(ExprKind::Tuple, c, begin);
  e->children = list(children);
  return e;
}

const Expr* ExprParser::array(Cursor& c) {
  const uint32_t begin = c.pos;
  const Group* g = c.peek()->group();
  c.bump();
  Cursor inner(g->stream, g->span);
  std::vector<const Expr*> children;
  if (!inner.at_end()) {
    children.push_back(expr(inner, {}));
    if (is_punct(inner, ';')) {
      inner.bump();
      children.push_back(expr(inner, {}));
      if (!inner.at_end()) fail(inner.span(), "expected `]`");
      Expr* e = make(ExprKind::Repeat, c, begin);
      e->children = list(children);
      return e;
    }
    if (!inner.at_end()) {
      list_comma(inner);
      comma_list(inner, children);
    }
  }
  Expr* e = make(ExprKind::Array, c, begin);
  e->children = list(children);
  return e;
}

const Expr* ExprParser::struct_lit(Cursor& c, uint32_t begin) {
  const Group* g = c.peek()->group();
  c.bump();
  Cursor inner(g->stream, g->span);
  // Holds only the written values and the base. Shorthand `S { x }` adds nothing, so positions
  // here do not match fields.
  std::vector<const Expr*> children;
  comma_separated(inner, [&](Cursor& in) {
    skip_outer_attrs(in);
    if (is_op(in, "..")) {
      // The base struct ends the list.
      in.bump(2);
      if (!in.at_end()) children.push_back(expr(in, {}));
      if (!in.at_end()) fail(in.span(), "expected `}` after the base struct");
      return;
    }
    const TokenTree* t = in.peek();
    const bool named = t && t->ident() && !is_reserved(t->ident()->text);
    if (!named && !(t && t->literal())) expected(in, "field name");
    in.bump();
    if (is_op(in, ":")) {
      in.bump();
      children.push_back(expr(in, {}));
    } else if (!named) {
      // Shorthand needs a name, so a tuple index such as `0` must be followed by a value.
      expected(in, "`:`");
    }
  });
  Expr* e = make(ExprKind::Struct, c, begin);
  e->children = list(children);
  return e;
}

}  // namespace detail

// ---- public interface ----

struct Parser::Impl : detail::ExprParser {
  using ExprParser::ExprParser;
};

Parser::Parser(const TokenStream& input, ExprArena& arena) : impl_(new Impl(input, arena)) {}

Parser::~Parser() { delete impl_; }

// Asks first_remaining and not the cursor, so trailing invisible groups that are empty count as
// the end.
bool Parser::at_end() const { return !first_remaining(); }

const Expr* Parser::parse_expr() { return impl_->parse_top(); }

void Parser::expect_fat_arrow() {
  detail::Cursor& c = impl_->top;
  if (detail::op_at(c).text == "=>") {
    c.bump(2);
    return;
  }
  throw ParseFailure{ParseError::at(c.span(), "expected `=>`")};
}

void Parser::expect_comma() {
  detail::Cursor& c = impl_->top;
  const TokenTree* t = c.peek();
  if (t && t->is_punct(',')) {
    c.bump();
    return;
  }
  throw ParseFailure{ParseError::at(c.span(), "expected `,`")};
}

// Looks at all three trees of `#![..]` before any bump, so a nullptr result means that nothing was
// consumed. The returned group belongs to the token stream.
const Group* Parser::take_inner_attribute() {
  detail::Cursor& c = impl_->top;
  const TokenTree* hash = c.peek();
  const TokenTree* bang = c.peek(1);
  const TokenTree* brackets = c.peek(2);
  if (!hash || !hash->is_punct('#') || !bang || !bang->is_punct('!') || !brackets) return nullptr;
  const Group* g = brackets->group();
  if (!g || g->delimiter != Delimiter::Bracket) return nullptr;
  c.bump(3);
  return g;
}

// Reports tokens left inside an invisible group, where parse_expr still succeeds; first_remaining
// covers what follows the expression. A caller that wants the whole input read has to ask both.
std::optional<Span> Parser::first_unread() const { return impl_->unread(); }

std::optional<Span> Parser::first_remaining() const {
  return detail::first_token(*impl_->top.s, impl_->top.pos);
}

}  // namespace zuk
