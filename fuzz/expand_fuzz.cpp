// zuk_map and zuk_set on lexed input. A body either becomes compile-error
// tokens or a table; the only panic is the documented integer overflow. For
// a table, the hash state must place every key in its own slot by the slot
// rule, and the emitted tokens must be what build_map makes of it.
#include "test_support.hpp"
#include "zuk/expand.hpp"
#include "zuk/generator.hpp"
#include "zuk/body.hpp"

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

void expand_and_check(const TokenStream& input, bool set) {
  TokenStream out;
  try {
    out = set ? zuk_set(input) : zuk_map(input);
  } catch (const Panic& p) {
    check(expansion_panic(p.message), "undocumented panic", p.message);
    return;
  }
  const char* what = set ? "zuk_set output" : "zuk_map output";
  StreamStats st = check_stream(out, what);
  check(st.depth <= kMaxNesting + 8, what, "nests too deep");
  check(!out.empty(), what, "empty");
  if (out[0].is_ident("compile_error")) return;
  check(out.size() == 5 && out[0].is_ident("zuk") && out[3].is_ident(set ? "Set" : "Map"), what,
        "not a table expression");

  // The same body parses, hashes and emits to the same tokens.
  std::vector<Entry> entries;
  std::unique_ptr<ExprArena> arena;
  if (set) {
    auto s = parse_set(input);
    check(s.index() == 0, what, "table for a body that does not parse");
    entries = std::move(std::get<Set>(s).entries);
    arena = std::move(std::get<Set>(s).arena);
  } else {
    auto m = parse_map(input);
    check(m.index() == 0, what, "table for a body that does not parse");
    entries = std::move(std::get<Map>(m).entries);
    arena = std::move(std::get<Map>(m).arena);
  }
  HashState state = generate_hash(std::span<const Entry>(entries));
  check_table(entries, state);
  TokenStream table = build_map(entries, std::move(state));
  if (set) {
    const TokenStream& fields = out[4].group()->stream;
    check(fields.size() == 7 && fields[0].is_ident("map"), what, "set field");
    TokenStream map(std::vector<TokenTree>(fields.begin() + 2, fields.end()));
    check(same_tokens(map, table), what, "emitted map differs from build_map");
  } else {
    check(same_tokens(out, table), what, "emitted map differs from build_map");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<TokenStream> input = macro_input(data, size);
  if (!input) return 0;
  expand_and_check(*input, false);
  expand_and_check(*input, true);
  return 0;
}
