// Rust's keywords, as the lexer and the parser treat them.
#pragma once

#include <string_view>

namespace zuk::detail {

// Keywords that can never start an expression, a path or a binding.
bool is_reserved(std::string_view word);

}  // namespace zuk::detail
