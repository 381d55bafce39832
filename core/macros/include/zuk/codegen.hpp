// Code generation: a table given as key literals and value expressions (Rust
// source text) comes out as the Rust source of the table, with its element
// types written out. Behind the zuk_codegen crate and the zuk-gen command.
//
// Keys take the macros' road: the same lexer, classification, duplicate and
// clash checks and the same generator, so a table has the layout that
// zuk_map! / zuk_set! would give the same keys. Unlike the macros, every
// fault is reported, not just the first, and nothing but the keys' values
// and the texts is kept per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zuk/keys.hpp"
#include "zuk/lexer.hpp"

namespace zuk::codegen {

enum class Table : uint8_t { Map, Set };

// The runtime family a table is written for: its hash, its slot rule and its
// constructor. `Sip` is zuk::Map / zuk::Set (SipHash-1-3, the macros'
// tables), `Fast` zuk::FastMap / zuk::FastSet and `Ordered`
// zuk::OrderedMap / zuk::OrderedSet (the tables of zuk_fast_map! and
// zuk_ordered_map!); for C++, zuk::map / zuk::set and zuk::fast_map /
// zuk::fast_set (no ordered tables there). Another family adds a value
// here, its search in Generator::finish and its type names in the emitters.
enum class Family : uint8_t { Sip, Fast, Ordered };

// The language a table is written in. Keys are Rust literals in both, so
// that one key column serves both; a C++ table takes C++ key and value types
// and its values are C++ expressions, copied as written.
enum class Lang : uint8_t { Rust, Cpp };

// What a diagnostic is about.
enum class Part : uint8_t { Key, Value, KeyType, ValueType };

inline constexpr size_t kNoEntry = SIZE_MAX;

struct Diagnostic {
  size_t entry = kNoEntry;  // index among the entries offered, from 0
  Part part = Part::Key;
  std::string_view key;  // the entry's key as given
  // The text the positions are in: the key or value as it was given (or the
  // type). Views into the caller's text when the generator borrows it.
  std::string_view text;
  LineCol start, end;  // end exclusive
  bool point = false;  // a lexical fault: a position, not a range
  std::string message;
};

struct Options {
  Table table = Table::Map;
  Family family = Family::Sip;
  std::string_view key_type;
  std::string_view value_type;  // ignored for a set
  // The fast and ordered families only: keys that a lookup finds in any
  // ASCII case (`#![ignore_ascii_case]`), of a text or byte key type,
  // written as `zuk::IgnoreAsciiCase(KEY)`.
  bool ignore_ascii_case = false;
  // false: the caller keeps every text alive until the generator is gone,
  // and the generator keeps views of them instead of copies.
  bool copy_texts = true;
  Lang lang = Lang::Rust;
  // C++ only: the table's name and its namespace (`a::b`, empty for the
  // global one). The caller checks them (zuk-gen does).
  std::string_view cpp_name;
  std::string_view cpp_namespace;
};

// One line of zuk-gen input, without its line end.
struct Line {
  std::string_view key;    // up to the tab that ends it
  std::string_view value;  // after that tab; empty for a set
  bool split = false;      // a map line whose key was followed by a tab
};

// Skipped lines: blank, or a `//` comment after optional whitespace.
bool is_skipped(std::string_view line);
// A map line is split at the first tab that follows a complete key: the
// shortest prefix ending before a tab that lexes (so a tab inside a string
// key is part of it). A set line is all key.
Line split_line(std::string_view line, Table table);

// Called with a short description of the step that starts.
using Progress = std::function<void(const char* step)>;
// Takes the table's text piece by piece.
using Sink = std::function<void(std::string_view text)>;

class Generator {
 public:
  explicit Generator(const Options& options);
  ~Generator();
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;

  // Checks one entry; a set ignores the value. Returns whether it has no
  // fault; faults are appended to errors(). An entry whose key is sound is
  // kept for the duplicate check even when its value is not.
  bool add(std::string_view key, std::string_view value);
  // The same for a key given as its value: written as a literal of the
  // declared key type (a byte string as `b"..."`, or as `[..]` for `[u8; N]`).
  bool add_value(const ParsedKey& key, std::string_view value);
  // One line of zuk-gen input; a map line without a tab after its key is a
  // fault of the line.
  bool add_line(const Line& line);

  // Every fault so far, in the order found. A fault of the key or value type
  // is found on construction and makes every entry fail without a fault of
  // its own.
  const std::vector<Diagnostic>& errors() const { return errors_; }
  const std::vector<Diagnostic>& type_errors() const;
  size_t offered() const { return offered_; }
  // Entries kept for the table (those with a sound key).
  size_t kept() const;
  // Room for `entries` more, when their number is known ahead.
  void reserve(size_t entries);

  // `zuk::Map<K, V>` or `zuk::Set<K>` (or the family's own), K and V as
  // written in the table; K is `zuk::IgnoreAsciiCase<..>` when it ignores
  // ASCII case (`zuk::map<K, V>` and the like for C++).
  std::string table_type() const;

  // The whole-table check (duplicate keys), then, if no fault was found
  // here or before, the search and the table expression (for C++ the whole
  // header), handed to `sink`
  // in pieces. Returns false with the faults in `errors` (all of them,
  // sorted by entry) otherwise; the sink is called only once all checks
  // passed. May throw Panic.
  bool finish(const Sink& sink, std::vector<Diagnostic>& errors,
              const Progress& progress = {}) const;
  // The same, the expression appended to `out`.
  bool finish(std::string& out, std::vector<Diagnostic>& errors,
              const Progress& progress = {}) const;

  struct Impl;

 private:
  bool add_entry(std::string_view key, const std::string_view* value);
  // The search and the table of the fast and ordered families.
  bool finish_fast(const Sink& sink, const Progress& progress) const;

  std::unique_ptr<Impl> impl_;
  std::vector<Diagnostic> errors_;
  size_t offered_ = 0;
};

// A name a C++ header may declare: an identifier that is no keyword and not
// reserved to the implementation; and `a::b::c` of such names.
bool is_cpp_identifier(std::string_view name);
bool is_cpp_namespace(std::string_view name);

// `entry 3 ("amp"): MESSAGE`, the form a build script reports faults in:
// the entry's index and key as written, where in the value for a fault
// there, then the message. Type faults are their message alone.
std::string describe(const Diagnostic& d);

}  // namespace zuk::codegen
