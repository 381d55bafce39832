// The whole harness in one file (key sets, contenders, timing, the report),
// which is why it is long.
// Generator scale: for each key set and size, the time of generate_hash, of
// the literal search, and of CMPH's CHD builder, each as a multiple of the
// floor (one hash pass over the same keys under one hash key), plus the
// attempts that generate_hash needed and the peak heap of its working data.
// Then the fast family: generate_fast_hash timed interleaved with
// generate_hash and CMPH on the same keys, and the candidates it needs on
// six kinds of keys from 10 to 1M.
//
//   zuk_generator_bench [--sizes 1000,10000,100000,1000000]
//                       [--sets key,random,words] [--words FILE]
//                       [--reference-budget SECONDS] [--no-reference]
//                       [--candidate-sizes 10,1000,100000,1000000]
//                       [--tsv FILE]
//
// The machine is shared, so the ratios are what matter. Small cases are
// repeated and the fastest run is kept; the large ones run once or twice.
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "zuk/fast_generator.hpp"
#include "zuk/fast_reference.hpp"
#include "zuk/generator.hpp"
#include "zuk/reference.hpp"

#ifdef ZUK_BENCH_CMPH
#include <cmph.h>
#endif

// ---- Heap accounting --------------------------------------------------------
// Live and peak bytes of everything allocated through operator new. Sizes are
// the allocator's usable sizes, so the figures include its rounding.

namespace {
// Bytes now live and their highest mark since the last reset. A measurement saves g_live as its
// base, sets g_peak to g_live, runs the code and reads g_peak minus the base. Both are zero before
// any constructor runs, so allocations made before main are counted too. They are plain integers,
// so the figures hold only while a single thread allocates.
size_t g_live = 0;
size_t g_peak = 0;

void note_alloc(void* p) {
  g_live += malloc_usable_size(p);
  if (g_live > g_peak) g_peak = g_live;
}
// Takes off the same usable size that note_alloc added, so it must run before the block goes back
// to free, while the allocator can still report its size.
void note_free(void* p) { g_live -= malloc_usable_size(p); }

void* counted_new(size_t size) {
  // A zero-byte request still has to give a distinct non-null pointer, so one byte is asked for.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
void* counted_new_aligned(size_t size, std::align_val_t al) {
  size_t a = static_cast<size_t>(al);
  // aligned_alloc wants a size that is a multiple of the alignment, so the request is rounded up:
  // 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128. A size of zero counts as one and
  // so takes one full unit.
  size_t rounded = (std::max<size_t>(size, 1) + a - 1) / a * a;
  void* p = std::aligned_alloc(a, rounded);
  if (!p) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
// One release path serves plain and aligned blocks, since memory from aligned_alloc is also
// returned with free. Null is let through without touching the count.
void counted_delete(void* p) noexcept {
  if (!p) return;
  note_free(p);
  std::free(p);
}
}  // namespace

// The forms below all end in counted_new or counted_new_aligned, and the deletes in
// counted_delete. A block is therefore added once and taken off once, whichever pair of forms the
// caller uses, and g_live stays balanced.
void* operator new(size_t size) { return counted_new(size); }
void* operator new[](size_t size) { return counted_new(size); }
void* operator new(size_t size, std::align_val_t al) { return counted_new_aligned(size, al); }
void* operator new[](size_t size, std::align_val_t al) { return counted_new_aligned(size, al); }
// The nothrow forms must report failure as null. The bad_alloc from the counting function is
// caught here because an exception leaving a noexcept function would end the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& t) noexcept {
  return operator new(size, t);
}
void* operator new(size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  try {
    return counted_new_aligned(size, al);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, std::align_val_t al, const std::nothrow_t& t) noexcept {
  return operator new(size, al, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  counted_delete(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  counted_delete(p);
}
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, size_t) noexcept { counted_delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { counted_delete(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { counted_delete(p); }

namespace {

using Clock = std::chrono::steady_clock;
using Keys = std::vector<std::string>;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// ---- Key sets ---------------------------------------------------------------

Keys decimal_keys(size_t n) {
  Keys keys;
  keys.reserve(n);
  // The index alone makes the keys distinct: key0, key1 and so on, with the length growing by one
  // at each power of ten.
  for (size_t i = 0; i < n; ++i) keys.push_back("key" + std::to_string(i));
  return keys;
}

// Lengths 1..24 over a 64-letter alphabet, distinct, from a fixed seed.
Keys random_keys(size_t n) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
  std::mt19937_64 rng(20240601);
  Keys keys;
  keys.reserve(n);
  // Repeats are likely among the shortest strings, as there are only 64 of length one, so every
  // draw is checked here and a repeat is drawn again. The loop counts accepted keys, not draws,
  // and so ends with exactly n.
  std::unordered_set<std::string> seen;
  seen.reserve(n * 2);
  while (keys.size() < n) {
    size_t len = 1 + rng() % 24;
    std::string s(len, ' ');
    for (char& c : s) c = kAlphabet[rng() % 64];
    if (seen.insert(s).second) keys.push_back(std::move(s));
  }
  return keys;
}

// The word list in a fixed shuffled order (a sorted prefix would be all
// words starting with 'A'); sizes beyond the list reuse the words with
// numeric suffixes.
struct WordList {
  std::vector<std::string> words;
  // False when the list ended up empty, either because the file could not be read or because it
  // held no usable line. word_keys then falls back to random_keys.
  bool real = false;
};

// Reads one word per line, skipping blank lines and repeats, then shuffles with a fixed seed so
// that runs with the same standard library see the same order. An unreadable file raises no error
// here: the first getline fails and the list stays empty.
WordList load_words(const std::string& path) {
  WordList list;
  std::ifstream in(path);
  std::unordered_set<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    // getline leaves the carriage return of a CRLF line in place. It is dropped before the
    // duplicate check, so the same word with either line ending counts once.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && seen.insert(line).second) list.words.push_back(line);
  }
  list.real = !list.words.empty();
  std::mt19937_64 rng(7);
  std::shuffle(list.words.begin(), list.words.end(), rng);
  return list;
}

Keys word_keys(const WordList& list, size_t n) {
  if (!list.real) return random_keys(n);
  Keys keys;
  keys.reserve(n);
  std::unordered_set<std::string> seen;
  seen.reserve(n * 2);
  // Round 0 takes the words as they are, and round 1 appends "1", round 2 "2" and so on until n
  // keys exist. The set is needed because a suffixed word can equal another key: "a1" in round 1
  // and "a" in round 11 both give "a11".
  for (size_t round = 0; keys.size() < n; ++round) {
    for (const std::string& w : list.words) {
      if (keys.size() == n) break;
      std::string s = round == 0 ? w : w + std::to_string(round);
      if (seen.insert(s).second) keys.push_back(std::move(s));
    }
  }
  return keys;
}

// Keys of the candidates table beyond text: sequential and strided integers,
// random byte strings (1 to 32 bytes) and keys that share all but their last
// bytes (a counter, big-endian, so that up to 256 keys differ in the last
// byte only).
std::vector<uint64_t> integer_keys(size_t n, uint64_t stride) {
  std::vector<uint64_t> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = i * stride;
  return keys;
}

// Seeded, so each call with the same n gives the same keys. The bytes take any value, including
// zero, so these are not C strings; they are copied into a std::string only to be hashed by the
// duplicate check.
std::vector<std::vector<uint8_t>> random_bytes(size_t n) {
  std::mt19937_64 rng(99);
  std::vector<std::vector<uint8_t>> keys;
  keys.reserve(n);
  std::unordered_set<std::string> seen;
  seen.reserve(n * 2);
  while (keys.size() < n) {
    std::vector<uint8_t> b(1 + rng() % 32);
    for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
    if (seen.insert(std::string(b.begin(), b.end())).second) keys.push_back(std::move(b));
  }
  return keys;
}

// Writes the low three bytes of the index over the end of a run of 'x', lowest byte last: index
// 258 gives 0, 1, 2. The keys stay distinct for up to 2^24 of them, and len must be at least 3.
std::vector<std::vector<uint8_t>> tail_keys(size_t n, size_t len) {
  std::vector<std::vector<uint8_t>> keys(n, std::vector<uint8_t>(len, 'x'));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < 3; ++j) keys[i][len - 1 - j] = static_cast<uint8_t>(i >> (8 * j));
  return keys;
}

// ---- Measurements -----------------------------------------------------------

// Runs fn at least min_reps times and then while the total stays under
// budget_s (at most max_reps); returns the fastest run.
template <class F>
double fastest(F&& fn, int min_reps, int max_reps, double budget_s) {
  // The huge start value makes the first run the best so far. With a budget of 0 the second half
  // of the loop test never holds, so exactly min_reps runs are made, which is how the large cases
  // get a single run.
  double best = 1e300, total = 0;
  for (int rep = 0; rep < max_reps && (rep < min_reps || total < budget_s); ++rep) {
    auto t0 = Clock::now();
    fn();
    double t = seconds_since(t0);
    best = std::min(best, t);
    total += t;
  }
  return best;
}

// Writing a result to a volatile forces the compiler to produce it, which keeps the hash pass of
// time_floor from being dropped as unused work.
volatile uint32_t g_sink;

// Measures the unit that the first table's ratios are based on. The buffer is allocated once,
// before the timing, so a run is only hashing and storing. At least 5 passes are made, and up to
// 2000 while their total stays under 0.3 s.
double time_floor(std::span<const std::string> keys, uint64_t key) {
  std::vector<zuk::Hashes> hashes(keys.size());
  return fastest(
      [&] {
        for (size_t i = 0; i < keys.size(); ++i) hashes[i] = zuk::hash(keys[i], key);
        g_sink = hashes.empty() ? 0 : hashes.back().g;
      },
      5, 2000, 0.3);
}

// Time, memory and table of one key set. The state is kept because the later steps need it: its
// key is the one the floor is hashed under, and the whole of it is what the other two searches are
// compared with.
struct GenResult {
  double seconds;
  size_t peak_bytes;  // heap above the live bytes at the call
  zuk::HashState state;
};

GenResult time_generate(std::span<const std::string> keys) {
  GenResult r{1e300, 0, {}};
  // From a million keys on there is one run. Below that there are at least 3, going on to at most
  // 50 while the total is under a second.
  int reps = keys.size() >= 1000000 ? 1 : 3;
  double budget = keys.size() >= 1000000 ? 0 : 1.0;
  r.seconds = fastest(
      [&] {
        // The table of the previous run is still held in r.state at this point, so it is part of
        // the base and not charged to this run. The new table s is live when the peak is read and
        // is therefore included.
        size_t base = g_live;
        g_peak = g_live;
        zuk::HashState s = zuk::generate_hash(keys);
        r.peak_bytes = std::max(r.peak_bytes, g_peak - base);
        r.state = std::move(s);
      },
      reps, 50, budget);
  return r;
}

// The same loop as generate_hash, split into its hashing and searching
// phases, to count attempts.
struct AttemptProfile {
  // Counts the successful candidate too, so 1 means that the first one worked. The two times add
  // up over all attempts, failed ones included.
  uint64_t attempts = 0;
  double hash_s = 0, search_s = 0;
  bool same = false;
};

// Starts a fresh CandidateStream and takes keys from it until one gives a table, then compares
// that table with the one from generate_hash. There is no limit on attempts, so the keys must be a
// set for which some candidate succeeds.
AttemptProfile profile_attempts(std::span<const std::string> keys, const zuk::HashState& expected) {
  AttemptProfile p;
  zuk::CandidateStream candidates;
  std::vector<zuk::Hashes> hashes(keys.size());
  for (;;) {
    // The candidate is drawn before the clock starts, so hash_s holds nothing but the pass over
    // the keys, and search_s the placement that follows it.
    uint64_t key = candidates.next();
    ++p.attempts;
    auto t0 = Clock::now();
    for (size_t i = 0; i < keys.size(); ++i) hashes[i] = zuk::hash(keys[i], key);
    auto t1 = Clock::now();
    auto state = zuk::try_generate_hash_from(hashes, key);
    p.hash_s += std::chrono::duration<double>(t1 - t0).count();
    p.search_s += seconds_since(t1);
    if (state) {
      p.same = *state == expected;
      return p;
    }
  }
}

// The literal search runs in a child process under an alarm, so that a
// case over budget is simply cut off.
struct ReferenceResult {
  // kSkipped is the starting value. It stays when the search is switched off, and also when the
  // pipe or the fork cannot be made.
  enum { kSkipped, kDone, kTimedOut, kFailed } status = kSkipped;
  double seconds = 0;
  uint64_t attempts = 0;
  bool same = false;
};

ReferenceResult time_reference(std::span<const std::string> keys, const zuk::HashState& expected,
                               unsigned budget_s) {
  // What the child sends back. It is written and read as raw bytes, which works because both ends
  // are the same program and the struct holds plain values and no pointers.
  struct Msg {
    double seconds;
    uint64_t attempts;
    int same;
  };
  ReferenceResult r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  // Puts the rows so far on the screen before a wait that can last the whole budget.
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    close(fds[0]);
    // The alarm covers all the repetitions together. No handler is installed for SIGALRM, so its
    // default action kills the child, and the parent recognises a timeout by that signal.
    alarm(budget_s);
    Msg msg{0, 0, 1};
    // Repeated like generate_hash while cheap, so both get their fastest run.
    msg.seconds = fastest(
        [&] {
          zuk::CandidateStream candidates;
          std::vector<zuk::Hashes> hashes(keys.size());
          // Counting starts again in each repetition, so the message carries the attempts of the
          // last run and not a sum. The flag for equal tables is only ever cleared: one differing
          // run is enough to fail the check.
          for (msg.attempts = 1;; ++msg.attempts) {
            uint64_t key = candidates.next();
            for (size_t i = 0; i < keys.size(); ++i) hashes[i] = zuk::hash(keys[i], key);
            if (auto state = zuk::try_generate_hash_reference(hashes, key)) {
              msg.same = msg.same && *state == expected;
              return;
            }
          }
        },
        1, 20, 1.0);
    ssize_t w = write(fds[1], &msg, sizeof msg);
    // _exit leaves without running destructors or flushing stdio. The child inherited the parent's
    // buffers, such as unwritten lines of the TSV file, and a normal exit would write them a
    // second time.
    _exit(w == sizeof msg ? 0 : 1);
  }
  // The parent must close its own write end before reading. Otherwise the pipe would still have a
  // writer after the child was killed, and the read below would wait forever instead of returning
  // 0.
  close(fds[1]);
  Msg msg{};
  ssize_t got = read(fds[0], &msg, sizeof msg);
  close(fds[0]);
  int status = 0;
  // Reaps the child so that no zombie is left per case, and gives the exit status that tells a
  // timeout from a failure.
  waitpid(pid, &status, 0);
  // Tested first because a killed child has sent no message. The budget is then stored as the
  // time, a lower bound that the report prints with a ">" in front.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    r.status = ReferenceResult::kTimedOut;
    r.seconds = budget_s;
  } else if (got == sizeof msg && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    r.status = ReferenceResult::kDone;
    r.seconds = msg.seconds;
    r.attempts = msg.attempts;
    r.same = msg.same != 0;
  } else {
    r.status = ReferenceResult::kFailed;
  }
  return r;
}

struct CmphResult {
  bool ran = false;
  bool valid = false;
  double seconds = 0;
};

#ifdef ZUK_BENCH_CMPH
// CHD with five keys per bucket, like ours; its other settings are the
// library's defaults. The build is checked to be a minimal perfect hash.
CmphResult time_cmph(std::span<const std::string> keys) {
  CmphResult r;
  std::vector<char*> ptrs(keys.size());
  // The adapter takes C strings and finds each length from the terminating zero, so keys passed
  // here must not contain zero bytes. The pointers refer into the caller's strings, which must
  // outlive the build.
  for (size_t i = 0; i < keys.size(); ++i) ptrs[i] = const_cast<char*>(keys[i].c_str());
  cmph_t* last = nullptr;
  int reps = keys.size() >= 1000000 ? 1 : 3;
  double budget = keys.size() >= 1000000 ? 0 : 1.0;
  bool ok = true;
  r.seconds = fastest(
      [&] {
        // Each run first releases the function built by the one before. The last one stays alive
        // after the timing so that it can be checked.
        if (last) cmph_destroy(last);
        cmph_io_adapter_t* source =
            cmph_io_vector_adapter(ptrs.data(), static_cast<cmph_uint32>(ptrs.size()));
        cmph_config_t* config = cmph_config_new(source);
        cmph_config_set_algo(config, CMPH_CHD);
        cmph_config_set_b(config, 5);
        last = cmph_new(config);
        cmph_config_destroy(config);
        cmph_io_vector_adapter_destroy(source);
        if (!last) ok = false;
      },
      reps, 50, budget);
  r.ran = true;
  if (ok && last) {
    std::vector<char> hit(keys.size(), 0);
    // A minimal perfect hash sends n keys to n different slots below n. Checking the size, the
    // range of each slot and that no slot is hit twice is enough, since n distinct values below n
    // must fill them all.
    r.valid = cmph_size(last) == keys.size();
    for (size_t i = 0; i < keys.size() && r.valid; ++i) {
      cmph_uint32 slot =
          cmph_search(last, keys[i].data(), static_cast<cmph_uint32>(keys[i].size()));
      if (slot >= keys.size() || hit[slot])
        r.valid = false;
      else
        hit[slot] = 1;
    }
  }
  if (last) cmph_destroy(last);
  return r;
}
// One CHD build, timed, and destroyed.
double cmph_once(std::span<const std::string> keys, const std::vector<char*>& ptrs) {
  auto t0 = Clock::now();
  cmph_io_adapter_t* source = cmph_io_vector_adapter(const_cast<char**>(ptrs.data()),
                                                     static_cast<cmph_uint32>(keys.size()));
  cmph_config_t* config = cmph_config_new(source);
  cmph_config_set_algo(config, CMPH_CHD);
  cmph_config_set_b(config, 5);
  cmph_t* built = cmph_new(config);
  cmph_config_destroy(config);
  cmph_io_vector_adapter_destroy(source);
  // Read before the built function is destroyed, so the time covers the setup, the build and the
  // release of the configuration and adapter, but not the release of the result.
  const double t = seconds_since(t0);
  if (built) cmph_destroy(built);
  return t;
}
#else
// Without the library the result keeps ran as false. The table then shows "-" and the validity
// check is passed over.
CmphResult time_cmph(std::span<const std::string>) { return {}; }
#endif

// The two families and CMPH on the same keys, run in turn so that drifts in
// the machine's speed hit all three alike; the fastest run of each is kept.
struct FamilyTimes {
  double sip = 1e300, fast = 1e300, cmph = 1e300;
  bool cmph_ran = false;
  uint64_t sip_attempts = 0, fast_attempts = 0;
  size_t fast_peak = 0;
};

// Recovers how many candidates a generator used by replaying a fresh stream until the winning
// value turns up; the first value gives 1. The argument must come from that stream, or the loop
// has nothing to stop at.
uint64_t attempts_to(uint64_t key) {
  zuk::CandidateStream stream;
  uint64_t attempts = 1;
  while (stream.next() != key) ++attempts;
  return attempts;
}

FamilyTimes time_families(std::span<const std::string> keys) {
  FamilyTimes r;
#ifdef ZUK_BENCH_CMPH
  std::vector<char*> ptrs(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) ptrs[i] = const_cast<char*>(keys[i].c_str());
  r.cmph_ran = true;
#endif
  // 3 rounds from a million keys on, 5 from 100,000 and 20 below that.
  const int reps = keys.size() >= 1000000 ? 3 : keys.size() >= 100000 ? 5 : 20;
  for (int rep = 0; rep < reps; ++rep) {
    auto t0 = Clock::now();
    const zuk::HashState sip = zuk::generate_hash(keys);
    r.sip = std::min(r.sip, seconds_since(t0));
    r.sip_attempts = attempts_to(sip.key);

    // Taken while the sip table is still alive, so that table belongs to the base and the peak
    // shows only what generate_fast_hash adds.
    const size_t base = g_live;
    g_peak = g_live;
    t0 = Clock::now();
    const zuk::FastState fast = zuk::generate_fast_hash(keys);
    r.fast = std::min(r.fast, seconds_since(t0));
    r.fast_peak = std::max(r.fast_peak, g_peak - base);
    r.fast_attempts = attempts_to(fast.seed);
#ifdef ZUK_BENCH_CMPH
    r.cmph = std::min(r.cmph, cmph_once(keys, ptrs));
#endif
  }
  return r;
}

// The fast family on one key set: candidates used, time of the fastest of a
// few runs, and (up to max_reference keys) whether the literal search gives
// the same table under the winning seed.
struct CandidateRow {
  uint64_t attempts = 0;
  double seconds = 1e300;
  // Only 0 counts as a failure in the report; -1 marks a set too large for the check and prints no
  // sign.
  int reference = -1;  // -1 not run, 0 different, 1 same
};

template <class T>
CandidateRow fast_candidates(const std::vector<T>& keys, size_t max_reference) {
  CandidateRow row;
  const std::span<const T> view(keys);
  zuk::FastState state;
  const int reps = keys.size() >= 1000000 ? 2 : keys.size() >= 100000 ? 3 : 10;
  for (int rep = 0; rep < reps; ++rep) {
    auto t0 = Clock::now();
    state = zuk::generate_fast_hash(view);
    row.seconds = std::min(row.seconds, seconds_since(t0));
  }
  row.attempts = attempts_to(state.seed);
  if (keys.size() <= max_reference) {
    std::vector<uint64_t> hashes(keys.size());
    // The winning seed is already known, so the literal search gets its hashes directly and needs
    // one attempt. Finding no table counts as a difference, just like finding another one.
    for (size_t i = 0; i < keys.size(); ++i) hashes[i] = zuk::fast_hash(keys[i], state.seed);
    auto ref = zuk::try_generate_fast_reference(hashes, state.seed);
    row.reference = ref && *ref == state ? 1 : 0;
  }
  return row;
}

// ---- Driver -----------------------------------------------------------------

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    // At the last piece comma is npos, and substr cuts the oversized count down to the end of the
    // string. An empty input gives one empty piece, and "a,,b" gives three, the middle one empty.
    out.push_back(s.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

std::string ratio(double x, double floor) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1fx", x / floor);
  return buf;
}

std::string times(double x, double y) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2fx", x / y);
  return buf;
}

// Takes seconds and prints milliseconds: 0.0015 becomes "1.500".
std::string ms(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s * 1e3);
  return buf;
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: zuk_generator_bench [--sizes N,...] [--sets key,random,words]\n"
               "       [--words FILE] [--reference-budget SECONDS] [--no-reference]\n"
               "       [--candidate-sizes N,...] [--tsv FILE]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> sizes{1000, 10000, 100000, 1000000};
  std::vector<size_t> candidate_sizes{10, 1000, 100000, 1000000};
  std::vector<std::string> sets{"key", "random", "words"};
  std::string words_path = "/usr/share/dict/words";
  unsigned reference_budget = 120;
  bool reference = true;
  std::string tsv_path;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Returns the argument after the current option and moves i onto it, so the loop does not read
    // it again as an option. If there is none, usage ends the program.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    auto size_list = [&]() {
      std::vector<size_t> out;
      for (const std::string& s : split(value())) {
        size_t n = std::strtoull(s.c_str(), nullptr, 10);
        // strtoull gives 0 for an empty or non-numeric piece, so this one test turns those away
        // together with a literal 0. The later divisions by n rely on it.
        if (n == 0) usage();
        out.push_back(n);
      }
      return out;
    };
    if (a == "--sizes") {
      sizes = size_list();
    } else if (a == "--candidate-sizes") {
      candidate_sizes = size_list();
    } else if (a == "--sets") {
      sets = split(value());
    } else if (a == "--words") {
      words_path = value();
    } else if (a == "--reference-budget") {
      reference_budget = static_cast<unsigned>(std::strtoul(value().c_str(), nullptr, 10));
    } else if (a == "--no-reference") {
      reference = false;
    } else if (a == "--tsv") {
      tsv_path = value();
    } else {
      usage();
    }
  }

  WordList words;
  {
    // Loaded whatever --sets says, because the candidates table at the end has a row of words as
    // well.
    words = load_words(words_path);
    if (words.real)
      std::printf("words: %zu distinct lines of %s\n", words.words.size(), words_path.c_str());
    else
      std::printf("words: %s not readable; the words set falls back to random keys\n",
                  words_path.c_str());
  }
#ifndef ZUK_BENCH_CMPH
  std::printf("cmph: not built in (libcmph-dev missing at configure time)\n");
#endif
  std::printf("reference: literal search cut off after %u s per case\n", reference_budget);
  std::printf("times in ms (fastest of the runs made); ratios to the floor = one hash pass\n\n");

  // Null when no file was asked for or it could not be opened, so each use below is guarded.
  std::FILE* tsv = tsv_path.empty() ? nullptr : std::fopen(tsv_path.c_str(), "w");
  if (tsv)
    std::fprintf(tsv,
                 "set\tn\tfloor_s\tgen_s\tattempts\thash_s\tsearch_s\tref_s\tref_status\tcmph_s\t"
                 "bytes_per_key\n");

  std::printf("%-6s %8s %10s %11s %8s %5s %6s %6s %12s %9s %11s %9s %10s %8s\n", "set", "n",
              "floor", "generate", "gen/fl", "att", "hash%", "srch%", "reference", "ref/fl",
              "cmph-chd", "cmph/fl", "bytes/key", "result");
  // Cleared by any failed check in the first table or in the candidates table, and turned into the
  // exit status. A failure does not stop the run, so the remaining rows are still printed.
  bool all_ok = true;
  struct FamilyRow {
    std::string set;
    size_t n;
    FamilyTimes t;
  };
  // The family timings are made inside the loop of the first table, while the keys exist, but are
  // printed as a table of their own once that loop is done.
  std::vector<FamilyRow> family_rows;
  for (const std::string& set : sets) {
    for (size_t n : sizes) {
      Keys keys = set == "key"      ? decimal_keys(n)
                  : set == "random" ? random_keys(n)
                  : set == "words"  ? word_keys(words, n)
                                    : Keys{};
      if (set != "key" && set != "random" && set != "words") {
        std::fprintf(stderr, "unknown key set %s\n", set.c_str());
        return 2;
      }
      std::span<const std::string> view(keys);

      // This must come first: the floor is hashed under the key it found, and the attempt count
      // and the literal search are both checked against its table.
      GenResult gen = time_generate(view);
      double floor = time_floor(view, gen.state.key);
      AttemptProfile prof = profile_attempts(view, gen.state);
      ReferenceResult ref;
      if (reference) ref = time_reference(view, gen.state, reference_budget);
      CmphResult cm = time_cmph(view);

      // The base of the two percentages is the time of the profiled loop, not of generate_hash, so
      // together they make up 100%.
      double attempt_total = prof.hash_s + prof.search_s;
      std::string ref_ms = "-", ref_ratio = "-";
      switch (ref.status) {
        case ReferenceResult::kDone:
          ref_ms = ms(ref.seconds);
          ref_ratio = ratio(ref.seconds, floor);
          // The mark appears when the table differs or when the same table took another number of
          // candidates.
          if (!ref.same || ref.attempts != prof.attempts) ref_ms += "!";
          break;
        case ReferenceResult::kTimedOut:
          ref_ms = ">" + ms(ref.seconds);
          ref_ratio = ">" + ratio(ref.seconds, floor);
          break;
        case ReferenceResult::kFailed: ref_ms = "failed"; break;
        case ReferenceResult::kSkipped: break;
      }
      std::string cm_ms = cm.ran ? ms(cm.seconds) : "-";
      if (cm.ran && !cm.valid) cm_ms += "!";
      // Uses capacity rather than size because this is memory held, including any spare room in
      // the two vectors.
      const double result_bytes =
          static_cast<double>(gen.state.disps.capacity() * sizeof gen.state.disps[0] +
                              gen.state.slots.capacity() * sizeof gen.state.slots[0]);
      std::printf(
          "%-6s %8zu %10s %11s %8s %5" PRIu64 " %5.0f%% %5.0f%% %12s %9s %11s %9s %10.1f %8.1f\n",
          set.c_str(), n, ms(floor).c_str(), ms(gen.seconds).c_str(),
          ratio(gen.seconds, floor).c_str(), prof.attempts, 100 * prof.hash_s / attempt_total,
          100 * prof.search_s / attempt_total, ref_ms.c_str(), ref_ratio.c_str(), cm_ms.c_str(),
          cm.ran ? ratio(cm.seconds, floor).c_str() : "-",
          static_cast<double>(gen.peak_bytes) / static_cast<double>(n),
          result_bytes / static_cast<double>(n));
      std::fflush(stdout);
      if (!prof.same) {
        std::printf("  ! the attempt loop disagrees with generate_hash\n");
        all_ok = false;
      }
      if (ref.status == ReferenceResult::kDone && (!ref.same || ref.attempts != prof.attempts)) {
        std::printf("  ! the literal search disagrees with generate_hash\n");
        all_ok = false;
      }
      if (cm.ran && !cm.valid) {
        std::printf("  ! cmph's result is not a minimal perfect hash\n");
        all_ok = false;
      }
      family_rows.push_back({set, n, time_families(view)});
      if (tsv)
        std::fprintf(tsv, "%s\t%zu\t%.6g\t%.6g\t%" PRIu64 "\t%.6g\t%.6g\t%.6g\t%s\t%.6g\t%.2f\n",
                     set.c_str(), n, floor, gen.seconds, prof.attempts, prof.hash_s, prof.search_s,
                     ref.seconds,
                     ref.status == ReferenceResult::kDone       ? "done"
                     : ref.status == ReferenceResult::kTimedOut ? "timeout"
                     : ref.status == ReferenceResult::kFailed   ? "failed"
                                                                : "skipped",
                     cm.seconds, static_cast<double>(gen.peak_bytes) / static_cast<double>(n));
    }
  }
  if (tsv) std::fclose(tsv);
  std::printf(
      "\nfloor: one hash pass over the keys under the winning hash key. generate: the whole\n"
      "generate_hash call. att: candidate hash keys tried; hash%%/srch%%: share of that time\n"
      "spent hashing vs searching. reference: the same loop with the literal search. cmph-chd:\n"
      "CMPH's CHD builder (own hash functions, 5 keys per bucket). bytes/key: peak heap of\n"
      "generate_hash above what was live at the call, result included; result: the\n"
      "HashState's own share of it. '!' marks a failed check.\n");

  std::printf(
      "\nfast family: generate_fast_hash, generate_hash and CMPH's CHD builder in turn on the\n"
      "same keys (ms, fastest run of each)\n\n");
  std::printf("%-6s %8s %11s %11s %9s %11s %10s %9s %9s %10s\n", "set", "n", "generate", "fast",
              "fast/gen", "cmph-chd", "fast/cmph", "fast-att", "gen-att", "bytes/key");
  for (const FamilyRow& row : family_rows) {
    const FamilyTimes& t = row.t;
    std::printf("%-6s %8zu %11s %11s %9s %11s %10s %9" PRIu64 " %9" PRIu64 " %10.1f\n",
                row.set.c_str(), row.n, ms(t.sip).c_str(), ms(t.fast).c_str(),
                times(t.fast, t.sip).c_str(), t.cmph_ran ? ms(t.cmph).c_str() : "-",
                t.cmph_ran ? times(t.fast, t.cmph).c_str() : "-", t.fast_attempts, t.sip_attempts,
                static_cast<double>(t.fast_peak) / static_cast<double>(row.n));
  }
  std::printf(
      "\nbytes/key: peak heap of generate_fast_hash above what was live at the call,\n"
      "result included.\n");

  std::printf(
      "\nfast family: candidate seeds needed (1 = the first succeeded), ms of the fastest\n"
      "run, and the literal search's verdict under the winning seed (up to 100k keys)\n\n");
  std::printf("%-8s", "set");
  for (size_t n : candidate_sizes) std::printf(" %22zu", n);
  std::printf("\n");
  // Prints one row for one kind of key. The maker is called anew for each size, and its keys live
  // only until fast_candidates returns, so the large sets are not all in memory at once.
  auto print_row = [&](const char* name, auto make) {
    std::printf("%-8s", name);
    for (size_t n : candidate_sizes) {
      const CandidateRow row = fast_candidates(make(n), 100000);
      char cell[64];
      std::snprintf(cell, sizeof cell, "%" PRIu64 " att %s ms%s", row.attempts,
                    ms(row.seconds).c_str(),
                    row.reference == 1   ? " ="
                    : row.reference == 0 ? " !"
                                         : "");
      if (row.reference == 0) all_ok = false;
      std::printf(" %22s", cell);
      std::fflush(stdout);
    }
    std::printf("\n");
  };
  print_row("words", [&](size_t n) { return word_keys(words, n); });
  print_row("key", [](size_t n) { return decimal_keys(n); });
  print_row("seq", [](size_t n) { return integer_keys(n, 1); });
  print_row("stride", [](size_t n) { return integer_keys(n, 4096); });
  print_row("bytes", [](size_t n) { return random_bytes(n); });
  print_row("tail12", [](size_t n) { return tail_keys(n, 12); });
  print_row("tail40", [](size_t n) { return tail_keys(n, 40); });
  std::printf(
      "\nwords: the word list as above; key: \"key\" and the index; seq: u64 0, 1, 2, ...;\n"
      "stride: u64 multiples of 4096; bytes: random byte strings of 1 to 32 bytes; tail12,\n"
      "tail40: 12- and 40-byte keys that share all but their last three bytes (a counter, so\n"
      "up to 256 keys differ in the last byte only). '=': the literal search agrees, '!': it\n"
      "does not.\n");
  return all_ok ? 0 : 1;
}
