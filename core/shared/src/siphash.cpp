// SipHash-1-3 in its 128-bit output mode, fed incrementally.
#include "zuk/hash.hpp"

namespace zuk {
namespace {

constexpr uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void sip_round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

inline uint64_t load_le64(const unsigned char* p) {
  uint64_t w = 0;
  for (int i = 0; i < 8; ++i) w |= static_cast<uint64_t>(p[i]) << (8 * i);
  return w;
}

}  // namespace

SipHasher13::SipHasher13(uint64_t k0, uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      // 0xee marks the 128-bit output mode.
      v1_(k1 ^ 0x646f72616e646f6dULL ^ 0xeeULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHasher13::write(const void* data, size_t len) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  length_ += len;

  // Top up the pending word first.
  if (ntail_ != 0) {
    while (len != 0 && ntail_ < 8) {
      tail_ |= static_cast<uint64_t>(*p++) << (8 * ntail_++);
      --len;
    }
    if (ntail_ < 8) return;
    v3_ ^= tail_;
    sip_round(v0_, v1_, v2_, v3_);
    v0_ ^= tail_;
    tail_ = 0;
    ntail_ = 0;
  }

  uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  for (; len >= 8; len -= 8, p += 8) {
    uint64_t m = load_le64(p);
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  v0_ = v0, v1_ = v1, v2_ = v2, v3_ = v3;

  for (size_t i = 0; i < len; ++i) tail_ |= static_cast<uint64_t>(p[i]) << (8 * i);
  ntail_ = static_cast<uint32_t>(len);
}

SipHasher13::Output SipHasher13::finish128() const {
  uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  uint64_t m = tail_ | ((length_ & 0xff) << 56);
  v3 ^= m;
  sip_round(v0, v1, v2, v3);
  v0 ^= m;

  v2 ^= 0xee;
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  uint64_t h1 = v0 ^ v1 ^ v2 ^ v3;

  v1 ^= 0xdd;
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  uint64_t h2 = v0 ^ v1 ^ v2 ^ v3;
  return Output{h1, h2};
}

}  // namespace zuk
