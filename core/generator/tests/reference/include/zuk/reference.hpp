// The displacement search done one trial at a time, exactly as the layout is
// defined. Far too slow for large inputs; the fast search in
// try_generate_hash_from must agree with it bit for bit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "zuk/generator.hpp"

namespace zuk {

std::optional<HashState> try_generate_hash_reference(std::span<const Hashes> hashes, uint64_t key);

}  // namespace zuk
