#include "codegen_cpp.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "zuk/fast_hash.hpp"
#include "zuk/panic.hpp"

namespace zuk::codegen::cpp {

namespace {

using Kind = ParsedKey::Kind;

bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The type as a run of its tokens: identifiers and numbers, `::`, `<`, `>`,
// `,` with the spaces between them dropped, except one between two words.
std::string squeeze(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = true;
      continue;
    }
    if (space && !out.empty() && word_char(out.back()) && word_char(c)) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

struct NamedKind {
  const char* spelling;
  Kind kind;
};

constexpr NamedKind kCppKinds[] = {
    {"std::string_view", Kind::Str}, {"char32_t", Kind::Char},     {"bool", Kind::Bool},
    {"zuk::int128", Kind::I128},     {"zuk::uint128", Kind::U128}, {"std::int8_t", Kind::I8},
    {"std::int16_t", Kind::I16},     {"std::int32_t", Kind::I32},  {"std::int64_t", Kind::I64},
    {"std::uint8_t", Kind::U8},      {"std::uint16_t", Kind::U16}, {"std::uint32_t", Kind::U32},
    {"std::uint64_t", Kind::U64},
};

// ------------------------------------------------------------ literals --

void append_decimal(std::string& out, unsigned __int128 v) {
  char buf[40];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  out.append(p, buf + sizeof buf);
}

void append_hex(std::string& out, uint64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, 16);
  out += "0x";
  out.append(buf, end);
}

bool is_hex_digit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The bytes as one C++ string literal: printable ASCII as itself, the rest as
// hex escapes. A hex escape takes in every hex digit that follows it, so the
// literal is split after one that a hex digit follows.
void append_string(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  bool after_hex = false;
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (after_hex && is_hex_digit(c)) out += "\" \"";
    after_hex = false;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      // Never part of a trigraph, whatever the compiler's mode.
      case '?': out += "\\?"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
          after_hex = true;
        }
    }
  }
  out += '"';
}

unsigned __int128 little_endian(std::string_view bytes) {
  unsigned __int128 v = 0;
  for (size_t i = bytes.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return v;
}

// The key whose encoding is `bytes`, as a C++ initializer of its type.
void append_key(std::string& out, const KeyType& type, std::string_view bytes) {
  switch (type.kind) {
    case Kind::Str:
    case Kind::Bytes:
      if (type.array) {
        out += "{{";
        for (size_t i = 0; i < bytes.size(); ++i) {
          if (i) out += ", ";
          append_decimal(out, static_cast<unsigned char>(bytes[i]));
        }
        out += "}}";
        return;
      }
      // The length is explicit, so that a NUL byte is part of the key.
      out += '{';
      append_string(out, bytes);
      out += ", ";
      append_decimal(out, bytes.size());
      out += '}';
      return;
    case Kind::Char: {
      auto c = static_cast<uint32_t>(little_endian(bytes));
      if (c >= 0x20 && c < 0x7F && c != '\'' && c != '\\' && c != '?') {
        out += "U'";
        out += static_cast<char>(c);
        out += '\'';
      } else {
        out += "char32_t{";
        append_hex(out, c);
        out += '}';
      }
      return;
    }
    case Kind::Bool: out += bytes[0] ? "true" : "false"; return;
    case Kind::U8:
    case Kind::U16:
    case Kind::U32:
    case Kind::U64:
      append_decimal(out, little_endian(bytes));
      out += 'u';
      return;
    case Kind::U128: {
      unsigned __int128 v = little_endian(bytes);
      out += "zuk::u128(";
      append_hex(out, static_cast<uint64_t>(v >> 64));
      out += ", ";
      append_hex(out, static_cast<uint64_t>(v));
      out += ')';
      return;
    }
    case Kind::I128: {
      unsigned __int128 v = little_endian(bytes);
      out += "zuk::i128(";
      append_hex(out, static_cast<uint64_t>(v >> 64));
      out += ", ";
      append_hex(out, static_cast<uint64_t>(v));
      out += ')';
      return;
    }
    case Kind::I8:
    case Kind::I16:
    case Kind::I32:
    case Kind::I64: {
      const size_t bits = 8 * bytes.size();
      const unsigned __int128 v = little_endian(bytes);
      const unsigned __int128 sign = static_cast<unsigned __int128>(1) << (bits - 1);
      if (!(v & sign)) {
        append_decimal(out, v);
        return;
      }
      const unsigned __int128 magnitude = (sign << 1) - v;  // 1 .. 2^(bits-1)
      if (magnitude == sign) {
        // The most negative value has no literal: its positive is too large.
        out += "(-";
        append_decimal(out, magnitude - 1);
        out += " - 1)";
      } else {
        out += '-';
        append_decimal(out, magnitude);
      }
      return;
    }
  }
  throw Panic{"internal error: unknown key kind"};
}

// ------------------------------------------------------------- output --

class Writer {
 public:
  explicit Writer(const Sink& sink) : sink_(sink) { text.reserve(kPiece + 4096); }
  void pass() {
    if (text.size() >= kPiece) flush();
  }
  void flush() {
    if (!text.empty()) sink_(text);
    text.clear();
  }
  std::string text;

 private:
  static constexpr size_t kPiece = size_t{1} << 20;
  const Sink& sink_;
};

std::string data_namespace(const TableShape& shape) {
  return "zuk_data_" + std::string(shape.name);
}

// The array `name` of `count` items, one per line; `item(i)` appends item i.
template <class Item>
void write_array(Writer& w, std::string_view element, const char* name, size_t count, Item item) {
  w.text += "inline constexpr ";
  w.text += element;
  w.text += ' ';
  w.text += name;
  w.text += "[] = {\n";
  for (size_t i = 0; i < count; ++i) {
    w.text += "    ";
    item(i);
    w.text += ",\n";
    w.pass();
  }
  w.text += "};\n";
}

// The numbers of a short array, several to a line.
template <class T>
void write_numbers(Writer& w, std::string_view element, const char* name, std::span<const T> v,
                   const char* suffix) {
  w.text += "inline constexpr ";
  w.text += element;
  w.text += ' ';
  w.text += name;
  w.text += "[] = {";
  size_t column = 100;
  for (size_t i = 0; i < v.size(); ++i) {
    std::string item;
    append_decimal(item, v[i]);
    item += suffix;
    item += ',';
    if (column + 1 + item.size() > 100) {
      w.text += "\n   ";
      column = 3;
    }
    w.text += ' ';
    w.text += item;
    column += 1 + item.size();
    w.pass();
  }
  w.text += "\n};\n";
}

}  // namespace

const char* const kKeyTypes =
    "std::string_view, char32_t, bool, std::int8_t to std::int64_t, std::uint8_t to "
    "std::uint64_t, zuk::int128 (or __int128), zuk::uint128 (or unsigned __int128) or "
    "std::array<std::uint8_t, N>";

std::optional<KeyType> parse_key_type(std::string_view text) {
  std::string t = squeeze(text);
  // The compiler's own names for the 128-bit types.
  if (t == "__int128") t = "zuk::int128";
  if (t == "unsigned __int128") t = "zuk::uint128";
  for (const NamedKind& k : kCppKinds) {
    std::string_view s = k.spelling;
    if (t == s || (s.substr(0, 5) == "std::" && s.find("int") != std::string_view::npos &&
                   t == s.substr(5))) {
      return KeyType{k.kind, false, 0, std::string(s)};
    }
  }
  for (std::string_view prefix : {"std::array<std::uint8_t,", "std::array<uint8_t,"}) {
    if (t.size() <= prefix.size() + 1 || t.compare(0, prefix.size(), prefix) != 0 ||
        t.back() != '>')
      continue;
    std::string_view n(t);
    n = n.substr(prefix.size(), n.size() - prefix.size() - 1);
    uint64_t len = 0;
    auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), len);
    if (ec != std::errc() || end != n.data() + n.size()) return std::nullopt;
    return KeyType{Kind::Bytes, true, len, "std::array<std::uint8_t, " + std::to_string(len) + ">"};
  }
  return std::nullopt;
}

}  // namespace zuk::codegen::cpp

namespace zuk::codegen {

bool is_cpp_identifier(std::string_view name) {
  static constexpr std::string_view kKeywords[] = {
      "alignas",       "alignof",     "and",
      "and_eq",        "asm",         "auto",
      "bitand",        "bitor",       "bool",
      "break",         "case",        "catch",
      "char",          "char8_t",     "char16_t",
      "char32_t",      "class",       "compl",
      "concept",       "const",       "consteval",
      "constexpr",     "constinit",   "const_cast",
      "continue",      "co_await",    "co_return",
      "co_yield",      "decltype",    "default",
      "delete",        "do",          "double",
      "dynamic_cast",  "else",        "enum",
      "explicit",      "export",      "extern",
      "false",         "float",       "for",
      "friend",        "goto",        "if",
      "inline",        "int",         "long",
      "mutable",       "namespace",   "new",
      "noexcept",      "not",         "not_eq",
      "nullptr",       "operator",    "or",
      "or_eq",         "private",     "protected",
      "public",        "register",    "reinterpret_cast",
      "requires",      "return",      "short",
      "signed",        "sizeof",      "static",
      "static_assert", "static_cast", "struct",
      "switch",        "template",    "this",
      "thread_local",  "throw",       "true",
      "try",           "typedef",     "typeid",
      "typename",      "union",       "unsigned",
      "using",         "virtual",     "void",
      "volatile",      "wchar_t",     "while",
      "xor",           "xor_eq"};
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  if (!std::all_of(name.begin(), name.end(), cpp::word_char)) return false;
  // Names with a double underscore, or an underscore and a capital first,
  // belong to the implementation.
  if (name.find("__") != std::string_view::npos) return false;
  if (name.size() > 1 && name[0] == '_' && name[1] >= 'A' && name[1] <= 'Z') return false;
  return std::find(std::begin(kKeywords), std::end(kKeywords), name) == std::end(kKeywords);
}

bool is_cpp_namespace(std::string_view name) {
  for (;;) {
    size_t sep = name.find("::");
    if (!is_cpp_identifier(name.substr(0, sep))) return false;
    if (sep == std::string_view::npos) return true;
    name.remove_prefix(sep + 2);
  }
}

}  // namespace zuk::codegen

namespace zuk::codegen::cpp {

std::string table_type(const TableShape& shape) {
  std::string out = shape.family == Family::Fast      ? "zuk::fast_"
                    : shape.family == Family::Ordered ? "zuk::ordered_"
                                                      : "zuk::";
  out += shape.table == Table::Set ? "set<" : "map<";
  out += shape.key.name;
  if (shape.table == Table::Map) {
    out += ", ";
    out += shape.value_type;
  }
  if (shape.fold) out += ", zuk::ignore_ascii_case";
  return out + '>';
}

namespace {

// The search with `hash(bytes, len, seed)`, inlined in its loop.
template <class Hash>
FastState cpp_fast_search_with(std::span<const Entry> entries, Hash hash,
                               detail::KeyBits bits = {}) {
  if (entries.size() > UINT32_MAX) throw Panic{"failed to solve ZUK"};
  CandidateStream candidates;
  std::vector<uint64_t> hashes(entries.size());
  for (uint64_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const uint64_t seed = (candidates.next() & bits.keep) | bits.set;
    for (size_t i = 0; i < entries.size(); ++i) {
      hashes[i] = hash(entries[i].bytes.data(), entries[i].bytes.size(), seed);
    }
    if (auto state = try_generate_fast_from(hashes, seed)) return std::move(*state);
  }
  throw Panic{"failed to solve ZUK"};
}

}  // namespace

// For FoldedFastFamily::key_bits, which fixes the fold rule of the search.
uint64_t fast_hash_folded(const Entry& e, uint64_t seed) {
  return fast_hash_folded_bytes(e.bytes.data(), e.bytes.size(), seed);
}

FastState fast_search(std::span<const Entry> entries, bool fold) {
  if (fold) {
    return cpp_fast_search_with(
        entries,
        [](const char* p, size_t n, uint64_t seed) { return fast_hash_folded_bytes(p, n, seed); },
        FoldedFastFamily::key_bits(entries));
  }
  return cpp_fast_search_with(
      entries, [](const char* p, size_t n, uint64_t seed) { return fast_hash_bytes(p, n, seed); });
}

void write_header(const TableShape& shape, std::span<const Entry> entries, const HashState* sip,
                  const FastState* fast, const Sink& sink) {
  const std::vector<size_t>& slots = sip ? sip->slots : fast->slots;
  for (size_t index : slots) {
    if (index >= entries.size()) throw Panic{"internal error: slot index out of range"};
  }
  const bool ordered = shape.family == Family::Ordered;
  // An ordered table of up to kOrderedNarrowEntries lies in slot order with
  // its order and positions as u16, a larger one in input order with the
  // position of each slot's entry: the Rust output's layouts.
  const bool narrow = entries.size() <= kOrderedNarrowEntries;
  const bool in_input_order = ordered && !narrow;
  Writer w(sink);
  const std::string type = table_type(shape);
  const std::string data = data_namespace(shape);
  w.text += "// Generated by zuk-gen: " + std::string(shape.name) + ", a " + type + " of " +
            std::to_string(entries.size()) + (entries.size() == 1 ? " entry" : " entries") +
            ". Do not edit.\n#pragma once\n\n#include <zuk/table.hpp>\n\n";
  if (!shape.name_space.empty()) w.text += "namespace " + std::string(shape.name_space) + " {\n\n";

  if (!entries.empty()) {
    w.text += "namespace " + data + " {\n\n";
    if (sip) {
      w.text += "inline constexpr zuk::displacement disps[] = {";
      size_t column = 100;
      for (const auto& [d1, d2] : sip->disps) {
        std::string item = "{" + std::to_string(d1) + ", " + std::to_string(d2) + "},";
        if (column + 1 + item.size() > 100) {
          w.text += "\n   ";
          column = 3;
        }
        w.text += ' ' + item;
        column += 1 + item.size();
        w.pass();
      }
      w.text += "\n};\n";
    } else {
      write_numbers<uint64_t>(w, "std::uint64_t", "pilots", fast->pilots, "u");
      write_numbers<uint8_t>(w, "std::uint8_t", "tags", fast->tags, "");
      if (ordered && narrow) {
        write_numbers<size_t>(w, "std::uint16_t", "order", slots_by_entry(slots), "");
        write_numbers<size_t>(w, "std::uint16_t", "positions", slots, "");
      } else if (ordered) {
        write_numbers<size_t>(w, "std::uint32_t", "indices", slots, "u");
      }
    }
    std::string element = shape.table == Table::Set ? shape.key.name
                                                    : "std::pair<" + shape.key.name + ", " +
                                                          std::string(shape.value_type) + ">";
    // In slot order, or in input order for a large ordered table.
    auto at = [&](size_t i) -> const Entry& { return entries[in_input_order ? i : slots[i]]; };
    write_array(w, element, shape.table == Table::Set ? "keys" : "entries", slots.size(),
                [&](size_t s) {
                  if (s + 8 < slots.size()) {
                    const Entry& ahead = at(s + 8);
                    __builtin_prefetch(ahead.bytes.data());
                    __builtin_prefetch(ahead.value.data());
                  }
                  const Entry& e = at(s);
                  if (shape.table == Table::Set) {
                    append_key(w.text, shape.key, e.bytes);
                    return;
                  }
                  w.text += '{';
                  append_key(w.text, shape.key, e.bytes);
                  w.text += ", ";
                  w.text += e.value;
                  w.text += '}';
                });
    w.text += "\n}  // namespace " + data + "\n\n";
  }

  w.text += "inline constexpr " + type + " " + std::string(shape.name) + "{\n    ";
  if (sip) {
    w.text += "zuk::sip_layout{" + std::to_string(sip->key) + "u, ";
    w.text += entries.empty() ? "{}" : data + "::disps";
  } else {
    w.text += shape.fold ? "zuk::fast_folded_layout{" : "zuk::fast_layout{";
    w.text += std::to_string(fast->seed) + "u, ";
    w.text += entries.empty() ? "{}, {}" : data + "::pilots, " + data + "::tags";
  }
  w.text += "},\n    ";
  if (ordered && (entries.empty() || !narrow)) {
    w.text += "{}, {}, " + (entries.empty() ? std::string("{}") : data + "::indices") + ",\n    ";
  } else if (ordered) {
    w.text += data + "::order, " + data + "::positions, {},\n    ";
  }
  w.text += entries.empty() ? "{}" : data + (shape.table == Table::Set ? "::keys" : "::entries");
  w.text += "};\n";
  if (!shape.name_space.empty())
    w.text += "\n}  // namespace " + std::string(shape.name_space) + "\n";
  w.flush();
}

}  // namespace zuk::codegen::cpp
