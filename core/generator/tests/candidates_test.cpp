/*
 * Pins CandidateStream to fixed numbers: the 128-bit state that seeding yields, the first five
 * candidates, and the low bit that stays set as next() advances.
 */
#include <gtest/gtest.h>

#include "zuk/generator.hpp"

namespace zuk {
namespace {

TEST(CandidateStream, SeedingExpandsFixedSeed) {
  CandidateStream stream;
  const unsigned __int128 state = stream.state();
  EXPECT_EQ(static_cast<uint64_t>(state >> 64), 0x6005a907ecf81183ULL);
  EXPECT_EQ(static_cast<uint64_t>(state), 0x783516fe287e2efdULL);

  // The same state as bytes, lowest first: 0xfd is the last byte of the low half, 0x60 the top
  // byte of the high half.
  const uint8_t buffer[16] = {0xfd, 0x2e, 0x7e, 0x28, 0xfe, 0x16, 0x35, 0x78,
                              0x83, 0x11, 0xf8, 0xec, 0x07, 0xa9, 0x05, 0x60};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint8_t>(state >> (8 * i)), buffer[i]) << i;

  EXPECT_EQ(CandidateStream(kFixedSeed).state(), state);
}

TEST(CandidateStream, FirstCandidatesFromFixedSeed) {
  CandidateStream stream;
  for (uint64_t expected : {3213172566270843353ULL, 732231254413039614ULL, 3347381344252206323ULL,
                            6925680744564340301ULL, 3558916427560184125ULL}) {
    EXPECT_EQ(stream.next(), expected);
  }
}

TEST(CandidateStream, StateStaysOdd) {
  // Seeds whose expanded buffer is even get their low bit forced.
  for (uint64_t seed = 0; seed < 64; ++seed) {
    CandidateStream stream(seed);
    for (int i = 0; i < 8; ++i) {
      // Tested before each step, so the first pass sees the state straight from seeding.
      ASSERT_EQ(static_cast<uint64_t>(stream.state()) & 1, 1u) << seed;
      stream.next();
    }
  }
}

}  // namespace
}  // namespace zuk
