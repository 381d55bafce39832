// The token bridge on arbitrary bytes: the first byte picks the expansion
// mode, the rest is the input buffer. decode_input must accept exactly the
// well-formed buffers (and a decoded buffer re-encodes to the same bytes);
// zuk_expand must answer every buffer with a well-formed output buffer or a
// panic record, the latter only for a malformed buffer or a documented panic.
// Whenever the plain body's path takes a buffer, the general path must give
// the same bytes for it.
#include <cstring>
#include <optional>

#include "input_buffer.hpp"
#include "test_support.hpp"
#include "zuk/bridge.h"
#include "zuk/bridge_codec.hpp"
#include "zuk/plain_body.hpp"

using namespace zuk;
using namespace zuk::fuzz;
using zuk::test_support::encode_input;
using namespace zuk::bridge;

namespace {

// Trees, origins and spans as the codec documents them: pre-order ids.
void check_numbering(const TokenStream& top) {
  uint32_t next = 0;
  for_each_tree(top, [&](const TokenTree& t, uint32_t) {
    check(t.origin() == next && t.span().handle == next + 1, "decoded tree numbering");
    ++next;
  });
}

// Number of tree records of a buffer known to be well-formed.
uint32_t count_trees(std::span<const uint8_t> b) {
  uint32_t n = 0;
  for (size_t i = 0; i < b.size();) {
    uint8_t tag = b[i++];
    if (tag == kEnd) continue;
    ++n;
    if (tag == kGroup) {
      i += 1;
    } else if (tag == kPunct) {
      i += 2;
    } else {
      uint32_t len;
      std::memcpy(&len, &b[i], 4);  // little-endian host
      i += 4 + len;
    }
  }
  return n;
}

// Reads an output buffer the way the shim does, and checks every record.
void check_output(std::span<const uint8_t> b, uint32_t trees) {
  size_t i = 0;
  auto need = [&](size_t n) { check(b.size() - i >= n, "truncated output record"); };
  auto u8 = [&] {
    need(1);
    return b[i++];
  };
  auto u32 = [&] {
    need(4);
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | b[i + static_cast<size_t>(k)];
    i += 4;
    return v;
  };
  auto handle = [&] { check(u32() <= trees, "output span handle out of range"); };
  auto text = [&] {
    uint32_t len = u32();
    need(len);
    std::string s(reinterpret_cast<const char*>(&b[i]), len);
    i += len;
    return s;
  };
  size_t open = 0;
  while (i < b.size()) {
    switch (u8()) {
      case kGroup:
        check(u8() <= 3, "output delimiter");
        handle();
        ++open;
        break;
      case kEnd:
        check(open > 0, "output END without a group");
        --open;
        break;
      case kIdent: {
        handle();
        std::string s = text();
        check(lexes_as(s, make_ident(s)), "output identifier", s);
        break;
      }
      case kPunct: {
        uint8_t ch = u8();
        check(ch != 0 && std::string_view("=<>!~+-*/%^&|@.,;:#$?'").find(static_cast<char>(ch)) !=
                             std::string_view::npos,
              "output punctuation");
        check(u8() <= 1, "output spacing");
        handle();
        break;
      }
      case kLiteral: {
        handle();
        std::string s = text();
        check(literal_kind(s) != LiteralKind::Other && lexes_as(s, make_literal(s)),
              "output literal", s);
        break;
      }
      case kCopy: check(u32() < trees, "output copies a tree that does not exist"); break;
      case kU32:  // the literal `{value}u32`: any value is one
        handle();
        u32();
        break;
      case kU64:
        handle();
        u32();
        u32();
        break;
      default: fault("unknown output record");
    }
  }
  check(open == 0, "output leaves a group open");
}

// The plain path's output, if it takes the buffer, against the general
// path's; neither may panic where the other does not.
void check_plain(uint32_t mode, std::span<const uint8_t> buf) {
  std::optional<EncodedBuffer> plain = expand_plain_body(static_cast<Mode>(mode), buf);
  if (!plain) return;
  std::vector<uint8_t> got(plain->data, plain->data + plain->size);
  std::free(plain->data);
  ExpandResult r;
  try {
    r = expand_input(mode, buf, false);
  } catch (const Panic& p) {
    fault("the plain path took a body that the general path panics on", p.message);
  }
  auto* want = std::get_if<EncodedBuffer>(&r);
  check(want != nullptr, "the plain path took a malformed buffer");
  const bool same = std::vector<uint8_t>(want->data, want->data + want->size) == got;
  std::free(want->data);
  check(same, "the plain path's output differs from the general path's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Modes 0 to 11: map, set and their derive wrappers, then the same for the
  // fast family and for the ordered one.
  const uint32_t mode = data[0] % 12;
  const bool derive = (mode & 3) >= ZUK_MODE_DERIVE_MAP;
  std::span<const uint8_t> buf(data + 1, size - 1);

  DecodeResult decoded = decode_input(buf);
  std::optional<uint32_t> trees;
  if (auto* in = std::get_if<DecodedInput>(&decoded)) {
    check(encode_input(in->stream) == std::vector<uint8_t>(buf.begin(), buf.end()),
          "decoded buffer does not re-encode to the same bytes");
    check_numbering(in->stream);
    StreamStats st = check_stream(in->stream, "decoded input");
    check(st.depth <= kMaxNesting && st.trees == in->trees, "decoded input shape");
    trees = in->trees;
  } else if (auto* e = std::get_if<ParseError>(&decoded)) {
    trees = count_trees(buf);
    check(e->messages.size() == 1 && e->messages[0].start.handle >= 1 &&
              e->messages[0].start.handle <= *trees,
          "nesting error");
  }

  check_plain(mode, buf);

  uint8_t* out = nullptr;
  size_t out_len = 0;
  int32_t status = zuk_expand(mode, buf.data(), buf.size(), &out, &out_len);
  check(out != nullptr, "zuk_expand gave no buffer");
  std::string_view message(reinterpret_cast<const char*>(out), out_len);
  if (!trees) {
    check(status == ZUK_PANIC && message.starts_with("internal error: malformed token buffer: "),
          "malformed buffer not reported", message);
  } else if (status == ZUK_PANIC) {
    check(derive ? derive_panic(message) : expansion_panic(message), "undocumented panic", message);
  } else {
    check(status == ZUK_OK, "unknown status");
    check_output(std::span<const uint8_t>(out, out_len), *trees);
  }
  zuk_free(out, out_len);
  return 0;
}
