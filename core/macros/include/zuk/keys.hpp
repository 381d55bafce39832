// Keys and entries: the typed value of a key expression, and its hash.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zuk/fast_hash.hpp"
#include "zuk/hash.hpp"
#include "zuk/parser.hpp"

namespace zuk {

// The typed constant value of a key: its kind, and its bytes (text and byte
// keys) or its bits (every other kind). A plain struct rather than a variant
// of the fourteen value types: copying, moving and destroying it is a
// string's, where the variant's were fourteen-way code compiled wherever a
// key is handled.
class ParsedKey {
 public:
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

  // One constructor per kind's value type, as a variant's would convert.
  ParsedKey(std::string text) : bytes_(std::move(text)), kind_(Kind::Str) {}
  ParsedKey(std::vector<uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()), kind_(Kind::Bytes) {}
  ParsedKey(char32_t v) : ParsedKey(Kind::Char, v) {}
  ParsedKey(int8_t v) : ParsedKey(Kind::I8, static_cast<uint8_t>(v)) {}
  ParsedKey(int16_t v) : ParsedKey(Kind::I16, static_cast<uint16_t>(v)) {}
  ParsedKey(int32_t v) : ParsedKey(Kind::I32, static_cast<uint32_t>(v)) {}
  ParsedKey(int64_t v) : ParsedKey(Kind::I64, static_cast<uint64_t>(v)) {}
  ParsedKey(__int128 v) : ParsedKey(Kind::I128, static_cast<unsigned __int128>(v)) {}
  ParsedKey(uint8_t v) : ParsedKey(Kind::U8, v) {}
  ParsedKey(uint16_t v) : ParsedKey(Kind::U16, v) {}
  ParsedKey(uint32_t v) : ParsedKey(Kind::U32, v) {}
  ParsedKey(uint64_t v) : ParsedKey(Kind::U64, v) {}
  ParsedKey(unsigned __int128 v) : ParsedKey(Kind::U128, v) {}
  ParsedKey(bool v) : ParsedKey(Kind::Bool, v ? 1 : 0) {}
  // A pointer would convert to bool.
  ParsedKey(const char*) = delete;

  // A key of a kind other than Str and Bytes from the bits of its value,
  // which are cut to the kind's width.
  ParsedKey(Kind kind, unsigned __int128 bits) : kind_(kind) {
    const size_t width = scalar_width(kind);
    if (width < 16) bits &= (static_cast<unsigned __int128>(1) << (8 * width)) - 1;
    low_ = static_cast<uint64_t>(bits);
    high_ = static_cast<uint64_t>(bits >> 64);
  }

  Kind kind() const { return kind_; }
  bool has_bytes() const { return kind_ == Kind::Str || kind_ == Kind::Bytes; }
  // A text key's UTF-8 or a byte key's bytes; empty for every other kind.
  std::string_view bytes() const { return bytes_; }
  // Every other kind's value as the unsigned integer of its width (two's
  // complement for the signed kinds, 0 or 1 for Bool).
  unsigned __int128 bits() const { return static_cast<unsigned __int128>(high_) << 64 | low_; }

  // The bytes of the encoding of a kind other than Str and Bytes.
  static constexpr size_t scalar_width(Kind kind) {
    switch (kind) {
      case Kind::I8:
      case Kind::U8:
      case Kind::Bool: return 1;
      case Kind::I16:
      case Kind::U16: return 2;
      case Kind::Char:
      case Kind::I32:
      case Kind::U32: return 4;
      case Kind::I64:
      case Kind::U64: return 8;
      default: return 16;
    }
  }

  // The encoding of a key of a kind other than Str and Bytes: the bits'
  // little-endian bytes, into `out`; their number.
  size_t scalar_bytes(unsigned char (&out)[16]) const {
    const unsigned __int128 b = bits();
    const size_t n = scalar_width(kind_);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(b >> (8 * i));
    return n;
  }

  // f(value) with the value as its own type: `const std::string&` for Str,
  // `std::span<const uint8_t>` for Bytes, the integer type, char32_t or bool.
  template <class F>
  decltype(auto) visit(F&& f) const {
    const unsigned __int128 b = bits();
    switch (kind_) {
      case Kind::Str: return f(bytes_);
      case Kind::Bytes:
        return f(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes_.data()),
                                          bytes_.size()));
      case Kind::Char: return f(static_cast<char32_t>(b));
      case Kind::I8: return f(static_cast<int8_t>(static_cast<uint8_t>(b)));
      case Kind::I16: return f(static_cast<int16_t>(static_cast<uint16_t>(b)));
      case Kind::I32: return f(static_cast<int32_t>(static_cast<uint32_t>(b)));
      case Kind::I64: return f(static_cast<int64_t>(static_cast<uint64_t>(b)));
      case Kind::I128: return f(static_cast<__int128>(b));
      case Kind::U8: return f(static_cast<uint8_t>(b));
      case Kind::U16: return f(static_cast<uint16_t>(b));
      case Kind::U32: return f(static_cast<uint32_t>(b));
      case Kind::U64: return f(static_cast<uint64_t>(b));
      case Kind::U128: return f(b);
      case Kind::Bool: break;
    }
    return f(b != 0);
  }

  friend bool operator==(const ParsedKey&, const ParsedKey&) = default;

 private:
  std::string bytes_;
  uint64_t low_ = 0;
  uint64_t high_ = 0;
  Kind kind_;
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
inline bool has_ascii_case(const ParsedKey& k) { return k.has_bytes(); }

}  // namespace zuk
