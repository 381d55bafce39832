// Token buffers of the C ABI (format in bridge.h) to and from the token model.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "zuk/error.hpp"
#include "zuk/token_sink.hpp"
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

// An output buffer in one allocation of std::malloc, to be released with
// std::free; never null, also for an empty output.
struct EncodedBuffer {
  uint8_t* data = nullptr;
  size_t size = 0;
};
EncodedBuffer encode_output_buffer(const TokenStream& stream, uint32_t input_trees);

// Writes output records as they come, into one allocation grown with
// realloc (a big buffer is then moved by the kernel's page tables, not
// copied) that the C ABI hands over as it is. Spans and copies are bounded by
// `input_trees` as in encode_output.
class BufferSink final : public TokenSink {
 public:
  explicit BufferSink(uint32_t input_trees, size_t expected_bytes = 0);
  BufferSink(const BufferSink&) = delete;
  BufferSink& operator=(const BufferSink&) = delete;
  ~BufferSink() override;

  void ident(std::string_view text, Span span = Span::call_site()) override;
  void punct(char ch, Spacing spacing, Span span = Span::call_site()) override;
  void literal(std::string_view text, Span span = Span::call_site()) override;
  void u32(uint32_t value) override;
  void u64(uint64_t value) override;
  void open(Delimiter delimiter, Span span = Span::call_site()) override;
  void close() override;
  void tree(const TokenTree& t) override;
  void input_trees(uint32_t first, uint32_t count) override;
  bool takes_input_numbers() const override { return true; }
  using TokenSink::punct;

  EncodedBuffer take();

 private:
  // Room for `n` more bytes, which the put functions then fill.
  void room(size_t n) {
    if (capacity_ - size_ < n) grow(n);
  }
  void grow(size_t n);
  void put8(uint8_t v) { data_[size_++] = v; }
  void put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) data_[size_ + i] = static_cast<uint8_t>(v >> (8 * i));
    size_ += 4;
  }
  void put64(uint64_t v) {
    for (int i = 0; i < 8; ++i) data_[size_ + i] = static_cast<uint8_t>(v >> (8 * i));
    size_ += 8;
  }
  void text(std::string_view s);
  uint32_t handle(Span s) const;
  void one_tree(const TokenTree& t);

  uint32_t input_trees_;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::vector<std::pair<const TokenTree*, const TokenTree*>> stack_;  // tree()'s walk
};

// One expansion of an input buffer (mode numbers as in bridge.h), first
// through the plain body's path when `plain` and it takes the body, then
// through the general path; both give the same bytes for every input that
// the plain path takes. Throws Panic (and bad_alloc) for what zuk_expand
// turns into panic records.
using ExpandResult = std::variant<EncodedBuffer, MalformedBuffer>;
ExpandResult expand_input(uint32_t mode, std::span<const uint8_t> input, bool plain = true);

}  // namespace zuk::bridge
