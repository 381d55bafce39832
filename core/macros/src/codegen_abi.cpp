// The code generator's C ABI (bridge.h). Nothing is thrown across it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zuk/bridge.h"
#include "zuk/codegen.hpp"
#include "zuk/panic.hpp"

// Lets a caller drive a Generator through plain C calls, with an opaque handle that owns it. A
// handle comes from zuk_codegen_new, takes keys and values through zuk_codegen_entry, sends its
// result to a callback in zuk_codegen_build and ends in zuk_codegen_free. Entry and build run
// inside guarded, which turns exceptions into a status plus a malloc buffer of text. Errors found
// by one entry call stay in the generator, so later calls must tell old ones from new.
struct zuk_codegen {
  zuk::codegen::Generator gen;
};

namespace zuk::codegen::abi {
namespace {

// A null pointer gives an empty view whatever len says. The view borrows the caller's bytes.
std::string_view text(const uint8_t* p, size_t len) {
  if (!p) return {};
  return std::string_view(reinterpret_cast<const char*>(p), len);
}

// Hands `bytes` over as a buffer for zuk_free; NULL when memory ran out.
int32_t give(int32_t status, std::string_view bytes, uint8_t** output, size_t* output_len) {
  // Empty input still asks for one byte, because malloc(0) may return NULL and that would look
  // like running out of memory.
  auto* p = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (!p) {
    *output = nullptr;
    *output_len = 0;
    return ZUK_PANIC;
  }
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  *output = p;
  *output_len = bytes.size();
  return status;
}

// Packs each message as a four-byte length, low byte first, followed by its text without a
// terminator. A 300-byte message starts with 2C 01 00 00. An empty range still returns ZUK_ERRORS,
// with length 0.
int32_t errors(const Diagnostic* begin, const Diagnostic* end, uint8_t** output,
               size_t* output_len) {
  std::string out;
  for (const Diagnostic* d = begin; d != end; ++d) {
    std::string m = describe(*d);
    // The cap keeps the prefix equal to the number of bytes appended below, even for a message too
    // long for 32 bits.
    auto n = static_cast<uint32_t>(std::min<size_t>(m.size(), UINT32_MAX));
    for (int i = 0; i < 4; ++i) out += static_cast<char>(n >> (8 * i));
    out.append(m, 0, n);
  }
  return give(ZUK_ERRORS, out, output, output_len);
}

// Runs `f`, turning whatever it throws into a panic record.
template <class F>
int32_t guarded(uint8_t** output, size_t* output_len, F f) {
  // With nowhere to put a record, the status alone reports the failure, and f is not run.
  if (!output || !output_len) return ZUK_PANIC;
  *output = nullptr;
  *output_len = 0;
  try {
    return f();
  } catch (const Panic& p) {
    return give(ZUK_PANIC, p.message, output, output_len);
  } catch (const std::bad_alloc&) {
    // No record is tried here, so the caller sees ZUK_PANIC with a null output.
    return ZUK_PANIC;
  } catch (const std::exception& e) {
    // Joining the strings allocates and may throw again. The sibling handlers don't cover a throw
    // from inside a handler, so it needs its own try.
    try {
      return give(ZUK_PANIC, std::string("internal error: ") + e.what(), output, output_len);
    } catch (...) {
      return ZUK_PANIC;
    }
  } catch (...) {
    return give(ZUK_PANIC, "internal error: unknown exception", output, output_len);
  }
}

// Builds the value in the unsigned type, from the last byte down to the first, and converts to T
// at the end. For uint16_t, bytes 01 02 give 2, then (2 << 8) | 1 = 513.
template <class T>
T little_endian(std::string_view bytes) {
  using U = std::make_unsigned_t<T>;
  if (bytes.size() != sizeof(T)) throw Panic{"internal error: a key value of the wrong size"};
  U v = 0;
  for (size_t i = sizeof(T); i-- > 0;)
    v = static_cast<U>((v << 8) | static_cast<uint8_t>(bytes[i]));
  return static_cast<T>(v);
}

// Turns raw bytes into a typed key. The integer type chosen in each case also fixes the length
// little_endian accepts.
ParsedKey key_value(uint32_t form, std::string_view bytes) {
  switch (form) {
    case ZUK_KEY_STR: return ParsedKey{std::string(bytes)};
    case ZUK_KEY_BYTES: return ParsedKey{std::vector<uint8_t>(bytes.begin(), bytes.end())};
    case ZUK_KEY_CHAR: return ParsedKey{static_cast<char32_t>(little_endian<uint32_t>(bytes))};
    case ZUK_KEY_I8: return ParsedKey{little_endian<int8_t>(bytes)};
    case ZUK_KEY_I16: return ParsedKey{little_endian<int16_t>(bytes)};
    case ZUK_KEY_I32: return ParsedKey{little_endian<int32_t>(bytes)};
    case ZUK_KEY_I64: return ParsedKey{little_endian<int64_t>(bytes)};
    case ZUK_KEY_I128: return ParsedKey{little_endian<__int128>(bytes)};
    case ZUK_KEY_U8: return ParsedKey{little_endian<uint8_t>(bytes)};
    case ZUK_KEY_U16: return ParsedKey{little_endian<uint16_t>(bytes)};
    case ZUK_KEY_U32: return ParsedKey{little_endian<uint32_t>(bytes)};
    case ZUK_KEY_U64: return ParsedKey{little_endian<uint64_t>(bytes)};
    case ZUK_KEY_U128: return ParsedKey{little_endian<unsigned __int128>(bytes)};
    case ZUK_KEY_BOOL: {
      auto b = little_endian<uint8_t>(bytes);
      if (b > 1) throw Panic{"internal error: a bool key that is neither 0 nor 1"};
      return ParsedKey{b == 1};
    }
  }
  // ZUK_KEY_LITERAL would also end here; zuk_codegen_entry sends that form to add instead.
  throw Panic{"internal error: unknown key form " + std::to_string(form)};
}

}  // namespace
}  // namespace zuk::codegen::abi

extern "C" zuk_codegen* zuk_codegen_new(uint32_t table, uint32_t family, const uint8_t* key_type,
                                        size_t key_type_len, const uint8_t* value_type,
                                        size_t value_type_len) {
  using namespace zuk::codegen;
  // The flag travels inside family, so it must be read and cleared before the range check and the
  // comparisons below.
  const bool ignore_ascii_case = family & ZUK_CODEGEN_IGNORE_ASCII_CASE;
  family &= ~uint32_t{ZUK_CODEGEN_IGNORE_ASCII_CASE};
  if (table > ZUK_TABLE_SET || family > ZUK_FAMILY_ORDERED) return nullptr;
  try {
    Options o;
    o.table = table == ZUK_TABLE_SET ? Table::Set : Table::Map;
    // The range check has run, so Sip takes whatever family is neither fast nor ordered.
    o.family = family == ZUK_FAMILY_FAST      ? Family::Fast
               : family == ZUK_FAMILY_ORDERED ? Family::Ordered
                                              : Family::Sip;
    o.ignore_ascii_case = ignore_ascii_case;
    o.key_type = abi::text(key_type, key_type_len);
    o.value_type = abi::text(value_type, value_type_len);
    return new zuk_codegen{Generator(o)};
  } catch (...) {
    // A failed construction and a bad table or family look the same to the caller: NULL without a
    // message.
    return nullptr;
  }
}

extern "C" int32_t zuk_codegen_entry(zuk_codegen* gen, uint32_t key_form, const uint8_t* key,
                                     size_t key_len, const uint8_t* value, size_t value_len,
                                     uint8_t** output, size_t* output_len) {
  using namespace zuk::codegen;
  return abi::guarded(output, output_len, [&]() -> int32_t {
    if (!gen) throw zuk::Panic{"internal error: no generator"};
    Generator& g = gen->gen;
    // Marks where this call's errors will begin. With 2 errors before and 3 after, only the third
    // is reported.
    size_t before = g.errors().size();
    std::string_view k = abi::text(key, key_len), v = abi::text(value, value_len);
    bool kept =
        key_form == ZUK_KEY_LITERAL ? g.add(k, v) : g.add_value(abi::key_value(key_form, k), v);
    if (kept) return ZUK_OK;
    const std::vector<Diagnostic>& all = g.errors();
    if (all.size() > before)
      return abi::errors(all.data() + before, all.data() + all.size(), output, output_len);
    // Reached when the entry was refused without adding an error; the type errors are then the
    // answer.
    const std::vector<Diagnostic>& types = g.type_errors();
    return abi::errors(types.data(), types.data() + types.size(), output, output_len);
  });
}

extern "C" int32_t zuk_codegen_build(const zuk_codegen* gen, zuk_codegen_sink sink, void* context,
                                     uint8_t** output, size_t* output_len) {
  using namespace zuk::codegen;
  return abi::guarded(output, output_len, [&]() -> int32_t {
    if (!gen || !sink) throw zuk::Panic{"internal error: no generator or no sink"};
    std::vector<Diagnostic> faults;
    // Passes each piece on as pointer and length, with context untouched. The sink must go by the
    // length, as a string_view need not end in a zero byte.
    auto to_sink = [&](std::string_view piece) {
      sink(context, reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    };
    if (!gen->gen.finish(to_sink, faults)) {
      return abi::errors(faults.data(), faults.data() + faults.size(), output, output_len);
    }
    return ZUK_OK;
  });
}

// Accepts null, since delete ignores it. Output buffers are separate and go to zuk_free.
extern "C" void zuk_codegen_free(zuk_codegen* gen) { delete gen; }
