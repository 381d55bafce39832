// Key encodings: raw little-endian bytes, no tag, no length, so that keys of
// different types with the same bytes hash alike (the runtime relies on it).
#include "zuk/hash.hpp"

namespace zuk {
namespace {

// Takes the low byte first and shifts, so the bytes come out the same whatever the host's byte
// order: uint16_t 0x1234 is fed as 34 12. U should be unsigned; the signed overloads below cast
// before calling.
template <class U>
void write_le(U v, SipHasher13& h) {
  unsigned char buf[sizeof(U)];
  for (size_t i = 0; i < sizeof(U); ++i) {
    buf[i] = static_cast<unsigned char>(v & 0xff);
    if constexpr (sizeof(U) > 1) v >>= 8;
  }
  h.write(buf, sizeof(U));
}

}  // namespace

void zuk_hash(bool v, SipHasher13& h) { write_le(static_cast<uint8_t>(v ? 1 : 0), h); }
// Four bytes at any value, so U'a' feeds 61 00 00 00 and matches uint32_t 97, not the one-byte
// string "a".
void zuk_hash(char32_t v, SipHasher13& h) { write_le(static_cast<uint32_t>(v), h); }
// The cast to the unsigned type of the same width keeps the two's-complement bits: -1 becomes the
// single byte ff, as for uint8_t 255.
void zuk_hash(int8_t v, SipHasher13& h) { write_le(static_cast<uint8_t>(v), h); }
void zuk_hash(int16_t v, SipHasher13& h) { write_le(static_cast<uint16_t>(v), h); }
void zuk_hash(int32_t v, SipHasher13& h) { write_le(static_cast<uint32_t>(v), h); }
void zuk_hash(int64_t v, SipHasher13& h) { write_le(static_cast<uint64_t>(v), h); }
void zuk_hash(__int128 v, SipHasher13& h) { write_le(static_cast<unsigned __int128>(v), h); }
void zuk_hash(uint8_t v, SipHasher13& h) { write_le(v, h); }
void zuk_hash(uint16_t v, SipHasher13& h) { write_le(v, h); }
void zuk_hash(uint32_t v, SipHasher13& h) { write_le(v, h); }
void zuk_hash(uint64_t v, SipHasher13& h) { write_le(v, h); }
void zuk_hash(unsigned __int128 v, SipHasher13& h) { write_le(v, h); }
// The text's bytes go in unchanged with no terminator, so two strings written in a row leave no
// boundary: "ab" then "c" feeds the same bytes as "a" then "bc".
void zuk_hash(std::string_view v, SipHasher13& h) { h.write(v.data(), v.size()); }
void zuk_hash(const std::string& v, SipHasher13& h) { h.write(v.data(), v.size()); }
void zuk_hash(std::span<const uint8_t> v, SipHasher13& h) { h.write(v.data(), v.size()); }
void zuk_hash(const std::vector<uint8_t>& v, SipHasher13& h) { h.write(v.data(), v.size()); }

}  // namespace zuk
