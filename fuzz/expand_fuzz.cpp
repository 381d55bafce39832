// zuk_map, zuk_set, zuk_fast_map and zuk_fast_set on lexed input. A body
// either becomes compile-error tokens or a table; the only panic is the
// documented integer overflow. Both families share the front end, so a body
// gets the same errors, at the same spans, or the same panic from each. For a
// table, the layout must place every key in its own slot by its family's
// rule, and the emitted tokens must be what the emitter makes of it.
#include "test_support.hpp"
#include "zuk/body.hpp"
#include "zuk/expand.hpp"
#include "zuk/fast_generator.hpp"
#include "zuk/generator.hpp"

using namespace zuk;
using namespace zuk::fuzz;

namespace {

void check_table(std::span<const Entry> entries, const HashState& st) {
  const size_t n = entries.size();
  const size_t buckets = (n + 4) / 5;
  check(st.slots.size() == n && st.disps.size() == buckets, "table size");
  std::vector<bool> used(n, false);
  for (size_t slot = 0; slot < n; ++slot) {
    size_t i = st.slots[slot];
    check(i < n && !used[i], "slot table is not a permutation");
    used[i] = true;
    Hashes h = hash(entries[i], st.key);
    auto [d1, d2] = st.disps[h.g % buckets];
    check(displace(h.f1, h.f2, d1, d2) % n == slot, "key does not land in its slot");
  }
}

void check_table(std::span<const Entry> entries, const FastState& st) {
  const size_t n = entries.size();
  const uint32_t buckets = fast_bucket_count(n);
  check(st.slots.size() == n && st.pilots.size() == buckets && st.tags.size() == n,
        "fast table size");
  std::vector<bool> used(n, false);
  for (size_t slot = 0; slot < n; ++slot) {
    size_t i = st.slots[slot];
    check(i < n && !used[i], "fast slot table is not a permutation");
    used[i] = true;
    const uint64_t h = fast_hash(entries[i], st.seed);
    const uint64_t pilot = st.pilots[fast_bucket(h, buckets)];
    check(fast_slot(h, pilot, static_cast<uint32_t>(n)) == slot,
          "key does not land in its fast slot");
    check(st.tags[slot] == fast_tag(h), "fast tag differs from the key's");
  }
}

TokenStream emit(std::span<const Entry> entries, const HashState& st) {
  return build_map(entries, st);
}
TokenStream emit(std::span<const Entry> entries, const FastState& st) {
  return build_fast_map(entries, st);
}

// The expansion, or the panic message.
struct Outcome {
  TokenStream tokens;
  std::optional<std::string> panic;
};

Outcome run(const TokenStream& input, Family family, bool set) {
  try {
    return Outcome{expand_table(input, family, set), std::nullopt};
  } catch (const Panic& p) {
    check(expansion_panic(p.message), "undocumented panic", p.message);
    return Outcome{{}, p.message};
  }
}

std::vector<uint32_t> spans_of(const TokenStream& s) {
  std::vector<uint32_t> out;
  for_each_tree(s, [&](const TokenTree& t, uint32_t) { out.push_back(t.span().handle); });
  return out;
}

// The table of the body under family F, laid out afresh, against what the
// expansion emitted.
template <class F>
void check_expansion(const TokenStream& input, const TokenStream& out, Family family, bool set) {
  const char* what = family == Family::Fast ? (set ? "zuk_fast_set output" : "zuk_fast_map output")
                                            : (set ? "zuk_set output" : "zuk_map output");
  const char* type = family == Family::Fast ? (set ? "FastSet" : "FastMap") : (set ? "Set" : "Map");
  check(out.size() == 5 && out[0].is_ident("zuk") && out[3].is_ident(type), what,
        "not a table expression");

  auto parsed = set ? parse_set(input) : parse_map(input);
  check(parsed.index() == 0, what, "table for a body that does not parse");
  std::span<const Entry> entries(std::get<0>(parsed).entries);
  typename F::State state = generate_table<F>(entries);
  check_table(entries, state);
  TokenStream table = emit(entries, state);
  if (set) table = build_set(family, std::move(table));
  check(same_tokens(out, table), what, "emitted table differs from the emitter's");
}

void expand_and_check(const TokenStream& input, bool set) {
  Outcome sip = run(input, Family::SipHash, set);
  Outcome fast = run(input, Family::Fast, set);
  check(sip.panic == fast.panic, "the families panic differently", sip.panic.value_or("none"));
  if (sip.panic) return;
  for (const Outcome* o : {&sip, &fast}) {
    StreamStats st = check_stream(o->tokens, "expansion");
    check(st.depth <= kMaxNesting + 8, "expansion nests too deep");
    check(!o->tokens.empty(), "empty expansion");
  }
  const bool sip_errors = sip.tokens[0].is_ident("compile_error");
  const bool fast_errors = fast.tokens[0].is_ident("compile_error");
  check(sip_errors == fast_errors, "one family reports errors, the other builds a table");
  if (sip_errors) {
    check(same_tokens(sip.tokens, fast.tokens) && spans_of(sip.tokens) == spans_of(fast.tokens),
          "the families report different errors");
    return;
  }
  check_expansion<SipHashFamily>(input, sip.tokens, Family::SipHash, set);
  check_expansion<FastFamily>(input, fast.tokens, Family::Fast, set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<TokenStream> input = macro_input(data, size);
  if (!input) return 0;
  expand_and_check(*input, false);
  expand_and_check(*input, true);
  return 0;
}
