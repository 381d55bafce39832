// The macros of every family on lexed input. A body either becomes
// compile-error tokens or a table; the only panic is the documented integer
// overflow. The families share the front end, so a body gets the same
// errors, at the same spans, or the same panic from each (the fast and
// ordered ones also take table options, which zuk_map! does not). For a
// table, the layout must place every key in its own slot by its family's
// rule, and the emitted tokens must be what the emitter makes of it. Each
// body is also tried after `#![ignore_ascii_case]`: a table of keys hashed
// folded, none two of which are equal but for ASCII case. In every table mode
// the general path's output buffer must be its trees encoded, and whenever
// the plain body's path takes the body's input buffer, its output must be
// the general path's, byte for byte.
#include "input_buffer.hpp"
#include "test_support.hpp"
#include "zuk/body.hpp"
#include "zuk/bridge_codec.hpp"
#include "zuk/expand.hpp"
#include "zuk/fast_generator.hpp"
#include "zuk/generator.hpp"
#include "zuk/plain_body.hpp"

#include <type_traits>

using namespace zuk;
using namespace zuk::fuzz;
using zuk::test_support::encode_input;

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

void check_table(std::span<const Entry> entries, const FastState& st, bool fold = false) {
  const size_t n = entries.size();
  const uint32_t buckets = fast_bucket_count(n);
  check(st.slots.size() == n && st.pilots.size() == buckets && st.tags.size() == n,
        "fast table size");
  std::vector<bool> used(n, false);
  for (size_t slot = 0; slot < n; ++slot) {
    size_t i = st.slots[slot];
    check(i < n && !used[i], "fast slot table is not a permutation");
    used[i] = true;
    const uint64_t h =
        fold ? fast_hash_folded(entries[i], st.seed) : fast_hash(entries[i], st.seed);
    const uint64_t pilot = st.pilots[fast_bucket(h, buckets)];
    check(fast_slot(h, pilot, static_cast<uint32_t>(n)) == slot,
          "key does not land in its fast slot");
    check(st.tags[slot] == fast_tag(h), "fast tag differs from the key's");
  }
}

// No two keys of a table that ignores case are equal but for it: each has
// an ASCII case, and the folded encodings of two keys of one kind differ.
void check_folded_keys(std::span<const Entry> entries) {
  auto text = [](const ParsedKey& k) { return k.bytes(); };
  // Quadratic, so only for the bodies a fuzzer makes small.
  if (entries.size() > 64) return;
  for (size_t i = 0; i < entries.size(); ++i) {
    check(has_ascii_case(entries[i].key.parsed), "a key without ASCII case ignores it");
    for (size_t j = 0; j < i; ++j)
      check(!ascii_folded_equal(text(entries[i].key.parsed), text(entries[j].key.parsed)),
            "two keys equal but for ASCII case");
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

// Whether the body opens with a table option, which only the fast and
// ordered families take.
bool opens_with_option(const TokenStream& input) {
  ExprArena arena;
  Parser p(input, arena);
  return p.take_inner_attribute() != nullptr;
}

// The table of the body under family F, laid out afresh, against what the
// expansion emitted.
template <class F>
void check_expansion(const TokenStream& input, const TokenStream& out, Family family, bool set) {
  const char* what = family == Family::Fast ? (set ? "zuk_fast_set output" : "zuk_fast_map output")
                     : family == Family::Ordered
                         ? (set ? "zuk_ordered_set output" : "zuk_ordered_map output")
                         : (set ? "zuk_set output" : "zuk_map output");
  const char* type = family == Family::Fast      ? (set ? "FastSet" : "FastMap")
                     : family == Family::Ordered ? (set ? "OrderedSet" : "OrderedMap")
                                                 : (set ? "Set" : "Map");
  check(out.size() == 5 && out[0].is_ident("zuk") && out[3].is_ident(type), what,
        "not a table expression");

  const bool options = family != Family::SipHash;
  auto parsed = set ? parse_set(input, options) : parse_map(input, options);
  check(parsed.index() == 0, what, "table for a body that does not parse");
  std::span<const Entry> entries(std::get<0>(parsed).entries);
  const bool fold = std::get<0>(parsed).options.ignore_ascii_case;
  TokenStream table;
  if constexpr (std::is_same_v<F, SipHashFamily>) {
    HashState state = generate_table<F>(entries);
    check_table(entries, state);
    table = emit(entries, state);
  } else {
    FastState state = fold ? generate_table<FoldedFastFamily>(entries) : generate_table<F>(entries);
    check_table(entries, state, fold);
    if (fold) check_folded_keys(entries);
    table = family == Family::Fast && !fold
                ? emit(entries, state)
                : build_fast_table(entries, state, family == Family::Ordered, fold);
  }
  if (set) table = build_set(family, std::move(table));
  check(same_tokens(out, table), what, "emitted table differs from the emitter's");
}

// Two families' outcomes for one body: the same panic, or the same errors
// at the same spans, or a table from each.
void check_same_front_end(const Outcome& a, const Outcome& b, const char* families) {
  check(a.panic == b.panic, families, a.panic.value_or("none"));
  if (a.panic) return;
  const bool a_errors = a.tokens[0].is_ident("compile_error");
  const bool b_errors = b.tokens[0].is_ident("compile_error");
  check(a_errors == b_errors, families, "one reports errors, the other builds a table");
  if (a_errors)
    check(same_tokens(a.tokens, b.tokens) && spans_of(a.tokens) == spans_of(b.tokens), families,
          "different errors");
}

void expand_and_check(const TokenStream& input, bool set, bool sip = true) {
  Outcome fast = run(input, Family::Fast, set);
  Outcome ordered = run(input, Family::Ordered, set);
  check_same_front_end(fast, ordered, "fast and ordered");
  std::optional<Outcome> siphash;
  if (sip && !opens_with_option(input)) {
    siphash = run(input, Family::SipHash, set);
    check_same_front_end(*siphash, fast, "SipHash and fast");
  }
  if (fast.panic) return;
  for (const Outcome* o : {&fast, &ordered}) {
    StreamStats st = check_stream(o->tokens, "expansion");
    check(st.depth <= kMaxNesting + 8, "expansion nests too deep");
    check(!o->tokens.empty(), "empty expansion");
  }
  if (fast.tokens[0].is_ident("compile_error")) return;
  if (siphash) check_expansion<SipHashFamily>(input, siphash->tokens, Family::SipHash, set);
  check_expansion<FastFamily>(input, fast.tokens, Family::Fast, set);
  check_expansion<FastFamily>(input, ordered.tokens, Family::Ordered, set);
}

// `#![ignore_ascii_case]` and the body.
TokenStream ignoring_case(const TokenStream& input) {
  TokenStream out;
  out.push(make_punct('#', Spacing::Joint));
  out.push(make_punct('!', Spacing::Alone));
  TokenStream name;
  name.push(make_ident("ignore_ascii_case"));
  out.push(make_group(Delimiter::Bracket, std::move(name)));
  out.append(input);
  return out;
}

std::vector<uint8_t> bytes_of(bridge::EncodedBuffer b) {
  std::vector<uint8_t> out(b.data, b.data + b.size);
  std::free(b.data);
  return out;
}

// The general path writing into the buffer against its trees, encoded; and
// the plain path, where it takes the body, against the general path.
void check_buffers(const TokenStream& input) {
  const std::vector<uint8_t> buf = encode_input(input);
  bridge::DecodeResult decoded = bridge::decode_input(buf);
  const auto* in = std::get_if<bridge::DecodedInput>(&decoded);
  if (!in) return;
  for (Mode mode :
       {Mode::Map, Mode::Set, Mode::FastMap, Mode::FastSet, Mode::OrderedMap, Mode::OrderedSet}) {
    std::vector<uint8_t> general;
    try {
      general = bytes_of(std::get<bridge::EncodedBuffer>(
          bridge::expand_input(static_cast<uint32_t>(mode), buf, false)));
    } catch (const Panic&) {
      // Panics are run()'s to check; the plain path must not take the body.
      check(!expand_plain_body(mode, buf),
            "the plain path took a body that the general path panics on");
      continue;
    }
    check(general == bridge::encode_output(expand(mode, in->stream), in->trees),
          "the buffer sink's output differs from the encoded trees");
    std::optional<bridge::EncodedBuffer> plain = expand_plain_body(mode, buf);
    if (plain)
      check(bytes_of(*plain) == general, "the plain path's output differs from the general path's");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<TokenStream> input = macro_input(data, size);
  if (!input) return 0;
  expand_and_check(*input, false);
  expand_and_check(*input, true);
  check_buffers(*input);
  const TokenStream folded = ignoring_case(*input);
  expand_and_check(folded, false, false);
  expand_and_check(folded, true, false);
  return 0;
}
