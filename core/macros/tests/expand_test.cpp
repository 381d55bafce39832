/*
 * Tests what the table macros expand to, by lexing a body written as text, running an entry point
 * on it and checking the resulting token stream. Small bodies are pinned as exact text, while
 * larger ones are taken apart and compared with a state generated afresh from the same entries.
 * Positions such as `fields[13]` count top-level tokens, with `::` as two and a whole group as
 * one, so a change in the emitted tokens shifts them. Streams are often borrowed by reference from
 * a larger one, which must stay alive meanwhile. Failing bodies are compared across the families,
 * which are meant to share one front end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "test_support.hpp"
#include "zuk/body.hpp"
#include "zuk/derive.hpp"
#include "zuk/expand.hpp"

namespace zuk {
namespace {

using test_support::lex_ok;

// Visits every tree at any depth.
void walk(const TokenStream& s, const std::function<void(const TokenTree&)>& f) {
  for (const TokenTree& t : s) {
    f(t);
    // A group is passed to `f` before its contents, so `Some(1)` yields `Some`, `(1)`, `1`. This
    // fixed order is what lets two walks be compared position by position.
    if (const Group* g = t.group()) walk(g->stream, f);
  }
}

// Only text comes back, so spans are lost. Tests that look at them keep the `Lexed` and the output
// stream themselves.
std::string expand_text(const char* body, bool set = false) {
  Lexed l = lex_ok(body);
  return (set ? zuk_set(l.stream) : zuk_map(l.stream)).to_string();
}

// With no entries there is nothing to place, yet a key is still written and both slices are
// present as empty arrays. The set form is the same map inside one more struct.
TEST(BuildMap, EmptyBodies) {
  EXPECT_EQ(expand_text(""),
            "zuk :: Map { key : 3213172566270843353u64 , disps : zuk :: Slice :: Static (& []) , "
            "entries : zuk :: Slice :: Static (& []) , }");
  EXPECT_EQ(expand_text("", true),
            "zuk :: Set { map : zuk :: Map { key : 3213172566270843353u64 , disps : zuk :: Slice "
            ":: Static (& []) , entries : zuk :: Slice :: Static (& []) , } }");
}

TEST(BuildMap, KnownLayouts) {
  // Three text keys: the fifth candidate places them in body order.
  EXPECT_EQ(expand_text(R"("a" => 1, "b" => 2, "c" => 3)"),
            "zuk :: Map { key : 3558916427560184125u64 , disps : zuk :: Slice :: Static (& [(0u32 "
            ", 0u32)]) , entries : zuk :: Slice :: Static (& [(\"a\" , 1) , (\"b\" , 2) , (\"c\" "
            ", 3)]) , }");
  // One entry: one pair each, no separators inside the brackets.
  EXPECT_EQ(expand_text("1u32 => 10"),
            "zuk :: Map { key : 3213172566270843353u64 , disps : zuk :: Slice :: Static (& [(0u32 "
            ", 0u32)]) , entries : zuk :: Slice :: Static (& [(1u32 , 10)]) , }");
  // A set entry is stored as a map entry whose value is `()`. The key and `disps` equal those of
  // `1u32 => 10` above, so the value has no part in the placement.
  EXPECT_EQ(expand_text("1u32", true),
            "zuk :: Set { map : zuk :: Map { key : 3213172566270843353u64 , disps : zuk :: Slice "
            ":: Static (& [(0u32 , 0u32)]) , entries : zuk :: Slice :: Static (& [(1u32 , ())]) , "
            "} }");
}

// `state.slots[s]` is the body position of the entry that goes into slot `s`. Entry i is written
// as `"ki" => i`, so both halves of a pair reveal that position: if `slots[0]` were 7, the first
// pair would have to be `("k7" , 7)`.
TEST(BuildMap, EntriesFollowTheSlotTable) {
  std::string body;
  for (int i = 0; i < 23; ++i)
    body += "\"k" + std::to_string(i) + "\" => " + std::to_string(i) + ",";
  Lexed l = lex_ok(body);
  Map map = std::get<Map>(parse_map(l.stream));
  HashState state = generate_hash(std::span<const Entry>(map.entries));
  // Pins the key on which the search ends for these 23 entries. Should the hash or the order of
  // candidates change, the test stops here, before the layout is looked at.
  ASSERT_EQ(state.key, 732231254413039614ull);
  TokenStream out = build_map(map.entries, state);

  // key : K , disps : zuk :: Slice :: Static (& [..]) , entries : zuk :: Slice :: Static (& [..]) ,
  const TokenStream& fields = out[4].group()->stream;
  // `key : K ,` is 4 tokens and each slice field 11: name, colon, `zuk`, two colons, `Slice`, two
  // colons, `Static`, the group and a comma. That makes 4 + 11 + 11 = 26. The group is at offset 9
  // of its field, hence 4 + 9 = 13 and 15 + 9 = 24.
  ASSERT_EQ(fields.size(), 26u);
  ASSERT_TRUE(fields[13].group() && fields[24].group());
  // In `(& [..])` the `&` is tree 0 and the bracket group tree 1, hence `stream[1]`.
  const TokenStream& disps = fields[13].group()->stream[1].group()->stream;
  const TokenStream& pairs = fields[24].group()->stream[1].group()->stream;
  // With a comma between neighbours and none after the last, n items take 2n - 1 tokens and item s
  // is at index 2s. The 23 pairs below take 45.
  EXPECT_EQ(disps.size(), 2 * state.disps.size() - 1);
  ASSERT_EQ(pairs.size(), 2 * 23 - 1);
  for (size_t s = 0; s < 23; ++s) {
    const TokenStream& pair = pairs[2 * s].group()->stream;
    // A pair is `key , value`, so the key is tree 0 and the value tree 2, with the comma between
    // them.
    EXPECT_EQ(pair[0].to_string(), "\"k" + std::to_string(state.slots[s]) + "\"");
    EXPECT_EQ(pair[2].to_string(), std::to_string(state.slots[s]));
  }
}

TEST(BuildMap, SpansAndSpacing) {
  Lexed l = lex_ok("-1i32 => Some(1), 2i32 => x.y");
  TokenStream out = zuk_map(l.stream);
  // Every token the emitter creates has the call-site span; the user's
  // tokens come back with their own spans and origins untouched.
  std::vector<std::string> user;
  walk(out, [&](const TokenTree& t) {
    if (t.span() == Span::call_site()) {
      // Only the first colon of `::` is joint.
      const Punct* p = t.punct();
      if (p && p->spacing == Spacing::Joint) {
        EXPECT_EQ(p->ch, ':');
      }
    } else {
      // The span is looked up in the source and must give back the token's own text. A mismatch is
      // recorded as `?`, which the expected list does not contain, so the comparison fails. A
      // group is recorded whole and then again by its contents, which is why both `(1)` and `1`
      // are expected.
      user.push_back(l.map.source(t.span()) == t.to_string() ? t.to_string() : "?");
    }
  });
  // Entries come out in slot order, which need not be the order of the body, so both lists are
  // sorted. The body's `=>` and its commas are not expected: the arrow has no place in a table,
  // and the commas there are the emitter's own.
  std::sort(user.begin(), user.end());
  std::vector<std::string> expected = {"(1)", "-", ".", "1", "1i32", "2i32", "Some", "x", "y"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(user, expected);

  // `::` is Joint then Alone; the u64 and u32 literals carry their suffixes.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[1].punct()->spacing, Spacing::Joint);
  EXPECT_EQ(out[2].punct()->spacing, Spacing::Alone);
}

// Two expansions of one body must agree in every character, so the search may depend on nothing
// but the body. The added comma must neither make a seventh entry nor change the layout.
TEST(BuildMap, TrailingCommaAndRepeatsChangeNothing) {
  const char* body = "'x' => 1, 'y' => 2, 'z' => 3, 'w' => 4, 'v' => 5, 'u' => 6";
  std::string once = expand_text(body);
  EXPECT_EQ(once, expand_text(body));
  EXPECT_EQ(once, expand_text((std::string(body) + ",").c_str()));
}

TEST(BuildMap, SlotIndexOutOfRangeIsAnInternalPanic) {
  // The one slot names entry 1 while the entry list is empty. A state that does not belong to its
  // entries ends in a `Panic`, not in a `compile_error` stream.
  HashState bad{1, {{0, 0}}, {1}};
  EXPECT_THROW(build_map({}, bad), Panic);
}

TEST(CompileErrors, TokensCarryStartAndEndSpans) {
  Lexed l = lex_ok("1u8 + 2u8 => 10");
  // `1u8 + 2u8` parses as an expression but is no key, so the whole output is `compile_error`, `!`
  // and a brace group: three trees.
  TokenStream out = zuk_map(l.stream);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].to_string(), "compile_error");
  EXPECT_EQ(out[1].punct()->spacing, Spacing::Alone);
  const Group* g = out[2].group();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->delimiter, Delimiter::Brace);
  ASSERT_EQ(g->stream.size(), 1u);
  EXPECT_EQ(g->stream[0].to_string(), "\"unsupported key expression\"");
  // `compile_error !` at the key's first token, the braces at its last.
  EXPECT_EQ(l.map.source(out[0].span()), "1u8");
  EXPECT_EQ(l.map.source(out[1].span()), "1u8");
  EXPECT_EQ(l.map.source(g->span), "2u8");
  EXPECT_EQ(l.map.source(g->stream[0].span()), "2u8");
  // No table is emitted next to the error.
  walk(out, [](const TokenTree& t) { EXPECT_FALSE(t.is_ident("zuk")); });
}

TEST(CompileErrors, MessagesAreQuoted) {
  // The message holds quotes and a backslash, which must be escaped in the emitted literal, or it
  // would end early or read differently. Each message of the one `ParseError` gets a
  // `compile_error` of its own, in the order of the list.
  ParseError e = ParseError::at(Span::call_site(), "a \"quoted\" \\ message");
  e.messages.push_back(ErrorMessage{"second", Span{1}, Span{2}});
  EXPECT_EQ(compile_errors(e).to_string(),
            R"(compile_error ! { "a \"quoted\" \\ message" } compile_error ! { "second" })");
}

TEST(Expand, ModesDispatch) {
  Lexed l = lex_ok("1u8");
  EXPECT_EQ(expand(Mode::Set, l.stream).to_string(), zuk_set(l.stream).to_string());
  EXPECT_EQ(expand(Mode::Map, l.stream).to_string(), zuk_map(l.stream).to_string());
  EXPECT_EQ(expand(Mode::FastSet, l.stream).to_string(), zuk_fast_set(l.stream).to_string());
  Lexed m = lex_ok("1u8 => 2");
  EXPECT_EQ(expand(Mode::FastMap, m.stream).to_string(), zuk_fast_map(m.stream).to_string());
  // Gives the comparisons above their weight: if both families emitted the same text for this
  // body, a mode sent to the wrong one would go unnoticed.
  EXPECT_NE(zuk_fast_map(m.stream).to_string(), zuk_map(m.stream).to_string());
}

// ---- The fast family ----------------------------------------------------------

std::string fast_text(const char* body, bool set = false) {
  Lexed l = lex_ok(body);
  return (set ? zuk_fast_set(l.stream) : zuk_fast_map(l.stream)).to_string();
}

// Tags and entries run in parallel, one of each per slot: 216 belongs to `"b"`, 40 to `"a"` and
// 202 to `"c"`. The three keys share the single pilot 3, and here the slots do not follow the
// body, unlike in the other family's table for the same text.
TEST(BuildFastMap, KnownLayouts) {
  EXPECT_EQ(fast_text(R"("a" => 1, "b" => 2, "c" => 3)"),
            "zuk :: FastMap { seed : 3213172566270843353u64 , pilots : zuk :: Slice :: < u64 > :: "
            "Static (& [3u64]) , tags : zuk :: Slice :: < u8 > :: Static (& [216u8 , 40u8 , "
            "202u8]) , entries : zuk :: Slice :: < (& 'static str , _) > :: Static (& [(\"b\" , 2) "
            ", (\"a\" , 1) , (\"c\" , 3)]) , }");
  EXPECT_EQ(fast_text("'x'", true),
            "zuk :: FastSet { map : zuk :: FastMap { seed : 3213172566270843353u64 , pilots : zuk "
            ":: Slice :: < u64 > :: Static (& [0u64]) , tags : zuk :: Slice :: < u8 > :: Static (& "
            "[79u8]) , entries : zuk :: Slice :: < (char , _) > :: Static (& [('x' , ())]) , } }");
  // Without keys there is nothing to take a type from, so the key half of the entry type is `_`
  // like the value half.
  EXPECT_EQ(fast_text(""),
            "zuk :: FastMap { seed : 3213172566270843353u64 , pilots : zuk :: Slice :: < u64 > :: "
            "Static (& []) , tags : zuk :: Slice :: < u8 > :: Static (& []) , entries : zuk :: "
            "Slice :: < (_ , _) > :: Static (& []) , }");
}

// The `(K, _)` of the entries slice.
std::string entry_type(const char* body) {
  // If either marker is absent, the whole expansion is returned after `no table: `, so a failed
  // case prints what was emitted instead. For `'a' => 1` the text between the markers is `char`.
  // When the first search fails, the second starts from `npos` and finds nothing either.
  std::string out = fast_text(body);
  const std::string from = "entries : zuk :: Slice :: < (";
  size_t a = out.find(from);
  size_t b = out.find(" , _) > :: Static", a);
  if (a == std::string::npos || b == std::string::npos) return "no table: " + out;
  return out.substr(a + from.size(), b - a - from.size());
}

// The type is written out when all keys agree on it, however they are spelled: `b'a'` and `2u8`
// are both `u8`, and a raw string counts as a string. The length is part of an array's type, so
// `[1, 2]` with `[3u8, 4]` gives `[u8 ; 2]`, whereas `[1]` with `[1, 2]` leaves `_`.
TEST(BuildFastMap, KeyTypeIsWrittenWhenTheKeysFixIt) {
  const struct {
    const char* body;
    const char* type;
  } cases[] = {
      {R"("a" => 1, r"b" => 2)", "& 'static str"},
      {"'a' => 1", "char"},
      {"true => 1, false => 2", "bool"},
      {"-1i8 => 1", "i8"},
      {"1i128 => 1", "i128"},
      {"b'a' => 1, 2u8 => 2", "u8"},
      {"1u16 => 1", "u16"},
      {"0xffu32 => 1", "u32"},
      {"1u64 => 1", "u64"},
      {"1u128 => 1", "u128"},
      {"[1, 2] => 1, [3u8, 4] => 2", "[u8 ; 2]"},
      {"[] => 1", "[u8 ; 0]"},
      {"#[allow(unused)] [1, 2] => 1", "[u8 ; 2]"},
      // Byte strings are `&[u8; N]` or, declared so, `&[u8]`: rustc decides.
      {R"(b"ab" => 1, b"cd" => 2)", "_"},
      {R"(b"ab" => 1, b"c" => 2)", "_"},
      // Keys that disagree are rustc's to report.
      {"[1] => 1, [1, 2] => 2", "_"},
      {R"([1, 2] => 1, b"ab" => 2)", "_"},
      {"1u8 => 1, 2u16 => 2", "_"},
      {"1u32 => 1, 'b' => 2", "_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(entry_type(c.body), c.type);
  }
  // A key forwarded by macro_rules, in an invisible group.
  Lexed l = lex_ok("[1, 2]");
  // Only the key goes into the group; `=> 1` is added outside it. The `=` has to be Joint, so that
  // it and the `>` form one arrow.
  TokenStream body = test_support::invisible(std::move(l.stream));
  body.push(make_punct('=', Spacing::Joint));
  body.push(make_punct('>', Spacing::Alone));
  body.push(make_literal("1"));
  EXPECT_NE(zuk_fast_map(body).to_string().find("< ([u8 ; 2] , _) >"), std::string::npos);
}

// Replays a lookup for every slot: hash the entry with the seed, derive its bucket, and let that
// bucket's pilot choose the slot. The result must be the slot where the entry was emitted, and the
// tag there must come from the same hash.
TEST(BuildFastMap, LayoutFollowsTheFastState) {
  std::string body;
  for (int i = 0; i < 23; ++i)
    body += "\"k" + std::to_string(i) + "\" => " + std::to_string(i) + ",";
  Lexed l = lex_ok(body);
  Map map = std::get<Map>(parse_map(l.stream));
  std::span<const Entry> entries(map.entries);
  FastState state = generate_table<FastFamily>(entries);
  TokenStream out = build_fast_map(entries, state);

  // seed : S , pilots : zuk :: Slice :: < u64 > :: Static (..) , tags : ... , entries : ... ,
  const TokenStream& fields = out[4].group()->stream;
  // `seed : S ,` takes 4 tokens and each typed slice 16, five more than the untyped form because
  // of `< T > ::`. That makes 4 + 3 * 16 = 52. The group is at offset 14 of its field, hence 18,
  // 34 and 50. The `(K , _)` of the entries is itself a group and counts as one token.
  ASSERT_EQ(fields.size(), 52u);
  EXPECT_EQ(fields[2].to_string(), std::to_string(state.seed) + "u64");
  auto items = [&](size_t at) -> const TokenStream& {
    return fields[at].group()->stream[1].group()->stream;
  };
  const TokenStream& pilots = items(18);
  const TokenStream& tags = items(34);
  const TokenStream& pairs = items(50);
  // These 23 entries get 5 buckets with one pilot each. The 5 passed to `fast_bucket` below must
  // be the same number, or the lookup would pick another pilot.
  ASSERT_EQ(pilots.size(), 2 * 5 - 1);
  ASSERT_EQ(tags.size(), 2 * 23 - 1);
  ASSERT_EQ(pairs.size(), 2 * 23 - 1);
  for (size_t b = 0; b < 5; ++b)
    EXPECT_EQ(pilots[2 * b].to_string(), std::to_string(state.pilots[b]) + "u64");
  for (size_t s = 0; s < 23; ++s) {
    const Entry& e = entries[state.slots[s]];
    const uint64_t h = fast_hash(e, state.seed);
    EXPECT_EQ(fast_slot(h, state.pilots[fast_bucket(h, 5)], 23), s);
    EXPECT_EQ(tags[2 * s].to_string(), std::to_string(fast_tag(h)) + "u8");
    const TokenStream& pair = pairs[2 * s].group()->stream;
    EXPECT_EQ(pair[0].to_string(), "\"k" + std::to_string(state.slots[s]) + "\"");
    EXPECT_EQ(pair[2].to_string(), std::to_string(state.slots[s]));
  }
}

TEST(BuildFastMap, SlotIndexOutOfRangeIsAnInternalPanic) {
  // The state describes a table of one slot, but no entries are passed, so there is nothing to put
  // in it.
  FastState bad{1, {0}, {0}, {1}};
  EXPECT_THROW(build_fast_map({}, bad), Panic);
}

TEST(BuildFastMap, SharesTheFrontEnd) {
  // Errors, their spans and the overflow panic are the body's, whatever the
  // family.
  for (const char* body : {"1 => 2", "1u8 => 1, 1u8 => 2", "'a' => 1, 97u32 => 2", "1u8 2u8",
                           "1u8 =>", "#[cfg(x)] 1u8 => 1", "x @ 1u8 => 2", "1u8: 2"}) {
    SCOPED_TRACE(body);
    Lexed l = lex_ok(body);
    TokenStream fast = zuk_fast_map(l.stream);
    // Checked before the texts are compared, because a body that is accepted would give two tables
    // that differ by design.
    ASSERT_TRUE(fast[0].is_ident("compile_error"));
    EXPECT_EQ(fast.to_string(), zuk_map(l.stream).to_string());
    EXPECT_EQ(zuk_fast_set(l.stream).to_string(), zuk_set(l.stream).to_string());
    // The text does not show spans, so they are gathered apart. Since the texts are equal and both
    // walks go in the same order, `a[i]` and `b[i]` belong to the same token.
    std::vector<Span> a, b;
    walk(fast, [&](const TokenTree& t) { a.push_back(t.span()); });
    walk(zuk_map(l.stream), [&](const TokenTree& t) { b.push_back(t.span()); });
    EXPECT_EQ(a, b);
  }
  // 256 does not fit `u8`. This ends the expansion with an exception and leaves no stream to
  // compare, so the body cannot join the loop above.
  Lexed l = lex_ok("1u8 => 1, 256u8 => 2");
  EXPECT_THROW(zuk_fast_map(l.stream), Panic);
}

}  // namespace
}  // namespace zuk

#include "zuk/pretty.hpp"

namespace zuk {
namespace {

// Each text must come back with its own spacing. The same character can need different treatment:
// `<` is an operator in `a < b` and a bracket in `Vec::<u8>`, `-` is a sign in `--5i8`, and a
// colon is followed by a space in `a: 1` but not in `a::b`.
TEST(Pretty, ReadsAsWritten) {
  for (const char* text :
       {"[97, 98]", "-1i32", "--5i8", "\"a\"", "b'a'", "a::b.c(1)[0]", "Some(-x)", "1u8 + 2u8",
        "m!(a, b)", "&x", "S { a: 1 }", "x?", "#[allow(unused)] 1u8", "x?.y", "Vec::<u8>::new()",
        "a::<(u8, _)>::b(&[1u8])", "a < b", "x::<Vec<u8>>::y"}) {
    EXPECT_EQ(pretty(test_support::lex_ok(text).stream), text);
  }
}

// The items of the array of field `name` in the fields of a table.
const TokenStream& field_items(const TokenStream& fields, std::string_view name) {
  // Only top-level trees are searched, so an `order` inside a user's entry is not taken for the
  // field. `name` must be a slice field, because the inner loop takes the next `Static` it meets.
  // The result refers into `fields`, which has to outlive it.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i].is_ident(name) || !fields[i + 1].is_punct(':')) continue;
    for (size_t j = i + 1; j + 1 < fields.size(); ++j) {
      if (fields[j].is_ident("Static")) return fields[j + 1].group()->stream[1].group()->stream;
    }
  }
  ADD_FAILURE() << "no field " << name;
  // A reference is returned, so the empty list must outlive the call. The failure is already
  // recorded by then.
  static const TokenStream none;
  return none;
}

// Every other tree of a comma-separated list, as text.
std::vector<std::string> list_texts(const TokenStream& list) {
  std::vector<std::string> out;
  // Commas are at the odd indices, so `1u16 , 0u16` is three trees and gives two texts. An empty
  // list gives an empty vector.
  for (size_t i = 0; i < list.size(); i += 2) out.push_back(list[i].to_string());
  return out;
}

// Suppose slot 4 holds `k9`. The small table then has the pair `k9` at 4, with `positions[4]`
// being `9u16` and `order[9]` being `4u16`, so each array undoes the other. The large table has
// `k4` at 4, and `indices[4]` is `9u32`, which leads from the slot to the pair.
TEST(BuildOrderedMap, SmallTablesInSlotOrderLargeOnesInSourceOrder) {
  // 23 entries take the small layout, 65,537 the large one.
  for (size_t n : {size_t{23}, kOrderedNarrowEntries + 1}) {
    std::string body;
    for (size_t i = 0; i < n; ++i)
      body += "\"k" + std::to_string(i) + "\" => " + std::to_string(i) + ",";
    Lexed l = lex_ok(body);
    TokenStream out = zuk_ordered_map(l.stream);
    ASSERT_TRUE(out[3].is_ident("OrderedMap"));
    Map map = std::get<Map>(parse_map(l.stream));
    std::span<const Entry> entries(map.entries);
    const FastState state = generate_table<FastFamily>(entries);
    // The first flag selects the ordered layout and the second the keys that ignore case.
    EXPECT_EQ(out.to_string(), build_fast_table(entries, state, true, false).to_string());

    // seed, pilots and tags as the fast map has them, then the order.
    const TokenStream& fields = out[4].group()->stream;
    // Held by value, because the table it is taken from is a temporary that ends with this
    // statement.
    const TokenStream fast = build_fast_map(entries, state)[4].group()->stream;
    // The seed takes 4 tokens, pilots and tags 16 each. Index 36 is therefore the first token that
    // differs from the fast map.
    for (size_t i = 0; i < 36; ++i) EXPECT_EQ(fields[i].to_string(), fast[i].to_string()) << i;
    EXPECT_TRUE(fields[36].is_ident("order"));
    std::vector<std::string> order = list_texts(field_items(fields, "order"));
    std::vector<std::string> positions = list_texts(field_items(fields, "positions"));
    std::vector<std::string> indices = list_texts(field_items(fields, "indices"));
    const TokenStream& pairs = field_items(fields, "entries");
    const TokenStream& fast_pairs = field_items(fast, "entries");
    ASSERT_EQ(pairs.size(), 2 * n - 1);
    // At 65,536 entries the indices run from 0 to 65,535 and just fit the `u16` of `order` and
    // `positions`. One entry more needs the `u32` of `indices`.
    const bool small = n <= kOrderedNarrowEntries;
    // Arrays that belong to the other layout are still emitted as fields, but empty, so both sizes
    // of table name the same fields.
    EXPECT_EQ(order.size(), small ? n : 0);
    EXPECT_EQ(positions.size(), small ? n : 0);
    EXPECT_EQ(indices.size(), small ? 0 : n);
    for (size_t s = 0; s < n; ++s) {
      const size_t index = state.slots[s];
      if (small) {
        // Entries as the fast table has them; both permutations.
        EXPECT_EQ(pairs[2 * s].to_string(), fast_pairs[2 * s].to_string());
        EXPECT_EQ(pairs[2 * s].group()->stream[0].to_string(),
                  "\"k" + std::to_string(index) + "\"");
        EXPECT_EQ(positions[s], std::to_string(index) + "u16");
        EXPECT_EQ(order[index], std::to_string(s) + "u16");
      } else {
        EXPECT_EQ(pairs[2 * s].group()->stream[0].to_string(), "\"k" + std::to_string(s) + "\"");
        EXPECT_EQ(indices[s], std::to_string(index) + "u32");
      }
    }
  }
  EXPECT_NE(zuk_ordered_set(lex_ok("1u8, 2u8").stream)
                .to_string()
                .find("zuk :: OrderedSet { map : zuk :: OrderedMap {"),
            std::string::npos);
}

TEST(BuildFastMap, KeysThatIgnoreAsciiCase) {
  const char* body = "#![ignore_ascii_case] \"Content-Type\" => 1, \"host\" => 2";
  Lexed l = lex_ok(body);
  const std::string out = zuk_fast_map(l.stream).to_string();
  EXPECT_NE(
      out.find("zuk :: Slice :: < (zuk :: IgnoreAsciiCase < & 'static str > , _) > :: Static"),
      std::string::npos)
      << out;
  // The key keeps the case in which it was written and is merely wrapped; folding affects the
  // hash, not the text.
  EXPECT_NE(out.find("(zuk :: IgnoreAsciiCase (\"Content-Type\") , 1)"), std::string::npos);
  // Laid out by the folded hash: every key in the slot of its folded hash.
  Map map = std::get<Map>(parse_map(l.stream, true));
  std::span<const Entry> entries(map.entries);
  const FastState state = generate_table<FoldedFastFamily>(entries);
  for (size_t s = 0; s < 2; ++s) {
    const uint64_t h = fast_hash_folded(entries[state.slots[s]], state.seed);
    EXPECT_EQ(fast_slot(h, state.pilots[fast_bucket(h, 1)], 2), s);
  }
  EXPECT_EQ(out, build_fast_table(entries, state, false, true).to_string());
  // `Content-Type` and `host` stay apart under the coarse fold, so the seed must not ask for the
  // exact one.
  EXPECT_EQ(state.seed & kExactFoldSeed, 0u);
  const std::string set =
      zuk_ordered_set(lex_ok("#![ignore_ascii_case] b\"ab\"").stream).to_string();
  EXPECT_NE(set.find("zuk :: IgnoreAsciiCase < _ >"), std::string::npos) << set;
}

// Keys that the coarse fold joins, although they differ once folded exactly,
// get a seed that chooses the exact fold; every key is then where its hash
// says, and the seed comes from the same candidate stream.
TEST(BuildFastMap, KeysJoinedByTheCoarseFoldGetTheExactOne) {
  for (const char* body : {"#![ignore_ascii_case] \"[\" => 1, \"{\" => 2, \"a\" => 3",
                           "#![ignore_ascii_case] b\"x@\" => 1, b\"x`\" => 2",
                           "#![ignore_ascii_case] \"A_b\" => 1, \"a\\u{7f}B\" => 2"}) {
    SCOPED_TRACE(body);
    Lexed l = lex_ok(body);
    Map map = std::get<Map>(parse_map(l.stream, true));
    std::span<const Entry> entries(map.entries);
    const FastState state = generate_table<FoldedFastFamily>(entries);
    EXPECT_NE(state.seed & kExactFoldSeed, 0u);
    const size_t n = entries.size();
    // Read from the state, since a lookup is right only with the bucket count the table was built
    // with.
    const auto buckets = static_cast<uint32_t>(state.pilots.size());
    for (size_t s = 0; s < n; ++s) {
      const uint64_t h = fast_hash_folded(entries[state.slots[s]], state.seed);
      EXPECT_EQ(fast_slot(h, state.pilots[fast_bucket(h, buckets)], static_cast<uint32_t>(n)), s);
    }
    EXPECT_EQ(zuk_fast_map(l.stream).to_string(),
              build_fast_table(entries, state, false, true).to_string());
  }
}

TEST(BuildOrderedMap, SharesTheFrontEndOfTheFastFamily) {
  // The last two bodies fail on the inner attribute: `1u8` has no case to ignore, and `x` is not
  // `ignore_ascii_case`.
  for (const char* body : {"1 => 2", "1u8 => 1, 1u8 => 2", "'a' => 1, 97u32 => 2", "1u8 2u8",
                           "#![ignore_ascii_case] 1u8 => 1", "#![x] \"a\" => 1"}) {
    SCOPED_TRACE(body);
    Lexed l = lex_ok(body);
    TokenStream ordered = zuk_ordered_map(l.stream);
    ASSERT_TRUE(ordered[0].is_ident("compile_error"));
    EXPECT_EQ(ordered.to_string(), zuk_fast_map(l.stream).to_string());
    EXPECT_EQ(zuk_ordered_set(l.stream).to_string(), zuk_fast_set(l.stream).to_string());
  }
}

}  // namespace
}  // namespace zuk
