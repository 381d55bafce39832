// Keys and entries: the typed value of a key expression, and its hash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zuk/fast_hash.hpp"
#include "zuk/hash.hpp"
#include "zuk/parser.hpp"

namespace zuk {

// The typed constant value of a key. The variant index is the alternative's
// ordinal.
struct ParsedKey {
  enum class Kind : uint8_t {
    Str,
    Bytes,
    Char,
    I8,
    I16,
    I32,
    I64,
    I128,
    U8,
    U16,
    U32,
    U64,
    U128,
    Bool
  };
  using Value =
      std::variant<std::string, std::vector<uint8_t>, char32_t, int8_t, int16_t, int32_t, int64_t,
                   __int128, uint8_t, uint16_t, uint32_t, uint64_t, unsigned __int128, bool>;
  Value value;

  Kind kind() const { return static_cast<Kind>(value.index()); }
  friend bool operator==(const ParsedKey&, const ParsedKey&) = default;
};

// The classified value of a key expression; nullopt when it is not a
// supported key form. Outer attributes and doc comments before a key, or
// before an element of an array key, belong to the literal they precede and
// are looked through, except `#[cfg]` and `#[cfg_attr]`, which give no key.
// Throws Panic when an integer overflows its type.
std::optional<ParsedKey> from_expr(const Expr& expr);

// from_expr with the reason when there is no key: "unsupported key
// expression" over the expression, or the `#[cfg]` error at the attribute.
std::variant<ParsedKey, ParseError> classify_key(const Expr& expr);

// What classify_key finds for a lone literal token with this text, or for
// `-` and the literal when `negated`; nullopt where it finds an error.
// Throws the same Panic.
std::optional<ParsedKey> literal_key(std::string_view text, bool negated);

// Whether `e` is an expression with outer attributes before it (the
// attributed expression is its one child).
bool is_attributed(const Expr& e);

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

// The fast family's hash of the key's encoding.
uint64_t fast_hash(const ParsedKey& k, uint64_t seed);
uint64_t fast_hash(const Key& k, uint64_t seed);
uint64_t fast_hash(const Entry& e, uint64_t seed);

// The folded hash of a text or byte key, for tables that ignore ASCII case;
// the front end lets no other kind into such a table (Panic if one comes).
uint64_t fast_hash_folded(const ParsedKey& k, uint64_t seed);
uint64_t fast_hash_folded(const Key& k, uint64_t seed);
uint64_t fast_hash_folded(const Entry& e, uint64_t seed);

// Whether the key has an ASCII case to ignore: a text or byte key.
inline bool has_ascii_case(const ParsedKey& k) {
  return k.kind() == ParsedKey::Kind::Str || k.kind() == ParsedKey::Kind::Bytes;
}

}  // namespace zuk
