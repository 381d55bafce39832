/*
 * Pins the digests of SipHasher13, the bytes that typed values feed to it through hash, and the
 * arithmetic of displace. The first tests compare with fixed numbers, which anchor the hasher
 * itself. The encoding tests then use that hasher as the reference: sip digests a byte list
 * written by hand, and hash of the typed value must give the same words. A failure in the
 * encodings alone therefore points to the bytes appended for one type, not to the hasher.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "zuk/hash.hpp"

namespace zuk {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes the key halves in constructor order. hash(value, key) corresponds to k0 = 0 and k1 = key,
// so the encoding tests pass their key second.
SipHasher13::Output sip(uint64_t k0, uint64_t k1, const Bytes& data) {
  SipHasher13 h(k0, k1);
  h.write(data.data(), data.size());
  return h.finish128();
}

// Hashes takes the high half of h1, its low half, then the low half of h2: 0x2134935d is
// 557093725, 0x61d9b40d is 1641657357 and 0x31fb3303 is 838546179.
TEST(SipHasher13, EmptyInputUnderKeyZero) {
  SipHasher13::Output out = SipHasher13(0, 0).finish128();
  EXPECT_EQ(out.h1, 0x2134935d61d9b40dULL);
  EXPECT_EQ(out.h2, 0xb91c5ed031fb3303ULL);
  EXPECT_EQ(hash(std::string_view(), 0), (Hashes{557093725, 1641657357, 838546179}));
}

TEST(SipHasher13, AbcUnderFirstCandidate) {
  constexpr uint64_t key = 3213172566270843353ULL;
  SipHasher13::Output out = sip(0, key, {'a', 'b', 'c'});
  EXPECT_EQ(out.h1, 0x12cb2f29975884a5ULL);
  EXPECT_EQ(out.h2, 0x10acf7995d176d68ULL);
  EXPECT_EQ(hash(std::string_view("abc"), key), (Hashes{315305769, 2539160741, 1561816424}));
  // The key halves in the wrong order give another bucket word.
  EXPECT_EQ(static_cast<uint32_t>(sip(key, 0, {'a', 'b', 'c'}).h1 >> 32), 2727991176u);
}

TEST(SipHasher13, OutputIgnoresHowInputIsSplit) {
  SipHasher13 ab(0, 7);
  ab.write("a", 1);
  ab.write("b", 1);
  EXPECT_EQ(ab.finish128().h1, sip(0, 7, {'a', 'b'}).h1);

  // Every split into three pieces, across word boundaries and through empty
  // appends, of messages up to 40 bytes (so the length byte wraps too).
  for (size_t len : {0, 1, 7, 8, 9, 15, 16, 17, 23, 40}) {
    Bytes msg(len);
    // The bytes are 1, 2, 3 and so on, all different, so a lost, repeated or swapped byte changes
    // the message.
    std::iota(msg.begin(), msg.end(), uint8_t{1});
    SipHasher13::Output whole = sip(3, 0x0123456789abcdefULL, msg);
    // The pieces are [0, i), [i, j) and [j, len). With len 9, i 3 and j 8 they hold 3, 5 and 1
    // bytes, and the second ends exactly on an 8-byte word.
    for (size_t i = 0; i <= len; ++i) {
      for (size_t j = i; j <= len; ++j) {
        SipHasher13 h(3, 0x0123456789abcdefULL);
        h.write(msg.data(), i);
        h.write(msg.data() + i, j - i);
        h.write(msg.data() + j, len - j);
        SipHasher13::Output out = h.finish128();
        // ASSERT leaves the test at the first mismatch, so one broken split does not print
        // hundreds of others.
        ASSERT_EQ(out.h1, whole.h1) << len << " " << i << " " << j;
        ASSERT_EQ(out.h2, whole.h2) << len << " " << i << " " << j;
      }
    }
  }
}

// Each encoding must append exactly these bytes.
TEST(Encodings, AppendTheirLittleEndianBytes) {
  // std::function gives the lambdas one type, so overloads for different value types can share a
  // table and run under several keys.
  struct Case {
    const char* name;
    std::function<Hashes(uint64_t)> value;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"i8 -1", [](uint64_t k) { return hash(int8_t{-1}, k); }, {0xff}},
      {"u8 200", [](uint64_t k) { return hash(uint8_t{200}, k); }, {200}},
      {"i16 -2", [](uint64_t k) { return hash(int16_t{-2}, k); }, {0xfe, 0xff}},
      {"u16 0x1234", [](uint64_t k) { return hash(uint16_t{0x1234}, k); }, {0x34, 0x12}},
      {"i32 -1", [](uint64_t k) { return hash(int32_t{-1}, k); }, {0xff, 0xff, 0xff, 0xff}},
      {"u32 max",
       [](uint64_t k) { return hash(uint32_t{4294967295u}, k); },
       {0xff, 0xff, 0xff, 0xff}},
      {"u32 0x01020304", [](uint64_t k) { return hash(uint32_t{0x01020304}, k); }, {4, 3, 2, 1}},
      {"i64 min", [](uint64_t k) { return hash(INT64_MIN, k); }, {0, 0, 0, 0, 0, 0, 0, 0x80}},
      {"u64",
       [](uint64_t k) { return hash(uint64_t{0x0102030405060708ULL}, k); },
       {8, 7, 6, 5, 4, 3, 2, 1}},
      {"u128 1",
       [](uint64_t k) { return hash(static_cast<unsigned __int128>(1), k); },
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"i128 -2",
       [](uint64_t k) { return hash(static_cast<__int128>(-2), k); },
       {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff}},
      {"u128 high",
       [](uint64_t k) { return hash(static_cast<unsigned __int128>(0xabULL) << 120, k); },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xab}},
      {"true", [](uint64_t k) { return hash(true, k); }, {1}},
      {"false", [](uint64_t k) { return hash(false, k); }, {0}},
      {"char U+1F600", [](uint64_t k) { return hash(U'\U0001F600', k); }, {0x00, 0xf6, 0x01, 0x00}},
      {"str",
       [](uint64_t k) { return hash(std::string_view("h\xc3\xa9!"), k); },
       {'h', 0xc3, 0xa9, '!'}},
      {"string", [](uint64_t k) { return hash(std::string("xy"), k); }, {'x', 'y'}},
      {"span",
       [](uint64_t k) {
         // Zeros at both ends show that the length comes from the span and not from a terminator.
         const uint8_t raw[] = {0, 9, 0};
         return hash(std::span<const uint8_t>(raw), k);
       },
       {0, 9, 0}},
      {"vector",
       [](uint64_t k) {
         return hash(Bytes{5, 6, 7, 8, 9, 10, 11, 12, 13}, k);
       },
       {5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  for (const Case& c : cases) {
    for (uint64_t key : {0ULL, 3213172566270843353ULL}) {
      SipHasher13::Output out = sip(0, key, c.bytes);
      // The high half of h2 does not reach Hashes, so these cases cannot notice a change there.
      Hashes expected{static_cast<uint32_t>(out.h1 >> 32), static_cast<uint32_t>(out.h1),
                      static_cast<uint32_t>(out.h2)};
      EXPECT_EQ(c.value(key), expected) << c.name;
    }
  }
}

TEST(Encodings, SameBytesAcrossTypesHashAlike) {
  for (uint64_t key : {0ULL, 1ULL, 732231254413039614ULL}) {
    const Hashes a = hash(std::string_view("a"), key);
    EXPECT_EQ(a, hash(Bytes{0x61}, key));
    EXPECT_EQ(a, hash(uint8_t{97}, key));
    EXPECT_EQ(a, hash(std::string("a"), key));
    EXPECT_EQ(hash(U'a', key), hash(uint32_t{97}, key));
    EXPECT_EQ(hash(true, key), hash(uint8_t{1}, key));
    EXPECT_EQ(hash(std::string_view(), key), hash(Bytes{}, key));
    EXPECT_EQ(hash(int32_t{-1}, key), hash(uint32_t{4294967295u}, key));
    EXPECT_NE(a, hash(U'a', key));  // no padding, no tag
  }
}

// The values fit first * third + second + fourth, modulo 2 to the 32: 3 * 5 + 4 + 6 is 25. The
// first three wrapping cases below overflow in the sum or in the product, as 0x80000000 * 2 gives
// 0.
TEST(Displace, WrapsModulo2To32) {
  EXPECT_EQ(displace(0xFFFFFFFFu, 1, 1, 0), 0u);
  EXPECT_EQ(displace(0x80000000u, 0, 2, 0), 0u);
  EXPECT_EQ(displace(3, 4, 5, 6), 25u);
  EXPECT_EQ(displace(0, 0xFFFFFFFFu, 0, 3), 2u);
  static_assert(displace(3, 4, 5, 6) == 25);
}

}  // namespace
}  // namespace zuk
