// The fast family's test vectors: hashes of every key kind, the table rules,
// and whole tables from generate_fast_hash. The runtime crate checks the same
// file (rust/zuk/tests/fast_hash.rs), so both sides agree bit for bit, and a
// change to the hash, the rules or the search shows up here first.
//
// ZUK_UPDATE_FIXTURES=1 zuk_generator_tests --gtest_filter=FastVectors.*
// rewrites the file instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fast_test_support.hpp"

namespace zuk {
namespace {

using test_support::AnyKey;

// ZUK_FIXTURES has to be a string literal macro that names the fixture directory, since the path
// is joined at run time from it.
const std::string kFixture = std::string(ZUK_FIXTURES) + "/fast_vectors.txt";

// Standard streams have no portable operator for 128-bit integers, so the digits are taken from
// the low end and put in front. The loop tests after its first step, so 0 gives "0" and not an
// empty string.
std::string decimal(unsigned __int128 v) {
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return out;
}

// The magnitude is taken in unsigned arithmetic, because the lowest value has no positive
// counterpart in __int128. For -2 the cast gives 2^128 - 2, and 0 minus that wraps to 2, so the
// result is "-2".
std::string decimal(__int128 v) {
  return v < 0
             ? "-" + decimal(static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v))
             : decimal(static_cast<unsigned __int128>(v));
}

template <class Bytes>
std::string hex(const Bytes& bytes) {
  // Without the dash an empty value would leave its column blank, and a reader that splits the
  // line at spaces would take the seed for the value.
  if (bytes.empty()) return "-";
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // The loop variable is unsigned because plain char may be signed: 0xc3 would turn negative and
  // index kDigits before its start. As unsigned it gives 'c' and then '3'.
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// KIND VALUE, as the fixture writes a key.
std::string describe(const AnyKey& k) {
  // One overload for each alternative of AnyKey, so a new alternative there needs one here too.
  // The casts choose between the two decimal overloads; a narrow integer passed as it is would be
  // ambiguous.
  struct Visitor {
    std::string operator()(const std::string& s) const { return "str " + hex(s); }
    std::string operator()(const std::vector<uint8_t>& b) const { return "bytes " + hex(b); }
    std::string operator()(char32_t c) const {
      return "char " + decimal(static_cast<unsigned __int128>(c));
    }
    std::string operator()(bool b) const { return std::string("bool ") + (b ? "1" : "0"); }
    std::string operator()(uint8_t v) const {
      return "u8 " + decimal(static_cast<unsigned __int128>(v));
    }
    std::string operator()(int16_t v) const { return "i16 " + decimal(static_cast<__int128>(v)); }
    std::string operator()(uint32_t v) const {
      return "u32 " + decimal(static_cast<unsigned __int128>(v));
    }
    std::string operator()(int64_t v) const { return "i64 " + decimal(static_cast<__int128>(v)); }
    std::string operator()(uint64_t v) const {
      return "u64 " + decimal(static_cast<unsigned __int128>(v));
    }
    std::string operator()(unsigned __int128 v) const { return "u128 " + decimal(v); }
  };
  return std::visit(Visitor{}, k.value);
}

// The remaining kinds, which AnyKey does not hold.
template <class T>
void hash_line(std::ostream& out, const char* kind, T v, uint64_t seed) {
  std::string value;
  // The signedness of T picks the widening. An int8_t of -1 goes through __int128 and prints "-1";
  // widened to unsigned it would print 2^128 - 1.
  if constexpr (std::is_signed_v<T>)
    value = decimal(static_cast<__int128>(v));
  else
    value = decimal(static_cast<unsigned __int128>(v));
  // The hash is taken of v in its own type T, while the kind is only text, so the caller must pass
  // a name that matches T.
  out << "hash " << kind << " " << value << " " << seed << " " << fast_hash(v, seed) << "\n";
}

template <class T>
AnyKey any(T v) {
  AnyKey k;
  // T is deduced from the argument, and an exact match decides which alternative the variant
  // holds. The type of the expression at the call therefore fixes the kind written to the fixture.
  k.value = std::move(v);
  return k;
}

std::vector<AnyKey> strings(std::initializer_list<const char*> texts) {
  std::vector<AnyKey> keys;
  // The conversion to std::string makes these text keys; it reads up to the first NUL, so a text
  // with an embedded NUL would be cut.
  for (const char* t : texts) keys.push_back(any(std::string(t)));
  return keys;
}

// Builds the whole fixture as one string. Nothing here may depend on time, addresses or unordered
// containers, since the test compares the result line by line with a stored file.
std::string vectors() {
  std::ostringstream out;
  out << "# Fast family test vectors, written by generator/tests/fast_vectors_test.cpp\n"
         "# (ZUK_UPDATE_FIXTURES=1 rewrites them) and checked by rust/zuk/tests/fast_hash.rs.\n"
         "# Numbers are decimal; byte strings and text are hex, '-' when empty.\n"
         "#\n"
         "# hash KIND VALUE SEED HASH\n"
         "# rule HASH BUCKETS N PILOT -> BUCKET SLOT TAG\n"
         "# pilot INDEX D N -> PILOT\n"
         "# table NAME SEED N, then: pilots P..., and one line per key in entry order:\n"
         "#   key KIND VALUE SLOT TAG\n"
         "# end RECORDS: the number of records above, so that a cut file fails\n";

  const uint64_t seeds[] = {3213172566270843353ULL, 0x0123456789abcdefULL};
  out << "\n# Byte strings of every length up to 40 and one of 100, and text.\n";
  for (uint64_t seed : seeds) {
    // Lengths 0 to 40 stand for themselves and the last step, 41, stands for the string of 100
    // bytes.
    for (size_t len = 0; len <= 41; ++len) {
      std::vector<uint8_t> b(len == 41 ? 100 : len);
      // The first byte equals the length, so no nonempty string here is a prefix of another. A
      // length of 3 gives 3, 40, 77; the cast wraps larger sums modulo 256.
      for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 37 + b.size());
      out << "hash " << describe(any(b)) << " " << seed << " "
          << test_support::fast_hash(any(b), seed) << "\n";
    }
    for (const AnyKey& k : strings(
             {"", "a", "abc", "key12345", "hello, world", "Americanizations", "the quick brown fox",
              "h\xc3\xa9llo", "\xe6\x97\xa5\xe6\x9c\xac", "a string of thirty-three bytes..."}))
      out << "hash " << describe(k) << " " << seed << " " << test_support::fast_hash(k, seed)
          << "\n";
  }
  out << "\n# Integers, chars and bools.\n";
  for (uint64_t seed : seeds) {
    // The cast selects the char32_t overload. Left as uint32_t, the value would be hashed as a u32
    // under the label "char".
    for (uint32_t c : {0u, 97u, 0xe9u, 0x1f600u, 0x10ffffu})
      out << "hash char " << c << " " << seed << " " << fast_hash(static_cast<char32_t>(c), seed)
          << "\n";
    out << "hash bool 0 " << seed << " " << fast_hash(false, seed) << "\n";
    out << "hash bool 1 " << seed << " " << fast_hash(true, seed) << "\n";
    // The type of the loop variable, not of the list, becomes T in hash_line, so it must agree
    // with the kind beside it. The values take in both ends of each range where the width allows
    // mistakes in sign or extension.
    for (uint8_t v : {0, 1, 97, 255}) hash_line(out, "u8", v, seed);
    for (int8_t v : {-128, -1, 0, 127}) hash_line(out, "i8", v, seed);
    for (uint16_t v : {0, 0x1234, 65535}) hash_line(out, "u16", v, seed);
    for (int16_t v : {-32768, -2, 300}) hash_line(out, "i16", v, seed);
    for (uint32_t v : {0u, 97u, 0x01020304u, 0xffffffffu}) hash_line(out, "u32", v, seed);
    for (int32_t v : {INT32_MIN, -1, 5}) hash_line(out, "i32", v, seed);
    for (uint64_t v : {uint64_t{0}, uint64_t{1}, uint64_t{1} << 63, ~uint64_t{0}})
      hash_line(out, "u64", v, seed);
    for (int64_t v : {INT64_MIN, int64_t{-1}, int64_t{1234567890123}})
      hash_line(out, "i64", v, seed);
    const unsigned __int128 one = 1;
    // These cover the low half alone, the high half alone, every bit set, and a value whose top
    // byte is 0xab and whose low bytes are 1 and 2, so that swapped halves or bytes would show.
    for (unsigned __int128 v : {one, one << 64, ~(one - 1), ((one * 0xab) << 120) | 0x0102})
      hash_line(out, "u128", v, seed);
    // The middle value is the lowest __int128. It is built as -2^126 times 2, because 2^127 itself
    // does not fit the signed type.
    for (__int128 v : {static_cast<__int128>(-2), -static_cast<__int128>(one << 126) * 2,
                       static_cast<__int128>(7)})
      hash_line(out, "i128", v, seed);
  }

  out << "\n# The table rules.\n";
  // The standard fixes the output of mt19937_64 for a given seed, so these records are the same on
  // every platform. Plain remainders keep it so; the library's distributions may differ between
  // implementations. Adding, dropping or reordering a draw changes the records after it.
  std::mt19937_64 rng(1);
  for (uint32_t n : {1u, 2u, 6u, 1000u, 65537u, 4294967294u}) {
    for (int i = 0; i < 4; ++i) {
      const uint64_t h = rng();
      const uint32_t buckets = fast_bucket_count(n);
      const uint32_t index = static_cast<uint32_t>(rng() % 256);
      // The remainder keeps d below n, the same range that the search walks through.
      const uint32_t d = static_cast<uint32_t>(rng() % n);
      // The first of four cases for each n takes pilot 0 directly instead of one made by
      // fast_pilot. Its index and d are drawn all the same, so the random sequence stays in step.
      const uint64_t pilot = i == 0 ? 0 : fast_pilot(index, d, n);
      // The tag is widened to int because a stream would write an 8-bit value as a character.
      out << "rule " << h << " " << buckets << " " << n << " " << pilot << " -> "
          << fast_bucket(h, buckets) << " " << fast_slot(h, pilot, n) << " " << int{fast_tag(h)}
          << "\n";
    }
  }
  // Several triples use the largest displacement allowed, d = n - 1, as with 999 of 1000; the last
  // does so close to the 32-bit limit.
  for (auto [index, d, n] : std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
           {0, 0, 1}, {3, 17, 1000}, {255, 999, 1000}, {1, 1, 3}, {7, 4294967293u, 4294967294u}})
    out << "pilot " << index << " " << d << " " << n << " -> " << fast_pilot(index, d, n) << "\n";

  out << "\n# Whole tables.\n";
  std::vector<std::pair<std::string, std::vector<AnyKey>>> tables;
  {
    std::vector<AnyKey> k23, u32, i64, bytes, chars, wide;
    for (int i = 0; i < 23; ++i) k23.push_back(any("k" + std::to_string(i)));
    for (uint32_t i = 0; i < 50; ++i) u32.push_back(any(i * 1000));
    // The minus applies to the first factor, so the keys are 0, -1000003, -4000012 and so on.
    // Squares of distinct nonnegative numbers differ, which keeps the keys distinct.
    for (int64_t i = 0; i < 30; ++i) i64.push_back(any(-i * i * 1000003));
    // Each key repeats its own length as the byte, so 3 gives 03 03 03, and the first key is
    // empty.
    for (size_t len = 0; len <= 30; ++len)
      bytes.push_back(any(std::vector<uint8_t>(len, static_cast<uint8_t>(len))));
    for (char32_t c = U'a'; c <= U'z'; ++c) chars.push_back(any(c));
    // Both halves of the key vary with i: for i = 2 the value is 2 * 2^64 + 6.
    for (unsigned i = 0; i < 20; ++i)
      wide.push_back(any((static_cast<unsigned __int128>(i) << 64) | (i * 3)));
    tables = {{"one", strings({"only"})},
              {"k23", k23},
              {"words", strings({"apple",
                                 "banana",
                                 "cherry",
                                 "date",
                                 "elderberry",
                                 "fig",
                                 "grape",
                                 "honeydew",
                                 "kiwi",
                                 "lemon",
                                 "mango",
                                 "nectarine",
                                 "orange",
                                 "papaya",
                                 "quince",
                                 "raspberry",
                                 "strawberry",
                                 "tangerine",
                                 "ugli",
                                 "vanilla",
                                 "watermelon",
                                 "h\xc3\xa9llo",
                                 "\xe6\x97\xa5\xe6\x9c\xac",
                                 "an altogether longer key, past sixteen bytes"})},
              {"u32", u32},
              {"i64", i64},
              {"bytes", bytes},
              {"char", chars},
              {"u128", wide},
              {"bool", {any(false), any(true)}}};
  }
  for (const auto& [name, keys] : tables) {
    // The seed is an outcome of the search, not an input, so it is written with the table for a
    // reader to hash the keys again.
    const FastState s = generate_fast_hash(std::span<const AnyKey>(keys));
    out << "table " << name << " " << s.seed << " " << keys.size() << "\npilots";
    for (uint64_t p : s.pilots) out << " " << p;
    out << "\n";
    std::vector<size_t> slot_of(keys.size());
    // The state maps slots to entries, while the records are in entry order, so the map is
    // inverted. With slots {2, 0, 1}, entry 2 has slot 0, entry 0 slot 1 and entry 1 slot 2. Tags
    // are indexed by slot and are therefore read through slot_of.
    for (size_t slot = 0; slot < s.slots.size(); ++slot) slot_of[s.slots[slot]] = slot;
    for (size_t i = 0; i < keys.size(); ++i)
      out << "key " << describe(keys[i]) << " " << slot_of[i] << " " << int{s.tags[slot_of[i]]}
          << "\n";
  }
  const std::string text = out.str();
  size_t records = 0;
  // The text must end in a newline. The last find then gives size - 1 and the loop stops at size;
  // without it find would return npos, npos + 1 would be 0, and the count would start over without
  // end.
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
    records += text[at] != '#' && text[at] != '\n';
  // Counted are lines that begin with neither '#' nor a newline, so the one table of 23 keys gives
  // 25: its table line, its pilots line and 23 keys. The end line does not count itself.
  return text + "\nend " + std::to_string(records) + "\n";
}

TEST(FastVectors, MatchTheFixture) {
  const std::string expected = vectors();
  // Only the presence of the variable matters, so even an empty value rewrites the file. The skip
  // leaves the test there and reports it as skipped, since nothing was compared.
  if (std::getenv("ZUK_UPDATE_FIXTURES")) {
    std::ofstream(kFixture) << expected;
    GTEST_SKIP() << "rewrote " << kFixture;
  }
  std::ifstream in(kFixture);
  ASSERT_TRUE(in) << kFixture;
  std::istringstream want(expected);
  std::string got_line, want_line;
  // Comparing by line makes a failure name the first line that differs instead of printing two
  // whole files. The assertions stop there, as later lines would add little.
  for (int line = 1; std::getline(want, want_line); ++line) {
    ASSERT_TRUE(std::getline(in, got_line)) << kFixture << " ends at line " << line;
    ASSERT_EQ(got_line, want_line) << kFixture << ":" << line;
  }
  // The loop ends with the expected text, so surplus lines in the file need this check of their
  // own.
  EXPECT_FALSE(std::getline(in, got_line)) << kFixture << " has extra lines";
}

}  // namespace
}  // namespace zuk
