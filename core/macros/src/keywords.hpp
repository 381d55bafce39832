// Rust's keywords in one table, for every place that treats a word apart:
// the lexer's raw identifiers and lifetimes, and the parser's expression
// starts, path starts and names.
#pragma once

#include <string_view>

namespace zuk::detail {

// A keyword (strict, reserved, or one of an edition) that never stands for a
// name of the user's: no expression, path or binding is called this. `_` is
// not one.
bool is_reserved(std::string_view word);
// An identifier token with this text can begin an expression: any name, and
// the keywords that start one (`if`, `loop`, `move`, `true`, `self`, ...,
// and `_`).
bool word_begins_expr(std::string_view word);
// A path can begin with it: any name, and the path segment keywords `self`,
// `Self`, `super` and `crate`.
bool is_path_start(std::string_view word);
// `r#word` is a raw identifier; not for `_` or a path segment keyword.
bool can_be_raw(std::string_view word);

}  // namespace zuk::detail
