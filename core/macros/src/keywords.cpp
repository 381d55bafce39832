#include "keywords.hpp"

namespace zuk::detail {

bool is_reserved(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "as",     "async", "await",  "box",     "break",    "const",  "continue", "crate",
      "do",     "dyn",   "else",   "enum",    "extern",   "false",  "final",    "fn",
      "for",    "if",    "impl",   "in",      "let",      "loop",   "macro",    "match",
      "mod",    "move",  "mut",    "override", "priv",    "pub",    "ref",      "return",
      "self",   "Self",  "static", "struct",  "super",    "trait",  "true",     "type",
      "typeof", "unsafe", "unsized", "use",   "virtual",  "where",  "while",    "yield",
      "abstract", "become", "try",
  };
  for (std::string_view k : kWords)
    if (k == w) return true;
  return false;
}

}  // namespace zuk::detail
