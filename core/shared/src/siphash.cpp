// SipHash-1-3 in its 128-bit output mode, fed incrementally: the C++
// runtime's constexpr code (zuk/table_hash.hpp), compiled once for the core.
#include "zuk/hash.hpp"

namespace zuk {

void SipHasher13::write(const void* data, size_t len) {
  state_.write(static_cast<const unsigned char*>(data), len);
}

SipHasher13::Output SipHasher13::finish128() const {
  hashing::SipOutput out = state_.finish128();
  return Output{out.h1, out.h2};
}

}  // namespace zuk
