// zuk-expand --pretty: an expansion laid out like formatted Rust.
#pragma once

#include <string>

#include "zuk/tokens.hpp"

namespace zuk {

// A non-empty brace group, and an array after `&`, hold one item per line,
// indented by four spaces; everything else (each table entry included) stays
// on one line as `pretty` writes it. Only whitespace differs from
// `to_string`: the text lexes back to the same tokens.
std::string laid_out(const TokenStream& s);

}  // namespace zuk
