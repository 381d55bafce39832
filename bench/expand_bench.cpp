// Cost of the C++ side of one zuk_map! expansion, phase by phase, on the same
// body as compile_time.sh ("key0" => 0, ... "keyN-1" => N-1). The body is
// lexed once and encoded as the shim would send it; then the C ABI call and
// each of its phases are timed.
//
//   zuk_expand_bench [--entries N] [--reps R]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "zuk/bridge.h"
#include "zuk/bridge_codec.hpp"
#include "zuk/body.hpp"
#include "zuk/derive.hpp"
#include "zuk/expand.hpp"
#include "zuk/keys.hpp"
#include "zuk/lexer.hpp"

namespace {

using Clock = std::chrono::steady_clock;

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_text(std::vector<uint8_t>& out, const std::string& s) {
  put_u32(out, static_cast<uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// The shim's side of the buffer format (bridge.h).
void encode_input(const zuk::TokenStream& stream, std::vector<uint8_t>& out) {
  for (const zuk::TokenTree& t : stream) {
    if (const zuk::Group* g = t.group()) {
      out.push_back(zuk::bridge::kGroup);
      out.push_back(static_cast<uint8_t>(g->delimiter));
      encode_input(g->stream, out);
      out.push_back(zuk::bridge::kEnd);
    } else if (const zuk::Ident* i = t.ident()) {
      out.push_back(zuk::bridge::kIdent);
      put_text(out, i->text);
    } else if (const zuk::Punct* p = t.punct()) {
      out.push_back(zuk::bridge::kPunct);
      out.push_back(static_cast<uint8_t>(p->ch));
      out.push_back(p->spacing == zuk::Spacing::Joint ? 0 : 1);
    } else if (const zuk::Literal* l = t.literal()) {
      out.push_back(zuk::bridge::kLiteral);
      put_text(out, l->text);
    }
  }
}

template <class F>
double median_ms(int reps, F&& fn) {
  std::vector<double> t;
  for (int r = 0; r < reps; ++r) {
    auto t0 = Clock::now();
    fn();
    t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "zuk_expand_bench: %s\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  size_t n = 10000;
  int reps = 9;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--entries") && i + 1 < argc) {
      n = std::strtoull(argv[++i], nullptr, 10);
    } else if (!std::strcmp(argv[i], "--reps") && i + 1 < argc) {
      reps = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: zuk_expand_bench [--entries N] [--reps R]\n");
      return 2;
    }
  }

  std::string text;
  for (size_t i = 0; i < n; ++i)
    text += "\"key" + std::to_string(i) + "\" => " + std::to_string(i) + ",\n";
  auto lexed = zuk::lex(text);
  if (!std::holds_alternative<zuk::Lexed>(lexed)) fail("the body does not lex");
  std::vector<uint8_t> input;
  encode_input(std::get<zuk::Lexed>(lexed).stream, input);

  auto decoded = zuk::bridge::decode_input(input);
  if (!std::holds_alternative<zuk::bridge::DecodedInput>(decoded)) fail("the buffer does not decode");
  const auto& in = std::get<zuk::bridge::DecodedInput>(decoded);
  auto parsed = zuk::parse_map(in.stream);
  if (!std::holds_alternative<zuk::Map>(parsed)) fail("the body does not parse");
  const auto& map = std::get<zuk::Map>(parsed);
  std::span<const zuk::Entry> entries(map.entries);
  zuk::HashState state = zuk::generate_hash(entries);
  zuk::TokenStream out = zuk::build_map(entries, state);
  std::vector<uint8_t> out_bytes = zuk::bridge::encode_output(out, in.trees);

  size_t out_len = 0;
  double total = median_ms(reps, [&] {
    uint8_t* buf = nullptr;
    if (zuk_expand(ZUK_MODE_MAP, input.data(), input.size(), &buf, &out_len) != ZUK_OK)
      fail("zuk_expand panicked");
    zuk_free(buf, out_len);
  });
  double t_decode = median_ms(reps, [&] { (void)zuk::bridge::decode_input(input); });
  double t_parse = median_ms(reps, [&] { (void)zuk::parse_map(in.stream); });
  double t_generate = median_ms(reps, [&] { (void)zuk::generate_hash(entries); });
  double t_build = median_ms(reps, [&] { (void)zuk::build_map(entries, state); });
  double t_encode = median_ms(reps, [&] { (void)zuk::bridge::encode_output(out, in.trees); });

  std::printf("C++ side of one zuk_map! expansion, %zu entries (median of %d, ms)\n", n, reps);
  std::printf("  input buffer %zu bytes, %u trees; output buffer %zu bytes\n", input.size(),
              in.trees, out_bytes.size());
  std::printf("  %-44s %8.2f\n", "zuk_expand (the whole C ABI call)", total);
  std::printf("  %-44s %8.2f\n", "  decode_input", t_decode);
  std::printf("  %-44s %8.2f\n", "  parse_map (grammar, keys, duplicate check)", t_parse);
  std::printf("  %-44s %8.2f\n", "  generate_hash", t_generate);
  std::printf("  %-44s %8.2f\n", "  build_map", t_build);
  std::printf("  %-44s %8.2f\n", "  encode_output", t_encode);
  return 0;
}
