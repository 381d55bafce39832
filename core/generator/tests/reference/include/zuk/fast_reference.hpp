// The fast family's pilot search done one trial at a time, exactly as the
// layout is defined. Far too slow for large inputs; try_generate_fast_from
// must agree with it bit for bit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "zuk/fast_generator.hpp"

namespace zuk {

std::optional<FastState> try_generate_fast_reference(std::span<const uint64_t> hashes,
                                                     uint64_t seed);

}  // namespace zuk
