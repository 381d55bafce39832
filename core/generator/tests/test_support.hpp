// Helpers shared by the generator tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "zuk/generator.hpp"

namespace zuk::test_support {

// A key of any of several types, hashed by its payload only, as the macro's
// own key type is.
struct AnyKey {
  std::variant<std::string, std::vector<uint8_t>, char32_t, bool, uint8_t, int16_t, uint32_t,
               int64_t, uint64_t, unsigned __int128>
      value;
};

inline void zuk_hash(const AnyKey& k, SipHasher13& h) {
  std::visit([&h](const auto& v) { zuk::zuk_hash(v, h); }, k.value);
}

inline std::vector<std::string> text_keys(const std::string& prefix, size_t n) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < n; ++i) keys.push_back(prefix + std::to_string(i));
  return keys;
}

template <class T>
std::vector<Hashes> hash_all(const std::vector<T>& entries, uint64_t key) {
  std::vector<Hashes> out;
  for (const T& e : entries) out.push_back(hash(e, key));
  return out;
}

// The layout is a permutation and every entry is found by the slot rule.
inline ::testing::AssertionResult is_valid_layout(const HashState& s, std::span<const Hashes> h) {
  const size_t n = h.size();
  if (s.slots.size() != n) return ::testing::AssertionFailure() << "slots has wrong size";
  if (s.disps.size() != (n + 4) / 5) return ::testing::AssertionFailure() << "disps has wrong size";
  std::vector<bool> seen(n, false);
  for (size_t idx : s.slots) {
    if (idx >= n || seen[idx]) return ::testing::AssertionFailure() << "slots is no permutation";
    seen[idx] = true;
  }
  for (size_t i = 0; i < n; ++i) {
    auto [d1, d2] = s.disps[h[i].g % static_cast<uint32_t>(s.disps.size())];
    uint32_t slot = displace(h[i].f1, h[i].f2, d1, d2) % static_cast<uint32_t>(n);
    if (s.slots[slot] != i)
      return ::testing::AssertionFailure() << "entry " << i << " not found in slot " << slot;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zuk::test_support
