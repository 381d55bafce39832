// Helpers shared by the fast family's generator tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "test_support.hpp"
#include "zuk/fast_generator.hpp"

namespace zuk::test_support {

// The call inside is qualified because this function hides the library's overloads of the same
// name; visit picks the one for the type k holds.
inline uint64_t fast_hash(const AnyKey& k, uint64_t seed) {
  return std::visit([seed](const auto& v) { return zuk::fast_hash(v, seed); }, k.value);
}

// Takes plain keys and AnyKey alike: the using-declaration brings in the library overloads, and
// argument-dependent lookup still finds the AnyKey one above.
template <class T>
std::vector<uint64_t> fast_hash_all(const std::vector<T>& entries, uint64_t seed) {
  using zuk::fast_hash;
  std::vector<uint64_t> out;
  out.reserve(entries.size());
  for (const T& e : entries) out.push_back(fast_hash(e, seed));
  return out;
}

// The layout is a permutation, every entry is found by the slot rule, and
// every slot carries its key's tag.
inline ::testing::AssertionResult is_valid_fast_layout(const FastState& s,
                                                       std::span<const uint64_t> h) {
  const size_t n = h.size();
  if (s.slots.size() != n || s.tags.size() != n)
    return ::testing::AssertionFailure() << "slots or tags have the wrong size";
  // Must come before the loop below, which indexes pilots by bucket.
  if (s.pilots.size() != fast_bucket_count(n))
    return ::testing::AssertionFailure() << "wrong pilot count";
  std::vector<bool> seen(n, false);
  for (size_t idx : s.slots) {
    // With n entries, each below n and none repeated, every index occurs once; slots {2, 0, 2}
    // fails at the second 2.
    if (idx >= n || seen[idx]) return ::testing::AssertionFailure() << "slots is no permutation";
    seen[idx] = true;
  }
  const uint32_t n32 = static_cast<uint32_t>(n), b = fast_bucket_count(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t slot = fast_slot(h[i], s.pilots[fast_bucket(h[i], b)], n32);
    if (s.slots[slot] != i)
      return ::testing::AssertionFailure() << "entry " << i << " not found in slot " << slot;
    // Tags are stored by slot, not by entry index.
    if (s.tags[slot] != fast_tag(h[i]))
      return ::testing::AssertionFailure() << "wrong tag in slot " << slot;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zuk::test_support
