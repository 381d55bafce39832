// Candidate hash keys: a PCG 128-bit MCG (XSL RR output), its state expanded
// from the 64-bit seed by PCG32 (XSH RR).
#include "zuk/generator.hpp"

namespace zuk {
namespace {

constexpr uint64_t kPcg32Mult = 0x5851F42D4C957F2DULL;
constexpr uint64_t kPcg32Inc = 0xA17654E46FBE17F3ULL;
constexpr unsigned __int128 kMcgMult =
    (static_cast<unsigned __int128>(0x2360ED051FC65DA4ULL) << 64) | 0x4385DF649FCCF645ULL;

constexpr uint32_t rotr32(uint32_t x, unsigned r) {
  r &= 31;
  return r == 0 ? x : (x >> r) | (x << (32 - r));
}

constexpr uint64_t rotr64(uint64_t x, unsigned r) {
  r &= 63;
  return r == 0 ? x : (x >> r) | (x << (64 - r));
}

}  // namespace

CandidateStream::CandidateStream(uint64_t seed) {
  unsigned char buf[16];
  uint64_t s = seed;
  for (int group = 0; group < 4; ++group) {
    s = s * kPcg32Mult + kPcg32Inc;
    uint32_t x = static_cast<uint32_t>(((s >> 18) ^ s) >> 27);
    uint32_t out = rotr32(x, static_cast<unsigned>(s >> 59));
    for (int i = 0; i < 4; ++i) buf[4 * group + i] = static_cast<unsigned char>(out >> (8 * i));
  }
  unsigned __int128 state = 0;
  for (int i = 15; i >= 0; --i) state = (state << 8) | buf[i];
  // The multiplicative generator needs an odd state.
  state_ = state | 1;
}

uint64_t CandidateStream::next() {
  state_ *= kMcgMult;
  unsigned r = static_cast<unsigned>(state_ >> 122);
  return rotr64(static_cast<uint64_t>(state_ >> 64) ^ static_cast<uint64_t>(state_), r);
}

}  // namespace zuk
