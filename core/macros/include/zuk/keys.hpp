// Keys, entries and the two body grammars.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "zuk/error.hpp"
#include "zuk/expr.hpp"
#include "zuk/hash.hpp"

namespace zuk {

// The typed constant value of a key. The variant index is the alternative's
// ordinal.
struct ParsedKey {
  enum class Kind : uint8_t { Str, Bytes, Char, I8, I16, I32, I64, I128, U8, U16, U32, U64, U128, Bool };
  using Value = std::variant<std::string, std::vector<uint8_t>, char32_t, int8_t, int16_t, int32_t,
                             int64_t, __int128, uint8_t, uint16_t, uint32_t, uint64_t,
                             unsigned __int128, bool>;
  Value value;

  Kind kind() const { return static_cast<Kind>(value.index()); }
  friend bool operator==(const ParsedKey&, const ParsedKey&) = default;
};

// The classified value of a key expression; nullopt when it is not a
// supported key form. Throws Panic when an integer overflows its type.
std::optional<ParsedKey> from_expr(const Expr& expr);

struct Key {
  ParsedKey parsed;
  const Expr* expr;
};

struct Entry {
  Key key;
  const Expr* value;
};

void zuk_hash(const ParsedKey& k, SipHasher13& h);
void zuk_hash(const Key& k, SipHasher13& h);
void zuk_hash(const Entry& e, SipHasher13& h);

// A parsed body. Expressions point into the input stream (which must outlive
// the body) and into the arena.
struct Map {
  std::vector<Entry> entries;
  std::unique_ptr<ExprArena> arena;
};
struct Set {
  std::vector<Entry> entries;
  std::unique_ptr<ExprArena> arena;
};

// Whole-body parses: the list grammar, the duplicate check, the encoding
// clash check, then the whole-input rule.
std::variant<Map, ParseError> parse_map(const TokenStream& body);
std::variant<Set, ParseError> parse_set(const TokenStream& body);

// Slot numbers are 32-bit, so a table holds at most 4294967295 keys; a body
// with more fails over its last key.
std::optional<ParseError> check_entry_count(size_t count, const Expr& last);

// "duplicate key" over the later of the first two equal keys.
std::optional<ParseError> check_duplicates(std::span<const Entry> entries);
// Keys of different types with identical encodings can never be told apart
// by any hash key; reported over the later key, naming the earlier.
std::optional<ParseError> check_encodings(std::span<const Entry> entries);

}  // namespace zuk
