// Rust's operators as the parser meets them: runs of Joint-glued punctuation,
// and the binary operators with their binding strength.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cursor.hpp"
#include "zuk/parser.hpp"

namespace zuk::detail {

// The operator that the Joint-glued punctuation at a position forms, by
// longest match among Rust's multi-character operators; `len` trees long.
// Empty text when the tree there is not punctuation.
struct Op {
  std::string_view text;
  uint32_t len = 0;
};
Op op_at(Cursor& c, uint32_t k = 0);

// A prefix operator, a closure's bar, a qualified path's `<` or `::`, an
// attribute's `#` or a range: by the whole glued operator, so `-` begins an
// expression and `-=` does not.
bool op_begins_expr(std::string_view op);

// Binding strength, weakest first.
enum Prec : int {
  kAssign = 1,  // = += ...   right-associative
  kRange,       // .. ..=     non-associative
  kOr,          // ||
  kAnd,         // &&
  kCompare,     // == != < > <= >=   non-associative
  kBitOr,       // |
  kBitXor,      // ^
  kBitAnd,      // &
  kShift,       // << >>
  kSum,         // + -
  kProduct,     // * / %
  kCast,        // as
};

// The binary operator (or `as`) at the cursor, `len` trees long.
struct BinOp {
  int prec = 0;
  ExprKind kind = ExprKind::Binary;
  uint32_t len = 0;
};
std::optional<BinOp> binop_at(Cursor& c);

}  // namespace zuk::detail
