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
    if (const Group* g = t.group()) walk(g->stream, f);
  }
}

std::string expand_text(const char* body, bool set = false) {
  Lexed l = lex_ok(body);
  return (set ? zuk_set(l.stream) : zuk_map(l.stream)).to_string();
}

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
  EXPECT_EQ(expand_text("1u32", true),
            "zuk :: Set { map : zuk :: Map { key : 3213172566270843353u64 , disps : zuk :: Slice "
            ":: Static (& [(0u32 , 0u32)]) , entries : zuk :: Slice :: Static (& [(1u32 , ())]) , "
            "} }");
}

TEST(BuildMap, EntriesFollowTheSlotTable) {
  std::string body;
  for (int i = 0; i < 23; ++i) body += "\"k" + std::to_string(i) + "\" => " + std::to_string(i) + ",";
  Lexed l = lex_ok(body);
  Map map = std::get<Map>(parse_map(l.stream));
  HashState state = generate_hash(std::span<const Entry>(map.entries));
  ASSERT_EQ(state.key, 732231254413039614ull);
  TokenStream out = build_map(map.entries, state);

  // key : K , disps : zuk :: Slice :: Static (& [..]) , entries : zuk :: Slice :: Static (& [..]) ,
  const TokenStream& fields = out[4].group()->stream;
  ASSERT_EQ(fields.size(), 26u);
  ASSERT_TRUE(fields[13].group() && fields[24].group());
  const TokenStream& disps = fields[13].group()->stream[1].group()->stream;
  const TokenStream& pairs = fields[24].group()->stream[1].group()->stream;
  EXPECT_EQ(disps.size(), 2 * state.disps.size() - 1);
  ASSERT_EQ(pairs.size(), 2 * 23 - 1);
  for (size_t s = 0; s < 23; ++s) {
    const TokenStream& pair = pairs[2 * s].group()->stream;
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
      user.push_back(l.map.source(t.span()) == t.to_string() ? t.to_string() : "?");
    }
  });
  std::sort(user.begin(), user.end());
  std::vector<std::string> expected = {"(1)", "-", ".", "1", "1i32", "2i32", "Some", "x", "y"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(user, expected);

  // `::` is Joint then Alone; the u64 and u32 literals carry their suffixes.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[1].punct()->spacing, Spacing::Joint);
  EXPECT_EQ(out[2].punct()->spacing, Spacing::Alone);
}

TEST(BuildMap, TrailingCommaAndRepeatsChangeNothing) {
  const char* body = "'x' => 1, 'y' => 2, 'z' => 3, 'w' => 4, 'v' => 5, 'u' => 6";
  std::string once = expand_text(body);
  EXPECT_EQ(once, expand_text(body));
  EXPECT_EQ(once, expand_text((std::string(body) + ",").c_str()));
}

TEST(BuildMap, SlotIndexOutOfRangeIsAnInternalPanic) {
  HashState bad{1, {{0, 0}}, {1}};
  EXPECT_THROW(build_map({}, bad), Panic);
}

TEST(CompileErrors, TokensCarryStartAndEndSpans) {
  Lexed l = lex_ok("1u8 + 2u8 => 10");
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
  ParseError e = ParseError::at(Span::call_site(), "a \"quoted\" \\ message");
  e.messages.push_back(ErrorMessage{"second", Span{1}, Span{2}});
  EXPECT_EQ(compile_errors(e).to_string(),
            R"(compile_error ! { "a \"quoted\" \\ message" } compile_error ! { "second" })");
}

TEST(Expand, ModesDispatch) {
  Lexed l = lex_ok("1u8");
  EXPECT_EQ(expand(Mode::Set, l.stream).to_string(), zuk_set(l.stream).to_string());
  EXPECT_EQ(expand(Mode::Map, l.stream).to_string(), zuk_map(l.stream).to_string());
}

}  // namespace
}  // namespace zuk

#include "zuk/pretty.hpp"

namespace zuk {
namespace {

TEST(Pretty, ReadsAsWritten) {
  for (const char* text : {"[97, 98]", "-1i32", "--5i8", "\"a\"", "b'a'", "a::b.c(1)[0]",
                           "Some(-x)", "1u8 + 2u8", "m!(a, b)", "&x", "S { a: 1 }", "x?",
                           "#[allow(unused)] 1u8", "x?.y"}) {
    EXPECT_EQ(pretty(test_support::lex_ok(text).stream), text);
  }
}

}  // namespace
}  // namespace zuk
