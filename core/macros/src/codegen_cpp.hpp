// C++ emission of the code generator: a table checked by zuk::codegen's
// front end (the same key checks as the Rust output) written as a header for
// the C++ runtime (zuk/table.hpp), with the layout the Rust output and the
// macros give the same keys. Internal to the code generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "zuk/codegen.hpp"
#include "zuk/fast_generator.hpp"
#include "zuk/generator.hpp"

namespace zuk::codegen::cpp {

// A C++ key type: its kind, and for std::array<std::uint8_t, N> its length.
// std::string_view takes text and byte-string keys alike.
struct KeyType {
  ParsedKey::Kind kind = ParsedKey::Kind::Str;
  bool array = false;
  uint64_t len = 0;
  std::string name;  // as written in the header
};

// nullopt for anything but the supported spellings (std:: optional on the
// fixed-width integers; spaces as one likes).
std::optional<KeyType> parse_key_type(std::string_view text);
extern const char* const kKeyTypes;

struct Entry {
  std::string_view bytes;  // the key's encoding
  std::string_view value;  // the value as written; empty for a set
};

// What the header declares.
struct TableShape {
  Table table = Table::Map;
  Family family = Family::Sip;
  KeyType key;
  std::string_view value_type;
  std::string_view name;
  std::string_view name_space;  // empty: the global namespace
  bool fold = false;            // ignores ASCII case (fast and ordered, text and byte keys)
};

// `zuk::fast_map<std::string_view, int>` and the like.
std::string table_type(const TableShape& shape);

// The search of the fast family over the keys' encodings (folded when `fold`),
// as the macros make it (the candidate seeds of generate_table). The ordered
// family has the same layout. May throw Panic.
FastState fast_search(std::span<const Entry> entries, bool fold);

// The header, handed to `sink` in pieces. `sip` is the layout of a Sip table,
// `fast` that of a Fast or Ordered one. `entries` are in input order.
void write_header(const TableShape& shape, std::span<const Entry> entries, const HashState* sip,
                  const FastState* fast, const Sink& sink);

}  // namespace zuk::codegen::cpp
