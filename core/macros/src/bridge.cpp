// The C ABI of bridge.h over the expansion pipeline. Nothing leaves
// zuk_expand by unwinding: every exception becomes a panic record, and when
// even that cannot be allocated a static message stands in.
#include "zuk/bridge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "zuk/bridge_codec.hpp"
#include "zuk/expand.hpp"
#include "zuk/panic.hpp"
#include "zuk/plain_body.hpp"

namespace {

// Handed out when even the message cannot be allocated; zuk_free knows it.
constexpr char kOutOfMemory[] = "out of memory";

int32_t give(int32_t status, const void* data, size_t len, uint8_t** output, size_t* output_len) {
  auto* p = static_cast<uint8_t*>(std::malloc(len ? len : 1));
  if (!p) {
    *output = reinterpret_cast<uint8_t*>(const_cast<char*>(kOutOfMemory));
    *output_len = sizeof kOutOfMemory - 1;
    return ZUK_PANIC;
  }
  if (len) std::memcpy(p, data, len);
  *output = p;
  *output_len = len;
  return status;
}

// Must not throw: used from the catch handlers.
int32_t panic_record(std::string_view prefix, std::string_view message, uint8_t** output,
                     size_t* output_len) {
  size_t a = prefix.size(), b = message.size();
  auto* p = static_cast<uint8_t*>(std::malloc(a + b + 1));
  if (!p) return give(ZUK_PANIC, kOutOfMemory, sizeof kOutOfMemory - 1, output, output_len);
  std::memcpy(p, prefix.data(), a);
  std::memcpy(p + a, message.data(), b);
  *output = p;
  *output_len = a + b;
  return ZUK_PANIC;
}

int32_t expand_buffer(uint32_t mode, const uint8_t* input, size_t input_len, uint8_t** output,
                      size_t* output_len) {
  using namespace zuk::bridge;
  if (mode > ZUK_MODE_DERIVE_ORDERED_SET)
    return panic_record("internal error: unknown expansion mode ", std::to_string(mode), output,
                        output_len);
  if (!input && input_len != 0)
    return panic_record("internal error: malformed token buffer: ", "null input", output,
                        output_len);
  ExpandResult r = expand_input(mode, std::span<const uint8_t>(input, input ? input_len : 0));
  if (auto* m = std::get_if<MalformedBuffer>(&r))
    return panic_record("internal error: malformed token buffer: ", m->detail, output, output_len);
  // The sink's allocation is the output, released by zuk_free.
  const EncodedBuffer& bytes = std::get<EncodedBuffer>(r);
  *output = bytes.data;
  *output_len = bytes.size;
  return ZUK_OK;
}

}  // namespace

namespace zuk::bridge {

ExpandResult expand_input(uint32_t mode, std::span<const uint8_t> input, bool plain) {
  if (plain) {
    if (std::optional<EncodedBuffer> out = expand_plain_body(static_cast<Mode>(mode), input))
      return *out;
  }
  DecodeResult decoded = decode_input(input);
  if (auto* m = std::get_if<MalformedBuffer>(&decoded)) return std::move(*m);
  if (auto* e = std::get_if<ParseError>(&decoded)) {
    uint32_t bound = 0;
    for (const ErrorMessage& msg : e->messages)
      bound = std::max({bound, msg.start.handle, msg.end.handle});
    return encode_output_buffer(compile_errors(*e), bound);
  }
  const DecodedInput& in = std::get<DecodedInput>(decoded);
  // Output records go straight into the buffer: a table is never held as
  // trees. The expected size is a guess that costs nothing when too big (the
  // pages it does not reach are never touched).
  BufferSink out(in.trees, input.size() + input.size() / 4 + 256);
  expand(static_cast<Mode>(mode), in.stream, out);
  return out.take();
}

}  // namespace zuk::bridge

extern "C" int32_t zuk_expand(uint32_t mode, const uint8_t* input, size_t input_len,
                              uint8_t** output, size_t* output_len) {
  if (!output || !output_len) return ZUK_PANIC;
  *output = nullptr;
  *output_len = 0;
  try {
    return expand_buffer(mode, input, input_len, output, output_len);
  } catch (const zuk::Panic& p) {
    return panic_record("", p.message, output, output_len);
  } catch (const std::bad_alloc&) {
    return panic_record("", kOutOfMemory, output, output_len);
  } catch (const std::exception& e) {
    return panic_record("internal error: ", e.what(), output, output_len);
  } catch (...) {
    return panic_record("internal error: ", "unknown exception", output, output_len);
  }
}

extern "C" void zuk_free(uint8_t* output, size_t) {
  if (output != reinterpret_cast<const uint8_t*>(kOutOfMemory)) std::free(output);
}
