/*
 * Hands the hashes and the key unchanged to the reference search.
 */
#include "zuk/generator.hpp"
#include "zuk/reference.hpp"

namespace zuk {

std::optional<HashState> try_generate_hash_from(std::span<const Hashes> hashes, uint64_t key) {
  return try_generate_hash_reference(hashes, key);
}

}  // namespace zuk
