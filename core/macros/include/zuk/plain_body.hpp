// The expansion of a plain body read straight from the input buffer, for
// the huge bodies that are nearly always `KEY => VALUE,` lists of single
// tokens: no token trees, expression nodes or output trees are built.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "zuk/bridge_codec.hpp"
#include "zuk/expand.hpp"

namespace zuk {

// The output buffer of a map, set, fast or ordered expansion whose body is
// plain, or nullopt, and then the general path expands it: for any other
// body or mode, any fault of the buffer, any error of the body and any
// panic. Where it takes a body its output is the general path's, byte for
// byte. Plain means, without groups, attributes or options:
//   key:   a literal, `-` and a literal, `true` or `false`, that is a key
//   value: a literal, `-` and a literal, or a path of plain names (`a::b`)
// each entry `key => value` (`key` in a set), separated by commas, a last
// comma allowed, the keys all distinct and encoded apart.
std::optional<bridge::EncodedBuffer> expand_plain_body(Mode mode, std::span<const uint8_t> input);

}  // namespace zuk
