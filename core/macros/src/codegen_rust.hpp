// The code generators' Rust writer (codegen_rust.cpp): a checked table as
// Rust source, laid out as rustfmt would, and the parts of a table that the
// generator (codegen.cpp) hands it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "zuk/codegen.hpp"
#include "zuk/fast_generator.hpp"
#include "zuk/generator.hpp"
#include "zuk/literal.hpp"

namespace zuk::codegen::gen {

using Kind = ParsedKey::Kind;
using u128 = unsigned __int128;

// Columns of a text as an editor shows them (codegen.cpp).
size_t width(std::string_view s);

// The type names of the ParsedKey alternatives, by ordinal; Bytes is named
// by its form.
inline constexpr const char* kTypeNames[] = {"&'static str", "",    "char", "i8",  "i16",
                                             "i32",          "i64", "i128", "u8",  "u16",
                                             "u32",          "u64", "u128", "bool"};

// How a byte-string key is written, which decides its Rust type.
enum class BytesForm : uint8_t {
  None,
  Slice,     // &'static [u8]: any byte string literal
  RefArray,  // &'static [u8; N]: a byte string literal of N bytes
  Array,     // [u8; N]: an array of N integer literals
  // C++ only:
  Text,      // std::string_view: any string or byte string literal
  AnyArray,  // std::array<std::uint8_t, N>: N bytes, as a byte string or an array
};

struct KeyType {
  Kind kind = Kind::Str;
  BytesForm bytes = BytesForm::None;
  uint64_t len = 0;  // N
  std::string text;  // as the table is written with it
};

// The Rust literal of a key, written for a table of the given key type.
std::string literal_of(const ParsedKey& key, const KeyType& type);

struct Names {
  const char* map;
  const char* set;
  const char* slice;
};

Names names(Family family);

// The text written so far, handed on in pieces of about a megabyte, so that
// a large table is never all in memory.
struct Output {
  explicit Output(const Sink& sink) : sink(sink) { text.reserve(kPiece + 4096); }
  // Hands the text on once a piece is full.
  void pass() {
    if (text.size() >= kPiece) flush();
  }
  void flush() {
    if (!text.empty()) sink(text);
    text.clear();
  }

  static constexpr size_t kPiece = size_t{1} << 20;
  const Sink& sink;
  std::string text;
};

// An entry's key literal and value expression, as the table writes them.
struct Texts {
  std::string_view key, value;
};

// The SipHash family's table expression.
void write_table(Output& output, const Names& n, Table table, std::string_view element,
                 const HashState& state, std::span<const Texts> texts);

// The fast and ordered families' table expression.
void write_fast_table(Output& output, const Names& n, Table table, std::string_view element,
                      const FastState& state, std::span<const Texts> texts, bool ordered,
                      bool fold);

}  // namespace zuk::codegen::gen
