// Keyed hashing shared by the generator and (bit for bit) the runtime crate.
// The hash itself is the C++ runtime's (zuk/table_hash.hpp), so that tables
// and their C++ lookups cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zuk/table_hash.hpp"

namespace zuk {

// SipHash-1-3 with 128-bit output, streaming, allocation-free: at most seven
// bytes are pending between writes.
// The code is the runtime's, compiled once in siphash.cpp: inlined into
// every encoding it made the core's build slower, not the generator faster.
class SipHasher13 {
 public:
  SipHasher13(uint64_t k0, uint64_t k1) : state_(k0, k1) {}

  void write(const void* data, size_t len);

  struct Output {
    uint64_t h1, h2;
  };
  Output finish128() const;

 private:
  hashing::Sip13 state_;
};

// The three hash words of one key under one hash key.
struct Hashes {
  uint32_t g, f1, f2;
  friend constexpr bool operator==(const Hashes&, const Hashes&) = default;
};

// Key encodings: no type tag, no length, little-endian numbers.
void zuk_hash(bool v, SipHasher13& h);
void zuk_hash(char32_t v, SipHasher13& h);
void zuk_hash(int8_t v, SipHasher13& h);
void zuk_hash(int16_t v, SipHasher13& h);
void zuk_hash(int32_t v, SipHasher13& h);
void zuk_hash(int64_t v, SipHasher13& h);
void zuk_hash(__int128 v, SipHasher13& h);
void zuk_hash(uint8_t v, SipHasher13& h);
void zuk_hash(uint16_t v, SipHasher13& h);
void zuk_hash(uint32_t v, SipHasher13& h);
void zuk_hash(uint64_t v, SipHasher13& h);
void zuk_hash(unsigned __int128 v, SipHasher13& h);
void zuk_hash(std::string_view v, SipHasher13& h);
void zuk_hash(const std::string& v, SipHasher13& h);
void zuk_hash(std::span<const uint8_t> v, SipHasher13& h);
void zuk_hash(const std::vector<uint8_t>& v, SipHasher13& h);
// A pointer (a string literal above all) would otherwise convert to bool.
template <class T>
void zuk_hash(const T*, SipHasher13&) = delete;

template <class T>
concept ZukHash = requires(const T& v, SipHasher13& h) {
  zuk_hash(v, h);
};

// k0 = 0, k1 = key; g = h1 >> 32, f1 = low half of h1, f2 = low half of h2.
template <ZukHash T>
Hashes hash(const T& value, uint64_t key) {
  SipHasher13 h(0, key);
  zuk_hash(value, h);
  SipHasher13::Output out = h.finish128();
  return Hashes{static_cast<uint32_t>(out.h1 >> 32), static_cast<uint32_t>(out.h1),
                static_cast<uint32_t>(out.h2)};
}

// d2 + f1 * d1 + f2, all modulo 2^32.
using hashing::displace;

}  // namespace zuk
