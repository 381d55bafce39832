#pragma once

#include <string>

#include "zuk/tokens.hpp"

namespace zuk {

// Tokens as a person would write them, for messages: `[97, 98]`, `-1i32`,
// `a::b.c(1)`. Not for round trips (to_string keeps every token apart).
std::string pretty(const TokenStream& tokens);

}  // namespace zuk
