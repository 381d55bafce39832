// Every key of tables/*.tsv, spelled here in C++, is found with its value
// (the entry's line number among the keys) in both families; keys that are
// not in a table are not found; and a table is a constant expression.
#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "fast/arrays.hpp"
#include "fast/bool.hpp"
#include "fast/bytes.hpp"
#include "fast/chars.hpp"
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
static_assert(e2e::sip::STR.at("a\0b"sv) == 3 && e2e::fast::STR.at("a\0b"sv) == 3);
static_assert(!e2e::sip::STR.contains("a") && !e2e::fast::STR.contains("a"));
static_assert(e2e::fast::CHARS.at(U'\U0001F600') == 4);
static_assert(e2e::sip::I64.find(-5) != e2e::sip::I64.end());
static_assert(e2e::fast::WORDS.contains("while") && !e2e::fast::WORDS.contains("do"));
static_assert(e2e::sip::VOWELS.size() == 5 && !e2e::sip::VOWELS.contains(U'y'));
static_assert(e2e::sip::EMPTY.empty() && !e2e::fast::EMPTY.contains(""));

namespace {

int failures = 0;

void fail(const char* table, const char* what, std::size_t i) {
  std::printf("FAIL %s: %s (key %zu)\n", table, what, i);
  ++failures;
}

// `keys[i]` has value i + 1; every entry is one of them, found where it is;
// none of `absent` is found.
template <class Map, class K = typename Map::key_type>
void check_map(const char* name, const Map& map, const std::vector<K>& keys,
               const std::vector<K>& absent) {
  if (map.size() != keys.size()) fail(name, "size", map.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto it = map.find(keys[i]);
    if (it == map.end()) {
      fail(name, "key not found", i);
      continue;
    }
    if (!(it->first == keys[i]) || it->second != i + 1) fail(name, "wrong entry", i);
    if (!map.contains(keys[i]) || map.at(keys[i]) != i + 1) fail(name, "contains or at", i);
  }
  std::size_t n = 0;
  for (const auto& entry : map) {
    if (map.find(entry.first) != &entry) fail(name, "an entry not found in its slot", n);
    ++n;
  }
  if (n != keys.size()) fail(name, "iteration", n);
  for (std::size_t i = 0; i < absent.size(); ++i) {
    if (map.contains(absent[i]) || map.find(absent[i]) != map.end())
      fail(name, "absent key found", i);
    try {
      (void)map.at(absent[i]);
      fail(name, "at of an absent key", i);
    } catch (const std::out_of_range&) {
    }
  }
}

template <class Set, class K = typename Set::key_type>
void check_set(const char* name, const Set& set, const std::vector<K>& keys,
               const std::vector<K>& absent) {
  if (set.size() != keys.size()) fail(name, "size", set.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto it = set.find(keys[i]);
    if (it == set.end() || !(*it == keys[i])) fail(name, "key not found", i);
  }
  for (std::size_t i = 0; i < absent.size(); ++i) {
    if (set.contains(absent[i])) fail(name, "absent key found", i);
  }
}

using bytes3 = std::array<std::uint8_t, 3>;
using bytes2 = std::array<std::uint8_t, 2>;
constexpr auto i128_min = static_cast<zuk::int128>(static_cast<zuk::uint128>(1) << 127);
constexpr auto u128_max = ~static_cast<zuk::uint128>(0);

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

}  // namespace

int main() {
  CHECK_FAMILY(e2e::sip)
  CHECK_FAMILY(e2e::fast)
  if (failures != 0) return 1;
  std::puts("e2e: every table of both families checked");
  return 0;
}
