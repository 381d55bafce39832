// The body grammar of zuk_map! and zuk_set!: entries parsed from the body
// tokens and checked as a whole.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "zuk/error.hpp"
#include "zuk/keys.hpp"
#include "zuk/parser.hpp"
#include "zuk/tokens.hpp"

namespace zuk {

// What a fast or ordered body may open with, as inner attributes:
// `#![ignore_ascii_case]` makes a table of text and byte keys that a lookup
// finds whatever the ASCII case of the query.
struct TableOptions {
  bool ignore_ascii_case = false;
};

// A parsed body. Expressions point into the input stream (which must outlive
// the body) and into the arena.
struct Map {
  std::vector<Entry> entries;
  ExprArena arena;
  TableOptions options;
};
// A set's body: entries whose values are all one `()` expression.
using Set = Map;

// Whole-body parses: the list grammar, the duplicate check, the encoding
// clash check, then the whole-input rule.
// With `options`, the body may open with table options; under
// `ignore_ascii_case` a key that is no text or byte key is an error at the
// key, and keys that differ only in ASCII case are duplicates (the encoding
// clash check folds too).
std::variant<Map, ParseError> parse_map(const TokenStream& body, bool options = false);
std::variant<Set, ParseError> parse_set(const TokenStream& body, bool options = false);

// Slot numbers are 32-bit, so a table holds at most 4294967295 keys; a body
// with more fails over its last key.
std::optional<ParseError> check_entry_count(size_t count, const Expr& last);

// "duplicate key" over the later of the first two equal keys.
std::optional<ParseError> check_duplicates(std::span<const Entry> entries);
// Keys of different types with identical encodings can never be told apart
// by any hash key; reported over the later key, naming the earlier.
std::optional<ParseError> check_encodings(std::span<const Entry> entries);

// Whether two keys are equal or encode alike: the faults that the two checks
// above report, for keys known without their expressions.
bool keys_conflict(std::span<const ParsedKey> keys);
// The same for text keys given as their text.
bool keys_conflict(std::span<const std::string_view> texts);

}  // namespace zuk
