// Cost of the C++ side of one zuk_map! expansion, phase by phase, on the same
// body as compile_time.sh ("key0" => 0, ... "keyN-1" => N-1). The body is
// lexed once and encoded as the shim would send it; then the C ABI call (which
// takes such a plain body straight from the input records to the output
// buffer), the general path's call on the same buffer, and the general path's
// phases are timed, interleaved round by round, and reported as medians with
// their ratio to generate_hash on the same keys. build_map and encode_output
// are the tree form of the emission (what zuk-expand prints), which the
// general path's call no longer takes: it writes into the buffer as it goes.
// The peak heap of one call (above what was live before it) comes from a
// counting global operator new/delete; the output buffer, allocated with
// malloc, is not in it.
//
//   zuk_expand_bench [--entries N | --sizes N,N,...] [--reps R]
//                    [--phase NAME [--loops L]]
//
// --phase runs only one phase, L times (for a profiler): expand, general,
// decode, parse, generate, build or encode.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "zuk/body.hpp"
#include "zuk/bridge.h"
#include "zuk/bridge_codec.hpp"
#include "zuk/expand.hpp"
#include "zuk/keys.hpp"
#include "zuk/lexer.hpp"

// ---- heap accounting -------------------------------------------------------

namespace {
size_t g_live = 0, g_peak = 0;
}

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  g_live += malloc_usable_size(p);
  g_peak = std::max(g_peak, g_live);
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  g_live -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void* operator new[](size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

using Clock = std::chrono::steady_clock;

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_text(std::vector<uint8_t>& out, std::string_view s) {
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

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "zuk_expand_bench: %s\n", what);
  std::exit(1);
}

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Times f() once; its result is destroyed outside the timing.
template <class F>
double time_once(F&& f) {
  auto t0 = Clock::now();
  auto result = f();
  double t = ms_since(t0);
  (void)result;
  return t;
}

struct Case {
  size_t n;
  std::vector<uint8_t> input;
  zuk::bridge::DecodedInput in;
  zuk::Map map;
  zuk::HashState state;
  zuk::TokenStream out;
};

Case prepare(size_t n) {
  std::string text;
  text.reserve(n * 24);
  for (size_t i = 0; i < n; ++i)
    text += "\"key" + std::to_string(i) + "\" => " + std::to_string(i) + ",\n";
  auto lexed = zuk::lex(text);
  if (!std::holds_alternative<zuk::Lexed>(lexed)) fail("the body does not lex");
  Case c;
  c.n = n;
  encode_input(std::get<zuk::Lexed>(lexed).stream, c.input);
  auto decoded = zuk::bridge::decode_input(c.input);
  if (!std::holds_alternative<zuk::bridge::DecodedInput>(decoded))
    fail("the buffer does not decode");
  c.in = std::move(std::get<zuk::bridge::DecodedInput>(decoded));
  auto parsed = zuk::parse_map(c.in.stream);
  if (!std::holds_alternative<zuk::Map>(parsed)) fail("the body does not parse");
  c.map = std::move(std::get<zuk::Map>(parsed));
  c.state = zuk::generate_hash(std::span<const zuk::Entry>(c.map.entries));
  c.out = zuk::build_map(c.map.entries, c.state);
  return c;
}

size_t expand_once(const Case& c) {
  uint8_t* buf = nullptr;
  size_t len = 0;
  if (zuk_expand(ZUK_MODE_MAP, c.input.data(), c.input.size(), &buf, &len) != ZUK_OK)
    fail("zuk_expand panicked");
  zuk_free(buf, len);
  return len;
}

// The same call without the plain path.
size_t general_once(const Case& c) {
  auto r = zuk::bridge::expand_input(ZUK_MODE_MAP, c.input, false);
  auto* b = std::get_if<zuk::bridge::EncodedBuffer>(&r);
  if (!b) fail("the general path found the buffer malformed");
  std::free(b->data);
  return b->size;
}

const char* const kPhases[] = {"expand",   "general", "decode", "parse",
                               "generate", "build",   "encode"};
constexpr size_t kGenerate = 4;

// One timing of phase `k` on `c`.
double run_phase(size_t k, const Case& c) {
  std::span<const zuk::Entry> entries(c.map.entries);
  switch (k) {
    case 0: return time_once([&] { return expand_once(c); });
    case 1: return time_once([&] { return general_once(c); });
    case 2: return time_once([&] { return zuk::bridge::decode_input(c.input); });
    case 3: return time_once([&] { return zuk::parse_map(c.in.stream); });
    case 4: return time_once([&] { return zuk::generate_hash(entries); });
    case 5: return time_once([&] { return zuk::build_map(entries, c.state); });
    default: return time_once([&] { return zuk::bridge::encode_output(c.out, c.in.trees); });
  }
}

void report(const Case& c, int reps) {
  constexpr size_t kCount = std::size(kPhases);
  std::vector<double> times[kCount];
  for (int r = 0; r < reps; ++r)
    for (size_t k = 0; k < kCount; ++k) times[k].push_back(run_phase(k, c));
  double med[kCount];
  for (size_t k = 0; k < kCount; ++k) med[k] = median(times[k]);

  size_t before = g_live;
  g_peak = g_live;
  size_t out_len = expand_once(c);
  const double peak = static_cast<double>(g_peak - before);
  g_peak = g_live;
  general_once(c);
  const double general_peak = static_cast<double>(g_peak - before);

  const double n = static_cast<double>(c.n);
  const double gen = med[kGenerate];
  std::printf(
      "\n%zu entries: input buffer %zu bytes (%.1f per entry), %u trees; output buffer %zu bytes\n",
      c.n, c.input.size(), static_cast<double>(c.input.size()) / n, c.in.trees, out_len);
  std::printf("  %-50s %9s %9s %12s\n", "phase", "ms", "ns/entry", "x generate");
  static const char* const kNames[] = {"zuk_expand (the whole C ABI call)",
                                       "the general path's call (no plain path)",
                                       "  decode_input",
                                       "  parse_map (grammar, keys, duplicate check)",
                                       "  generate_hash",
                                       "build_map (the tree form)",
                                       "encode_output (of those trees)"};
  auto row = [&](const char* name, double ms) {
    std::printf("  %-50s %9.2f %9.1f %11.2fx\n", name, ms, ms * 1e6 / n, ms / gen);
  };
  for (size_t k = 0; k < kCount; ++k) {
    row(kNames[k], med[k]);
    if (k == kGenerate)
      row("  the rest (emission into the buffer, freeing)", med[1] - (med[2] + med[3] + med[4]));
  }
  std::printf("  peak heap of one call: %.1f MB, %.0f bytes per entry (%.1fx the input buffer)\n",
              peak / 1e6, peak / n, peak / static_cast<double>(c.input.size()));
  std::printf("  the general path's:    %.1f MB, %.0f bytes per entry (%.1fx the input buffer)\n",
              general_peak / 1e6, general_peak / n,
              general_peak / static_cast<double>(c.input.size()));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> sizes;
  int reps = 9;
  const char* only = nullptr;
  int loops = 10;
  auto usage = [] {
    std::fprintf(
        stderr,
        "usage: zuk_expand_bench [--entries N | --sizes N,N,...] [--reps R]\n"
        "                        [--phase expand|general|decode|parse|generate|build|encode "
        "[--loops L]]\n");
    std::exit(2);
  };
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--entries") && i + 1 < argc) {
      sizes = {std::strtoull(argv[++i], nullptr, 10)};
    } else if (!std::strcmp(argv[i], "--sizes") && i + 1 < argc) {
      sizes.clear();
      for (char* p = argv[++i]; *p;) {
        sizes.push_back(std::strtoull(p, &p, 10));
        if (*p == ',')
          ++p;
        else if (*p)
          usage();
      }
    } else if (!std::strcmp(argv[i], "--reps") && i + 1 < argc) {
      reps = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--phase") && i + 1 < argc) {
      only = argv[++i];
    } else if (!std::strcmp(argv[i], "--loops") && i + 1 < argc) {
      loops = std::max(1, std::atoi(argv[++i]));
    } else {
      usage();
    }
  }
  if (sizes.empty()) sizes = {10000};
  for (size_t n : sizes)
    if (n == 0) usage();

  if (only) {
    size_t k = 0;
    while (k < std::size(kPhases) && std::strcmp(kPhases[k], only)) ++k;
    if (k == std::size(kPhases)) usage();
    for (size_t n : sizes) {
      Case c = prepare(n);
      std::vector<double> t;
      for (int l = 0; l < loops; ++l) t.push_back(run_phase(k, c));
      std::printf("%s, %zu entries: median %.2f ms of %d\n", only, n, median(t), loops);
    }
    return 0;
  }

  std::printf("C++ side of one zuk_map! expansion (medians of %d interleaved rounds)\n", reps);
  for (size_t n : sizes) report(prepare(n), reps);
  return 0;
}
