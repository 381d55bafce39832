// Times generate_hash against one hash pass over the same keys ("key"
// followed by the decimal index), and reports the peak heap use per key. Not part of the test suite (tests never assert
// on time). Build by hand, e.g.:
//   g++ -std=gnu++20 -O2 -Ishared/include -Igenerator/include \
//     generator/tests/scale_timing.cpp shared/src/*.cpp generator/src/*.cpp -o /tmp/scale_timing
//   /tmp/scale_timing [--reference] 1000 10000 100000 1000000
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "zuk/generator.hpp"
#include "zuk/reference.hpp"

namespace {
size_t g_live = 0, g_peak = 0;
}

void* operator new(size_t size) {
  void* p = std::malloc(size + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = size;
  g_live += size;
  if (g_live > g_peak) g_peak = g_live;
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - 16;
  g_live -= *reinterpret_cast<size_t*>(base);
  std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

int main(int argc, char** argv) {
  using clock = std::chrono::steady_clock;
  bool reference = false;
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--reference") reference = true;
    else sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  }
  if (sizes.empty()) sizes = {1000, 10000, 100000, 1000000};

  for (size_t n : sizes) {
    std::vector<std::string> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i) keys.push_back("key" + std::to_string(i));
    const std::span<const std::string> view(keys);
    const int reps = n <= 10000 ? 200 : n <= 100000 ? 20 : 7;

    // One hash pass, as generate_hash does per attempt (best of reps).
    double pass = 1e30;
    uint64_t sink = 0;
    std::vector<zuk::Hashes> hashes(n);
    for (int r = 0; r < reps; ++r) {
      auto t0 = clock::now();
      for (size_t i = 0; i < n; ++i) hashes[i] = zuk::hash(keys[i], 3213172566270843353ULL);
      pass = std::min(pass, std::chrono::duration<double>(clock::now() - t0).count());
      sink += hashes[n / 2].g;
    }

    double gen = 1e30;
    size_t peak = 0;
    zuk::HashState state;
    for (int r = 0; r < reps; ++r) {
      const size_t base = g_live;
      g_peak = g_live;
      auto t0 = clock::now();
      state = zuk::generate_hash(view);
      gen = std::min(gen, std::chrono::duration<double>(clock::now() - t0).count());
      peak = g_peak - base;
      sink += state.key;
    }
    // Attempts used: position of the key in the candidate stream.
    zuk::CandidateStream stream;
    int attempts = 1;
    while (stream.next() != state.key) ++attempts;

    std::printf("n=%zu  hash pass %.3f ms  generate_hash %.3f ms  ratio %.2f  attempts %d  peak %.1f B/key",
                n, pass * 1e3, gen * 1e3, gen / pass, attempts, double(peak) / double(n));
    if (reference) {
      for (size_t i = 0; i < n; ++i) hashes[i] = zuk::hash(keys[i], state.key);
      auto t0 = clock::now();
      auto ref = zuk::try_generate_hash_reference(hashes, state.key);
      double t = std::chrono::duration<double>(clock::now() - t0).count();
      std::printf("  reference search %.1f ms (%.0fx pass) %s", t * 1e3, t / pass,
                  ref && *ref == state ? "same" : "DIFFERENT");
    }
    std::printf("\n");
    if (sink == 42) std::printf(" ");
  }
}
