// Token buffers of the C ABI (format in bridge.h) to and from the token model.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "zuk/error.hpp"
#include "zuk/tokens.hpp"

namespace zuk::bridge {

enum Tag : uint8_t {
  kGroup = 0x00,
  kIdent = 0x01,
  kPunct = 0x02,
  kLiteral = 0x03,
  kEnd = 0x04,
  kCopy = 0x05,
  kU32 = 0x06,
  kU64 = 0x07,
};

struct DecodedInput {
  TokenStream stream;
  uint32_t trees = 0;  // input trees numbered 0 .. trees-1
};

// The buffer breaks the format: a fault of the shim, not of the user.
struct MalformedBuffer {
  std::string detail;  // what is wrong and at which byte offset
};

// Input tree k gets origin k and span handle k+1. The whole buffer is checked
// first; a well-formed buffer whose groups nest deeper than kMaxNesting yields
// a ParseError at the first group that goes too deep.
using DecodeResult = std::variant<DecodedInput, ParseError, MalformedBuffer>;
DecodeResult decode_input(std::span<const uint8_t> bytes);

// Trees with an origin become COPY records; all others are written out with
// their span handles, literals of the form `{n}u32` / `{n}u64` as U32 / U64.
// `input_trees` bounds the origins and handles that may occur; anything
// outside it throws Panic (a fault of the core).
std::vector<uint8_t> encode_output(const TokenStream& stream, uint32_t input_trees);

// The same bytes in one allocation of std::malloc, to be released with
// std::free; never null, also for an empty output.
struct EncodedBuffer {
  uint8_t* data = nullptr;
  size_t size = 0;
};
EncodedBuffer encode_output_buffer(const TokenStream& stream, uint32_t input_trees);

}  // namespace zuk::bridge
