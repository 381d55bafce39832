// Rust expression parser over token trees.
//
// The parser finds where an expression ends (before a top-level `,` or `=>`)
// and keeps, for every node, the range of trees it was parsed from, so an
// expression prints back as the user's own tokens with their spans.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "zuk/error.hpp"
#include "zuk/tokens.hpp"

namespace zuk {

enum class ExprKind : uint8_t {
  Array,       // [a, b, c]                     children: elements
  Group,       // None-delimited group          children: the inner expression
  Lit,         // literal token, or true/false  token(): the literal / ident
  Unary,       // -x, !x, *x                    op, children: operand
  Paren,       // (x)
  Tuple,       // (), (a,), (a, b)
  Repeat,      // [x; n]
  Path,        // a::b, <T as Tr>::f, Vec::<u8>::new
  Call,        // f(a)
  MethodCall,  // x.f::<T>(a)
  Field,       // x.y, x.0
  Index,       // x[i]
  Try,         // x?
  Await,       // x.await
  Binary,      // a + b, a && b, a == b ...
  Assign,      // a = b
  AssignOp,    // a += b ...
  Cast,        // x as T
  Range,       // a..b, ..=b, a..
  Ref,         // &x, &mut x, &raw const x
  Block,       // { ... }, 'a: { ... }
  Unsafe,      // unsafe { ... }
  Async,       // async { ... }, async move { ... }
  Const,       // const { ... }
  TryBlock,    // try { ... }
  If,          // if c { } else { }, if let chains
  Let,         // let P = e (in conditions)
  Match,       // match x { arms }
  Loop,        // loop { }
  While,       // while c { }
  ForLoop,     // for p in e { }
  Closure,     // |a, b| a + b, move || {}, async || {}
  Struct,      // S { a: 1, ..b }
  Macro,       // m!(...), a::m![...]
  Return,      // return x
  Break,       // break 'a x
  Continue,    // continue 'a
  Yield,       // yield x
  Become,      // become f()
  Underscore,  // _ (in destructuring assignment)
};

struct Expr;

// The children of a node: an array that lives in the parse's arena, its
// length stored before it, so that a node stays small.
class ExprList {
 public:
  ExprList() = default;
  // `block` holds the length, then that many children.
  explicit ExprList(const size_t* block) : block_(block) {}

  bool empty() const { return size() == 0; }
  size_t size() const { return block_ ? *block_ : 0; }
  const Expr* operator[](size_t i) const { return items()[i]; }
  const Expr* at(size_t i) const {
    if (i >= size()) throw std::out_of_range("ExprList::at");
    return items()[i];
  }
  const Expr* front() const { return items()[0]; }
  const Expr* back() const { return items()[size() - 1]; }
  const Expr* const* begin() const { return items(); }
  const Expr* const* end() const { return items() + size(); }

 private:
  const Expr* const* items() const {
    return block_ ? reinterpret_cast<const Expr* const*>(block_ + 1) : nullptr;
  }
  const size_t* block_ = nullptr;
};

// A token range: trees [begin, end) of *stream.
struct Expr {
  const TokenStream* stream = nullptr;
  ExprList children;
  uint32_t begin = 0, end = 0;
  ExprKind kind = ExprKind::Lit;
  char op = 0;  // Unary: '-', '!' or '*'

  Expr() = default;
  Expr(ExprKind kind, const TokenStream* stream, uint32_t begin, uint32_t end, char op = 0,
       ExprList children = {})
      : stream(stream), children(children), begin(begin), end(end), kind(kind), op(op) {}

  // Lit: the literal, or the identifier true/false.
  const TokenTree& token() const { return (*stream)[begin]; }
  Span first_span() const { return (*stream)[begin].span(); }
  Span last_span() const { return (*stream)[end - 1].span(); }
  // A copy of the trees this expression was parsed from.
  TokenStream tokens() const;
};

// Owns the nodes of one parse and their child lists, bump-allocated in
// chunks; nodes never own each other, so destruction is flat however deep
// the expression nests, and costs nothing per node.
class ExprArena {
 public:
  ExprArena() = default;
  ~ExprArena();
  ExprArena(const ExprArena&) = delete;
  ExprArena& operator=(const ExprArena&) = delete;
  // The nodes stay where they are: they live in the chunks and the streams,
  // which a move hands over.
  ExprArena(ExprArena&& o);
  ExprArena& operator=(ExprArena&& o);

  Expr* make(ExprKind kind, const TokenStream* stream, uint32_t begin, uint32_t end) {
    void* p = allocate(sizeof(Expr));
    return new (p) Expr(kind, stream, begin, end);
  }
  ExprList list(std::span<const Expr* const> children);
  ExprList list(std::initializer_list<const Expr*> children) {
    return list(std::span<const Expr* const>(children.begin(), children.size()));
  }
  // Streams created during parsing (e.g. the `()` of a set entry).
  const TokenStream* keep(TokenStream s) { return &streams_.emplace_back(std::move(s)); }

 private:
  static_assert(std::is_trivially_destructible_v<Expr>);
  static_assert(sizeof(Expr) <= 32, "a body of a million entries has two million nodes");
  void* allocate(size_t bytes) {
    bytes = (bytes + 7) & ~size_t{7};
    if (static_cast<size_t>(end_ - next_) < bytes) new_chunk(bytes);
    void* p = next_;
    next_ += bytes;
    return p;
  }
  void new_chunk(size_t bytes);

  std::vector<void*> chunks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t chunk_size_ = 0;
  std::deque<TokenStream> streams_;
};

// Maximum depth of nested syntax (expressions, types, patterns, blocks); deeper
// input fails with a clear message instead of exhausting the stack.
inline constexpr uint32_t kMaxSyntaxDepth = 256;

// Reads one token stream from the front. Every parse operation throws
// ParseFailure on error. `input` and `arena` must outlive the parser and every
// expression it returns.
class Parser {
 public:
  Parser(const TokenStream& input, ExprArena& arena);
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // No trees left (empty None-delimited groups are looked through).
  bool at_end() const;
  // One expression with the full Rust grammar, ending before a top-level `,`
  // or `=>`. Errors: "expected expression" at the offending token,
  // "unexpected end of input, expected expression" at the call site (or at
  // the enclosing group inside one), others of the parser's own.
  const Expr* parse_expr();
  // `=` Joint then `>`; else "expected `=>`" at the token found, or at the
  // call site at the end of input.
  void expect_fat_arrow();
  // `,`; else "expected `,`" at the token found (call site at the end).
  void expect_comma();
  // An inner attribute `#![...]` at the read position, consumed: its
  // bracket group. Null, consuming nothing, when there is none.
  const Group* take_inner_attribute();
  // The earliest token left unread in a group the parser entered, if any.
  std::optional<Span> first_unread() const;
  // The first top-level token not yet consumed, looking into None-delimited
  // groups; nullopt when the input is exhausted.
  std::optional<Span> first_remaining() const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace zuk
