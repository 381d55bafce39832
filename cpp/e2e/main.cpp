// Every key of tables/*.tsv, spelled here in C++, is found with its value
// (the entry's line number among the keys) in every family, and an ordered
// table holds them in that order, in either layout (as generated, in slot
// order; converted here to the input order that tables over 65,536 entries
// have, and MANY, generated that large); keys that are not in a table are
// not found; the tables that ignore ASCII case find their keys in other
// cases, and only those; and a table is a constant expression.
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "fast/arrays.hpp"
#include "fast/bool.hpp"
#include "fast/bytes.hpp"
#include "fast/chars.hpp"
#include "fast/ci_arrays.hpp"
#include "fast/ci_bytes.hpp"
#include "fast/ci_str.hpp"
#include "fast/ci_words.hpp"
#include "fast/empty.hpp"
#include "fast/i128.hpp"
#include "fast/i16.hpp"
#include "fast/i32.hpp"
#include "fast/i64.hpp"
#include "fast/i8.hpp"
#include "fast/mixed.hpp"
#include "fast/pairs.hpp"
#include "fast/str.hpp"
#include "fast/u128.hpp"
#include "fast/u16.hpp"
#include "fast/u32.hpp"
#include "fast/u64.hpp"
#include "fast/u8.hpp"
#include "fast/vowels.hpp"
#include "fast/words.hpp"
#include "many_keys.hpp"
#include "ordered/arrays.hpp"
#include "ordered/bool.hpp"
#include "ordered/bytes.hpp"
#include "ordered/chars.hpp"
#include "ordered/ci_arrays.hpp"
#include "ordered/ci_bytes.hpp"
#include "ordered/ci_str.hpp"
#include "ordered/ci_words.hpp"
#include "ordered/empty.hpp"
#include "ordered/i128.hpp"
#include "ordered/i16.hpp"
#include "ordered/i32.hpp"
#include "ordered/i64.hpp"
#include "ordered/i8.hpp"
#include "ordered/many.hpp"
#include "ordered/mixed.hpp"
#include "ordered/pairs.hpp"
#include "ordered/str.hpp"
#include "ordered/u128.hpp"
#include "ordered/u16.hpp"
#include "ordered/u32.hpp"
#include "ordered/u64.hpp"
#include "ordered/u8.hpp"
#include "ordered/vowels.hpp"
#include "ordered/words.hpp"
#include "sip/arrays.hpp"
#include "sip/bool.hpp"
#include "sip/bytes.hpp"
#include "sip/chars.hpp"
#include "sip/empty.hpp"
#include "sip/i128.hpp"
#include "sip/i16.hpp"
#include "sip/i32.hpp"
#include "sip/i64.hpp"
#include "sip/i8.hpp"
#include "sip/mixed.hpp"
#include "sip/pairs.hpp"
#include "sip/str.hpp"
#include "sip/u128.hpp"
#include "sip/u16.hpp"
#include "sip/u32.hpp"
#include "sip/u64.hpp"
#include "sip/u8.hpp"
#include "sip/vowels.hpp"
#include "sip/words.hpp"

using namespace std::literals;

// Constant expressions, in both families.
static_assert(e2e::sip::STR.contains("amp"));
static_assert(e2e::fast::STR.contains("amp"));
// The sv suffix keeps the length of the literal, so the key has three characters. Read as a C
// string it would end at the zero and become "a".
static_assert(e2e::sip::STR.at("a\0b"sv) == 3 && e2e::fast::STR.at("a\0b"sv) == 3);
// "a" is what remains of "a\0b" when it is cut at the zero, so finding it would mean that keys
// lose their tail.
static_assert(!e2e::sip::STR.contains("a") && !e2e::fast::STR.contains("a"));
// Values count from 1 in the order of the keys, and this character is the fourth key of CHARS.
static_assert(e2e::fast::CHARS.at(U'\U0001F600') == 4);
// Comparing iterators must be a constant expression too, not just contains and at.
static_assert(e2e::sip::I64.find(-5) != e2e::sip::I64.end());
static_assert(e2e::fast::WORDS.contains("while") && !e2e::fast::WORDS.contains("do"));
static_assert(e2e::sip::VOWELS.size() == 5 && !e2e::sip::VOWELS.contains(U'y'));
// A table without entries has no slot to look at, so the lookup must answer without reading one.
static_assert(e2e::sip::EMPTY.empty() && !e2e::fast::EMPTY.contains(""));
// Values count from 1 but positions from 0: "a\0b" is the third key, with value 3 and index 2.
static_assert(e2e::ordered::STR.at("amp") == 1 && e2e::ordered::STR.index_of("a\0b"sv) == 2);
// Position 2 holds "while", which has five letters. nth gives an iterator to the key itself in a
// set, hence the arrow to size.
static_assert(e2e::ordered::WORDS.nth(2)->size() == 5 && e2e::ordered::WORDS.back() == "return");
// In an empty table position 0 already equals size, and nth answers that with end.
static_assert(e2e::ordered::EMPTY.nth(0) == e2e::ordered::EMPTY.end());
// The keys are stored as "Content-Type" and "X-FORWARDED-FOR", so one query raises letters and the
// other lowers them.
static_assert(e2e::fast::CI_STR.contains("CONTENT-TYPE") &&
              e2e::fast::CI_STR.at("x-forwarded-for") == 3);
// "[" and "{" differ only in the bit 0x20, like "X" and "x". A fold that flips this bit in any
// byte would take "{X]" for the stored "[x]" or "{x}".
static_assert(e2e::ordered::CI_STR.index_of("Accept") == 1 &&
              !e2e::ordered::CI_STR.contains("{X]"));
// "selec" is one letter short of a key, so folding must not loosen the comparison of lengths.
static_assert(e2e::fast::CI_WORDS.contains("select") && !e2e::fast::CI_WORDS.contains("selec"));
// The braced list becomes the array key type of the table, and it finds the first key, stored in
// capitals.
static_assert(e2e::ordered::CI_ARRAYS.at({'h', 't', 'm', 'l'}) == 1);

// An ordered table in the layout of those over 65,536 entries, converted
// from one in slot order: the entries in input order, and per slot the
// position of the entry there.
template <const auto& Table>
struct in_input_order {
  using table_type = std::remove_cvref_t<decltype(Table)>;
  // Indexed by input position, while indices is indexed by slot. The braces give every element a
  // value before the constructor fills it.
  std::array<typename table_type::value_type, Table.size()> entries{};
  std::array<std::uint32_t, Table.size()> indices{};
  // Table must be in slot order, because order() is empty in the other layout and could not be
  // read here.
  constexpr in_input_order() {
    for (std::size_t i = 0; i < Table.size(); ++i) {
      // nth follows the input order whatever the storage order is, so this sorts the entries back.
      entries[i] = *Table.nth(i);
      // order() maps a position to its slot, and this stores the inverse. With order {2, 0, 1} the
      // result is {1, 2, 0}: slot 0 leads to position 1, slot 1 to position 2 and slot 2 to
      // position 0. As order is a permutation, each slot is written once.
      indices[Table.order()[i]] = static_cast<std::uint32_t>(i);
    }
  }
};
// A variable of its own for each table gives the arrays static storage, so they last as long as
// the table built over them below.
template <const auto& Table>
inline constexpr in_input_order<Table> input_order_data{};
// The type is the same as that of the source table, and only the constructor arguments select the
// layout. The layout() of the source still applies because every key keeps its slot; only the
// place where its entry is stored changes.
template <const auto& Table>
inline constexpr typename in_input_order<Table>::table_type input_order{
    Table.layout(), input_order_data<Table>.indices, input_order_data<Table>.entries};

namespace e2e::wide {
// A reference under the old name lets CHECK_FAMILY and CHECK_FOLDED take e2e::wide like a
// generated namespace. decltype of such a name is a reference type, which has no key_type member,
// so the calls that pass decltype(ns::I8) and the like must also name the key type.
#define ZUK_E2E_WIDE(name) inline constexpr const auto& name = input_order<e2e::ordered::name>;
// Each table that the two macros mention needs a line here, since both are expanded for e2e::wide.
// MANY is left out because it already lies in input order.
ZUK_E2E_WIDE(STR)
ZUK_E2E_WIDE(BYTES)
ZUK_E2E_WIDE(MIXED)
ZUK_E2E_WIDE(ARRAYS)
ZUK_E2E_WIDE(PAIRS)
ZUK_E2E_WIDE(CHARS)
ZUK_E2E_WIDE(I8)
ZUK_E2E_WIDE(I16)
ZUK_E2E_WIDE(I32)
ZUK_E2E_WIDE(I64)
ZUK_E2E_WIDE(I128)
ZUK_E2E_WIDE(U8)
ZUK_E2E_WIDE(U16)
ZUK_E2E_WIDE(U32)
ZUK_E2E_WIDE(U64)
ZUK_E2E_WIDE(U128)
ZUK_E2E_WIDE(BOOL)
ZUK_E2E_WIDE(EMPTY)
ZUK_E2E_WIDE(WORDS)
ZUK_E2E_WIDE(VOWELS)
ZUK_E2E_WIDE(CI_STR)
ZUK_E2E_WIDE(CI_BYTES)
ZUK_E2E_WIDE(CI_ARRAYS)
ZUK_E2E_WIDE(CI_WORDS)
#undef ZUK_E2E_WIDE
}  // namespace e2e::wide

// Generated tables lie in slot order up to 65,536 entries, in input order
// beyond; the converted ones read as they do.
static_assert(!e2e::ordered::STR.order().empty() && e2e::ordered::STR.indices().empty());
// The conversion swaps which array is filled: order serves tables in slot order, indices those in
// input order.
static_assert(e2e::wide::STR.order().empty() && !e2e::wide::STR.indices().empty());
// There is one index for each slot, and there are as many slots as keys.
static_assert(e2e::ordered::MANY.indices().size() == kManyKeys &&
              e2e::ordered::MANY.order().empty());
// The same answers as for e2e::ordered::STR above, now reached through indices.
static_assert(e2e::wide::STR.at("amp") == 1 && e2e::wide::STR.index_of("a\0b"sv) == 2);
// Position 65536 is the first that does not fit in 16 bits. An index cut to 16 bits would become 0
// and lead to the first entry, whose value is 1 and not 65537.
static_assert(e2e::ordered::MANY.at(many_key(65536)) == 65537 &&
              e2e::ordered::MANY.nth(1)->first == many_key(1));

namespace {

// Checks add to this count and go on, so one run reports many mismatches; main turns the count
// into the exit status.
int failures = 0;

// The number is mostly the index of a key or entry, but the size checks pass the size they found,
// which is then printed as the key as well.
void fail(const char* table, const char* what, std::size_t i) {
  std::printf("FAIL %s: %s (key %zu)\n", table, what, i);
  ++failures;
}

// Tells ordered tables from the rest by whether nth(0) compiles, so no list of families has to be
// kept.
template <class Table>
constexpr bool is_ordered = requires(const Table& t) {
  t.nth(0);
};

// An ordered table holds `keys` in their order, at the positions that nth
// and index_of give.
template <class Table, class K>
void check_order(const char* name, const Table& table, const std::vector<K>& keys,
                 const std::vector<K>& absent) {
  // Map entries carry the key in first, while a set entry is the key. The requires test depends on
  // the type of e, so a missing member selects the other branch instead of failing to compile. K
  // must be the exact key type, as a conversion would return a reference to a temporary.
  auto key_of = [](const auto& e) -> const K& {
    if constexpr (requires { e.first; }) {
      return e.first;
    } else {
      return e;
    }
  };
  // Counts the entries passed by the loop, so that each one can be compared with its position.
  std::size_t i = 0;
  for (const auto& e : table) {
    // The bound keeps a table with too many entries from reading past keys; the callers report the
    // wrong size.
    if (i < keys.size() && !(key_of(e) == keys[i])) fail(name, "iteration order", i);
    // Comparing addresses proves that nth reaches the very entry the loop is at, not an equal
    // copy, and that iterator arithmetic agrees with it.
    if (&*table.nth(i) != &e || table.begin() + static_cast<std::ptrdiff_t>(i) != table.nth(i))
      fail(name, "nth", i);
    ++i;
  }
  // A position equal to size is a valid argument and gives end.
  if (table.nth(table.size()) != table.end()) fail(name, "nth past the end", i);
  for (std::size_t j = 0; j < keys.size(); ++j) {
    // index_of returns an optional, and an empty one is unequal to every j, so a key that is not
    // found fails here too.
    if (table.index_of(keys[j]) != j) fail(name, "index_of", j);
  }
  for (std::size_t j = 0; j < absent.size(); ++j) {
    if (table.index_of(absent[j]).has_value()) fail(name, "index_of an absent key", j);
  }
  // EMPTY comes through here as well, and front or back of an empty vector is undefined, so this
  // test has to come first.
  if (!keys.empty() &&
      (!(key_of(table.front()) == keys.front()) || !(key_of(table.back()) == keys.back()) ||
       &*table.rbegin() != &table.back()))
    fail(name, "front, back or rbegin", 0);
}

// `keys[i]` has value i + 1; every entry is one of them, found where it is;
// none of `absent` is found.
template <class Map, class K = typename Map::key_type>
void check_map(const char* name, const Map& map, const std::vector<K>& keys,
               const std::vector<K>& absent) {
  // A wrong size is reported but does not stop the checks below, which show which key is
  // concerned.
  if (map.size() != keys.size()) fail(name, "size", map.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto it = map.find(keys[i]);
    // end must not be dereferenced, so the remaining checks of this key are skipped and the loop
    // goes on with the next one.
    if (it == map.end()) {
      fail(name, "key not found", i);
      continue;
    }
    // The value gives away the position of the key in the table. If keys[2] is found with value 5,
    // the key is right but the entry belongs elsewhere.
    if (!(it->first == keys[i]) || it->second != i + 1) fail(name, "wrong entry", i);
    // contains and at are separate ways into the table, so they are checked apart from find.
    if (!map.contains(keys[i]) || map.at(keys[i]) != i + 1) fail(name, "contains or at", i);
  }
  std::size_t n = 0;
  for (const auto& entry : map) {
    // Goes the other way, from entries to lookups. to_address gives a plain pointer without
    // dereferencing, so this also works when find returns end. A second entry with the same key
    // would fail, because find can return only one of the two addresses.
    if (std::to_address(map.find(entry.first)) != &entry)
      fail(name, "an entry not found in its slot", n);
    ++n;
  }
  // size() is only what the table claims; this compares the entries that iteration really yields.
  if (n != keys.size()) fail(name, "iteration", n);
  for (std::size_t i = 0; i < absent.size(); ++i) {
    if (map.contains(absent[i]) || map.find(absent[i]) != map.end())
      fail(name, "absent key found", i);
    // at must leave by throwing, so reaching the next statement is the failure. Only out_of_range
    // is expected; another exception would pass through and end the program.
    try {
      (void)map.at(absent[i]);
      fail(name, "at of an absent key", i);
    } catch (const std::out_of_range&) {
    }
  }
  // The branch has to be decided at compile time, because check_order calls members that other
  // tables need not have.
  if constexpr (is_ordered<Map>) check_order(name, map, keys, absent);
}

template <class Set, class K = typename Set::key_type>
void check_set(const char* name, const Set& set, const std::vector<K>& keys,
               const std::vector<K>& absent) {
  // Set entries have no value, so position is not tested here; for ordered sets check_order does
  // that.
  if (set.size() != keys.size()) fail(name, "size", set.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto it = set.find(keys[i]);
    // The test for end comes first, so a missing key is reported without dereferencing the
    // iterator.
    if (it == set.end() || !(*it == keys[i])) fail(name, "key not found", i);
  }
  for (std::size_t i = 0; i < absent.size(); ++i) {
    if (set.contains(absent[i])) fail(name, "absent key found", i);
  }
  if constexpr (is_ordered<Set>) check_order(name, set, keys, absent);
}

// A table that ignores ASCII case: each query finds the key `keys[v - 1]`
// as written, v the value paired with the query.
template <class Table, class K = typename Table::key_type>
void check_folded(const char* name, const Table& table, const std::vector<K>& keys,
                  const std::vector<std::pair<K, std::size_t>>& queries) {
  for (std::size_t i = 0; i < queries.size(); ++i) {
    // v counts from 1, like the values in the maps: the query "zz^" is paired with 16 and must
    // find keys[15], which is "ZZ^".
    const auto& [query, v] = queries[i];
    auto it = table.find(query);
    if (it == table.end()) {
      fail(name, "another case not found", i);
      continue;
    }
    // For maps both the value and the key are compared. The key must come back in its stored
    // spelling: "CONTENT-TYPE" finds "Content-Type", not a copy of the query.
    if constexpr (requires { it->second; }) {
      if (it->second != v || !(it->first == keys[v - 1]))
        fail(name, "another case: wrong entry", i);
    } else {
      // A set has no value to compare, so the stored spelling alone identifies the entry.
      if (!(*it == keys[v - 1])) fail(name, "another case: wrong key", i);
    }
  }
}

using bytes4 = std::array<std::uint8_t, 4>;
using bytes3 = std::array<std::uint8_t, 3>;
using bytes2 = std::array<std::uint8_t, 2>;
// No literal is wide enough for this number, so the top bit is set in the unsigned type and then
// converted, which gives the lowest value. Its complement, used below, is the highest.
constexpr auto i128_min = static_cast<zuk::int128>(static_cast<zuk::uint128>(1) << 127);
// Zero with every bit flipped is the highest value, whatever the width.
constexpr auto u128_max = ~static_cast<zuk::uint128>(0);

// Keys must stand in the order of the table, since check_map expects value i + 1 for keys[i]. Some
// literals are split because a hex escape takes every hex digit after it: "\x01f" would be one
// character, where "\x01" "f" is two. The absent keys are near misses: a prefix, a key with one
// more character, a changed last byte, another case, swapped array elements or a number next to a
// key.
#define CHECK_FAMILY(ns)                                                                           \
  check_map(#ns "::STR", ns::STR,                                                                  \
            {"amp"sv, ""sv, "a\0b"sv, "\u00e9t\u00e9"sv, "\U0001F980"sv, "tab\there"sv, "x\\y"sv,  \
             "say \"hi\""sv,                                                                       \
             "\x01"                                                                                \
             "f"sv,                                                                                \
             "\xc3\xa9"                                                                            \
             "1"sv,                                                                                \
             "\?\?="sv, "\x7f"sv, "raw \"quoted\""sv, "a sixteen-byte k"sv,                        \
             "a key longer than sixteen bytes, to take the block path"sv, "line\r\nend"sv},        \
            {"am"sv, "ampx"sv, "a\0"sv, "a\0c"sv, "\0"sv, "Amp"sv, "tab here"sv,                   \
             "a key longer than sixteen bytes, to take the block pat!"sv});                        \
  check_map(#ns "::BYTES", ns::BYTES,                                                              \
            {"ab"sv, "\0\xff"sv, ""sv, "c\\d"sv, "longer key than sixteen bytes"sv, "\0"sv,        \
             "\xc3\xa9"                                                                            \
             "A"sv},                                                                               \
            {"a"sv, "\0\0"sv, "\xff"sv, "ba"sv});                                                  \
  check_map(#ns "::MIXED", ns::MIXED,                                                              \
            {"text"sv,                                                                             \
             "\xff\0"                                                                              \
             "bytes"sv,                                                                            \
             "\U0001F980"sv},                                                                      \
            {"tex"sv, "\xff"sv});                                                                  \
  check_map(#ns "::ARRAYS", ns::ARRAYS,                                                            \
            {bytes3{1, 2, 3}, bytes3{0x61, 98, 255}, bytes3{0, 0, 0}, bytes3{255, 255, 255}},      \
            {bytes3{1, 2, 4}, bytes3{3, 2, 1}, bytes3{0, 0, 1}});                                  \
  check_map(#ns "::PAIRS", ns::PAIRS, {bytes2{'a', 'b'}, bytes2{0, 255}},                          \
            {bytes2{'b', 'a'}, bytes2{255, 0}});                                                   \
  check_map(#ns "::CHARS", ns::CHARS,                                                              \
            {U'a', U'\n', U'\u00e9', U'\U0001F600', U'\'', U'"', U'?', U'\\', U'\0'},              \
            {U'b', U'A', U'\u00c9', U'\U0001F601'});                                               \
  check_map<decltype(ns::I8), std::int8_t>(#ns "::I8", ns::I8, {-128, 127, 0, -1}, {1, -127});     \
  check_map<decltype(ns::I16), std::int16_t>(#ns "::I16", ns::I16, {-32768, 32767, -5},            \
                                             {5, -1, 0});                                          \
  check_map<decltype(ns::I32), std::int32_t>(#ns "::I32", ns::I32,                                 \
                                             {-2147483647 - 1, 2147483647, 0, 0x7f}, {1, -1});     \
  check_map<decltype(ns::I64), std::int64_t>(#ns "::I64", ns::I64,                                 \
                                             {-9223372036854775807 - 1, 9223372036854775807, -5},  \
                                             {5, 0, -9223372036854775807});                        \
  check_map<decltype(ns::I128), zuk::int128>(#ns "::I128", ns::I128, {i128_min, ~i128_min, -1, 5}, \
                                             {0, 1, -5});                                          \
  check_map<decltype(ns::U8), std::uint8_t>(#ns "::U8", ns::U8, {'a', 255, 0x10, 0}, {1, 'b'});    \
  check_map<decltype(ns::U16), std::uint16_t>(#ns "::U16", ns::U16, {65535, 1000}, {0, 999});      \
  check_map<decltype(ns::U32), std::uint32_t>(#ns "::U32", ns::U32, {4294967295u, 0, 5}, {1, 4});  \
  check_map<decltype(ns::U64), std::uint64_t>(#ns "::U64", ns::U64, {18446744073709551615u, 7},    \
                                              {0, 8});                                             \
  check_map<decltype(ns::U128), zuk::uint128>(#ns "::U128", ns::U128,                              \
                                              {u128_max, 15, static_cast<zuk::uint128>(1) << 64},  \
                                              {0, 16, u128_max - 1});                              \
  check_map(#ns "::BOOL", ns::BOOL, {true, false}, {});                                            \
  check_map(#ns "::EMPTY", ns::EMPTY, {}, {""sv, "a"sv});                                          \
  check_set(#ns "::WORDS", ns::WORDS, {"if"sv, "else"sv, "while"sv, "for"sv, "return"sv},          \
            {"do"sv, "If"sv, ""sv});                                                               \
  check_set(#ns "::VOWELS", ns::VOWELS, {U'a', U'e', U'i', U'o', U'u'}, {U'y', U'A'});

// Non-ASCII bytes are compared exactly: U+00C9 and U+00E9, or the bytes
// 0xC9 and 0xE9, differ only in the bit that ASCII case flips, and stay
// different keys; so do "[" and "{", "@" and "`", "^" and "~".
const std::vector<std::string_view> kFoldedStr = {
    "Content-Type"sv,
    "accept"sv,
    "X-FORWARDED-FOR"sv,
    "\u00c9t\u00e9"sv,
    "\u00e9t\u00e9"sv,
    "[x]"sv,
    "{x}"sv,
    "@"sv,
    "`"sv,
    ""sv,
    "a\0B"sv,
    "A Key Longer Than Sixteen Bytes, In Mixed Case"sv,
    "Sixteen-Byte-Key"sv,
    "Nine-Byte"sv,
    "\U0001F980"sv,
    "ZZ^"sv};
// The order fixes the numbers in the queries below: "ab\0CD" is the fifth key, so "AB\0cd" is
// paired with 5.
const std::vector<std::string_view> kFoldedBytes = {
    "GIF8"sv, "\x89PNG"sv, "\xc9"sv, "\xe9"sv, "ab\0CD"sv, "MiXeD bytes, \xff\xfe, more than 16"sv};
// The last two keys differ in each byte by exactly 0x20, as 0x40 and 0x60 do, yet none of these
// bytes is a letter. A fold applied to all bytes would merge the two.
const std::vector<bytes4> kFoldedArrays = {{'H', 'T', 'M', 'L'},  {'j', 's', 'o', 'n'},
                                           {0xc9, 'a', 'b', 'c'}, {0xe9, 'a', 'b', 'c'},
                                           {'@', '[', '\\', ']'}, {'`', '{', '|', '}'}};
// The space in two of the keys is not a letter and must match exactly, so "group_by" is expected
// to be absent.
const std::vector<std::string_view> kFoldedWords = {"SELECT"sv, "from"sv, "Where"sv, "GROUP BY"sv,
                                                    "order by"sv};

// check_map first looks up the keys as written, then check_folded tries other cases. Several
// absent keys differ from a stored one by 0x20 in a byte that is not an ASCII letter: 0xa9 for
// 0x89 before "PNG", "~" for "^", or 0xdf for 0xff. It can be expanded only for namespaces that
// have the CI_ tables.
#define CHECK_FOLDED(ns)                                                                           \
  check_map(#ns "::CI_STR", ns::CI_STR, kFoldedStr,                                                \
            {"\u00c9T\u00c9"sv, "[X}"sv, "{X]"sv, "a\0b\0"sv, "a\0"sv, "ZZ~"sv, "@ "sv,            \
             "A Key Longer Than Sixteen Bytes, In Mixed Casf"sv, "Sixteen-Byte-Ke"sv,              \
             "Nine-Bytes"sv, "\U0001F981"sv, "content_type"sv});                                   \
  check_folded(#ns "::CI_STR", ns::CI_STR, kFoldedStr,                                             \
               {{"content-type"sv, 1},                                                             \
                {"CONTENT-TYPE"sv, 1},                                                             \
                {"ACCEPT"sv, 2},                                                                   \
                {"x-Forwarded-For"sv, 3},                                                          \
                {"\u00c9T\u00e9"sv, 4},                                                            \
                {"\u00e9T\u00e9"sv, 5},                                                            \
                {"[X]"sv, 6},                                                                      \
                {"{X}"sv, 7},                                                                      \
                {"a\0b"sv, 11},                                                                    \
                {"a key longer than sixteen bytes, in mixed case"sv, 12},                          \
                {"A KEY LONGER THAN SIXTEEN BYTES, IN MIXED CASE"sv, 12},                          \
                {"sixteen-byte-key"sv, 13},                                                        \
                {"NINE-BYTE"sv, 14},                                                               \
                {"zz^"sv, 16}});                                                                   \
  check_map(#ns "::CI_BYTES", ns::CI_BYTES, kFoldedBytes,                                          \
            {"\xa9PNG"sv, "\xc9\xc9"sv, "\xe8"sv, "ab\0CE"sv, "gif9"sv,                            \
             "MiXeD bytes, \xdf\xfe, more than 16"sv});                                            \
  check_folded(#ns "::CI_BYTES", ns::CI_BYTES, kFoldedBytes,                                       \
               {{"gif8"sv, 1},                                                                     \
                {"\x89png"sv, 2},                                                                  \
                {"AB\0cd"sv, 5},                                                                   \
                {"mixed BYTES, \xff\xfe, MORE THAN 16"sv, 6}});                                    \
  check_map(#ns "::CI_ARRAYS", ns::CI_ARRAYS, kFoldedArrays,                                       \
            {bytes4{'h', 't', 'm', 'k'}, bytes4{0xc9, 'a', 'b', 'd'}, bytes4{0xa9, 'a', 'b', 'c'}, \
             bytes4{'`', '[', '\\', ']'}, bytes4{'@', '{', '|', '}'}});                            \
  check_folded(#ns "::CI_ARRAYS", ns::CI_ARRAYS, kFoldedArrays,                                    \
               {{bytes4{'h', 't', 'm', 'l'}, 1},                                                   \
                {bytes4{'J', 'S', 'O', 'N'}, 2},                                                   \
                {bytes4{0xc9, 'A', 'B', 'C'}, 3},                                                  \
                {bytes4{0xe9, 'A', 'b', 'C'}, 4}});                                                \
  check_set(#ns "::CI_WORDS", ns::CI_WORDS, kFoldedWords, {"selects"sv, "group_by"sv, ""sv});      \
  check_folded(                                                                                    \
      #ns "::CI_WORDS", ns::CI_WORDS, kFoldedWords,                                                \
      {{"select"sv, 1}, {"FROM"sv, 2}, {"wHERE"sv, 3}, {"Group By"sv, 4}, {"ORDER BY"sv, 5}});

}  // namespace

// Succeeds only if no check has called fail; the static assertions above have already held when
// the program was compiled.
int main() {
  // Each macro expands to several complete statements, so no semicolon follows, and it could not
  // serve as the body of an if without braces.
  CHECK_FAMILY(e2e::sip)
  CHECK_FAMILY(e2e::fast)
  CHECK_FAMILY(e2e::ordered)
  CHECK_FAMILY(e2e::wide)
  CHECK_FOLDED(e2e::fast)
  CHECK_FOLDED(e2e::ordered)
  CHECK_FOLDED(e2e::wide)
  std::vector<std::uint32_t> many, absent;
  // Pushed in index order, because check_map expects key i to have value i + 1 and check_order
  // expects it at position i.
  for (std::uint32_t i = 0; i < kManyKeys; ++i) many.push_back(many_key(i));
  // Takes the number after every seventh key: i = 0, 7, 14 and so on. This relies on many_key
  // never giving two consecutive numbers at these places, or a present key would be listed as
  // absent.
  for (std::uint32_t i = 0; i < kManyKeys; i += 7) absent.push_back(many_key(i) + 1);
  // Tests the input order layout as generated at full size, where the e2e::wide tables test it on
  // small converted ones.
  check_map("e2e::ordered::MANY", e2e::ordered::MANY, many, absent);
  // The details are already printed by fail, so a nonzero status is enough, and the line that
  // reports success is not reached.
  if (failures != 0) return 1;
  std::puts(
      "e2e: every table of every family checked, ordered ones in both layouts, and those that "
      "ignore ASCII case");
  return 0;
}
