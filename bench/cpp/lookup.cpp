// Lookup speed of one key set, hits and misses apart: zuk::fast_map and
// zuk::map (tables written by zuk-gen --lang c++), gperf's table, a
// std::unordered_map and a sorted std::array searched with std::lower_bound;
// then zuk::ordered_map, and the tables that ignore ASCII case:
// zuk::fast_map with zuk::ignore_ascii_case against a std::unordered_map of
// the lower-cased keys, each query lower-cased first. The key sets have no
// two keys equal but for case, so every contender finds the same entries.
// bench/cpp/run.sh writes the tables and builds one of these per key set.
//
//   lookup NAME KEYS MISSES   (one key per line in both files)
//
// Every round times each contender over the same shuffled queries, in an
// order that rotates from round to round; the figures are medians over the
// rounds of nanoseconds per lookup and of per-round ratios.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// FAST, SIP, ORDERED, FOLDED, SORTED, and GPERF_FIND unless BENCH_NO_GPERF
#include "tables.hpp"

namespace {

using Query = std::string_view;

__attribute__((noinline)) long pass_fast(const std::vector<Query>& q) {
  long sum = 0;
  for (Query k : q) {
    auto it = FAST.find(k);
    sum += it != FAST.end() ? it->second : -1;
  }
  return sum;
}

__attribute__((noinline)) long pass_sip(const std::vector<Query>& q) {
  long sum = 0;
  for (Query k : q) {
    auto it = SIP.find(k);
    sum += it != SIP.end() ? it->second : -1;
  }
  return sum;
}

__attribute__((noinline)) long pass_ordered(const std::vector<Query>& q) {
  long sum = 0;
  for (Query k : q) {
    auto it = ORDERED.find(k);
    sum += it != ORDERED.end() ? it->second : -1;
  }
  return sum;
}

__attribute__((noinline)) long pass_folded(const std::vector<Query>& q) {
  long sum = 0;
  for (Query k : q) {
    auto it = FOLDED.find(k);
    sum += it != FOLDED.end() ? it->second : -1;
  }
  return sum;
}

#ifndef BENCH_NO_GPERF
__attribute__((noinline)) long pass_gperf(const std::vector<Query>& q) {
  long sum = 0;
  for (Query k : q) {
    const gperf_entry* e = GPERF_FIND(k.data(), k.size());
    sum += e ? e->value : -1;
  }
  return sum;
}
#endif

const std::unordered_map<std::string_view, int>* g_unordered = nullptr;

__attribute__((noinline)) long pass_unordered(const std::vector<Query>& q) {
  long sum = 0;
  for (Query k : q) {
    auto it = g_unordered->find(k);
    sum += it != g_unordered->end() ? it->second : -1;
  }
  return sum;
}

const std::unordered_map<std::string_view, int>* g_lowered = nullptr;

// The query lower-cased into a buffer of its own (keys here are short), then
// looked up.
__attribute__((noinline)) long pass_lowered(const std::vector<Query>& q) {
  long sum = 0;
  char buf[256];
  for (Query k : q) {
    const std::size_t n = std::min(k.size(), sizeof buf);
    for (std::size_t i = 0; i < n; ++i) {
      const char c = k[i];
      buf[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    auto it = g_lowered->find(std::string_view(buf, n));
    sum += it != g_lowered->end() ? it->second : -1;
  }
  return sum;
}

__attribute__((noinline)) long pass_sorted(const std::vector<Query>& q) {
  long sum = 0;
  for (Query k : q) {
    auto it = std::lower_bound(SORTED.begin(), SORTED.end(), k,
                               [](const auto& e, std::string_view key) { return e.first < key; });
    sum += it != SORTED.end() && it->first == k ? it->second : -1;
  }
  return sum;
}

struct Contender {
  const char* name;
  long (*pass)(const std::vector<Query>&);
};

constexpr Contender kContenders[] = {
    {"zuk::fast_map", pass_fast},
    {"zuk::map", pass_sip},
#ifndef BENCH_NO_GPERF
    {"gperf", pass_gperf},
#endif
    {"std::unordered_map", pass_unordered},
    {"sorted std::array", pass_sorted},
    {"zuk::ordered_map", pass_ordered},
    {"zuk::fast_map ignore_ascii_case", pass_folded},
    {"lower-cased std::unordered_map", pass_lowered},
};
constexpr size_t kCount = std::size(kContenders);

std::vector<std::string> read_lines(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The keys copied into storage of their own (a lookup compares bytes, not
// pointers), shuffled and repeated to at least `min` queries.
std::vector<Query> queries(const std::vector<std::string>& keys, std::vector<std::string>& store,
                           size_t min, std::mt19937_64& rng) {
  store = keys;
  std::vector<Query> q;
  while (q.size() < min) {
    std::vector<Query> round(store.begin(), store.end());
    std::shuffle(round.begin(), round.end(), rng);
    q.insert(q.end(), round.begin(), round.end());
  }
  return q;
}

void run(const char* set, const char* kind, const std::vector<Query>& q, long want_sum,
         bool check_sum) {
  constexpr int kRounds = 21;
  std::vector<double> ns[kCount];
  std::vector<double> ratio_unordered[kCount], ratio_gperf[kCount], ratio_fast[kCount],
      ratio_lowered[kCount];
  for (int round = 0; round < kRounds; ++round) {
    double t[kCount];
    for (size_t j = 0; j < kCount; ++j) {
      const size_t c = (j + static_cast<size_t>(round)) % kCount;
      auto start = std::chrono::steady_clock::now();
      long sum = kContenders[c].pass(q);
      auto end = std::chrono::steady_clock::now();
      if (check_sum && sum != want_sum) {
        std::fprintf(stderr, "%s: %s gave the wrong values\n", set, kContenders[c].name);
        std::exit(1);
      }
      t[c] = std::chrono::duration<double, std::nano>(end - start).count() / q.size();
    }
    size_t unordered = 0, gperf = 0, fast = 0, lowered = 0;
    for (size_t c = 0; c < kCount; ++c) {
      if (!std::strcmp(kContenders[c].name, "std::unordered_map")) unordered = c;
      if (!std::strcmp(kContenders[c].name, "gperf")) gperf = c;
      if (!std::strcmp(kContenders[c].name, "zuk::fast_map")) fast = c;
      if (!std::strcmp(kContenders[c].name, "lower-cased std::unordered_map")) lowered = c;
    }
    for (size_t c = 0; c < kCount; ++c) {
      ns[c].push_back(t[c]);
      ratio_unordered[c].push_back(t[c] / t[unordered]);
      ratio_gperf[c].push_back(t[c] / t[gperf]);
      ratio_fast[c].push_back(t[c] / t[fast]);
      ratio_lowered[c].push_back(t[c] / t[lowered]);
    }
  }
  for (size_t c = 0; c < kCount; ++c) {
#ifndef BENCH_NO_GPERF
    char vs_gperf[32];
    std::snprintf(vs_gperf, sizeof vs_gperf, "%.2f", median(ratio_gperf[c]));
#else
    const char* vs_gperf = "-";
#endif
    std::printf("%s\t%s\t%s\t%.2f\t%s\t%.2f\t%.2f\t%.2f\n", set, kind, kContenders[c].name,
                median(ns[c]), vs_gperf, median(ratio_unordered[c]), median(ratio_fast[c]),
                median(ratio_lowered[c]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lookup NAME KEYS MISSES\n");
    return 2;
  }
  const std::vector<std::string> keys = read_lines(argv[2]);
  const std::vector<std::string> misses = read_lines(argv[3]);
  std::unordered_map<std::string_view, int> unordered;
  for (size_t i = 0; i < keys.size(); ++i) unordered.emplace(keys[i], static_cast<int>(i + 1));
  g_unordered = &unordered;
  std::vector<std::string> lowered_keys = keys;
  std::unordered_map<std::string_view, int> lowered;
  for (size_t i = 0; i < keys.size(); ++i) {
    for (char& c : lowered_keys[i])
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    lowered.emplace(lowered_keys[i], static_cast<int>(i + 1));
  }
  g_lowered = &lowered;
  if (FAST.size() != keys.size() || SORTED.size() != keys.size() || ORDERED.size() != keys.size() ||
      FOLDED.size() != keys.size() || lowered.size() != keys.size()) {
    std::fprintf(stderr, "%s: the tables do not hold the keys\n", argv[1]);
    return 1;
  }

  std::mt19937_64 rng(42);
  std::vector<std::string> hit_store, miss_store;
  constexpr size_t kMin = size_t{1} << 18;
  std::vector<Query> hits = queries(keys, hit_store, kMin, rng);
  std::vector<Query> miss = queries(misses, miss_store, kMin, rng);
  long hit_sum = 0;
  for (Query k : hits) hit_sum += unordered.at(k);
  run(argv[1], "hits", hits, hit_sum, true);
  run(argv[1], "misses", miss, -static_cast<long>(miss.size()), true);
  return 0;
}
