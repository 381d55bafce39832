/*
 * Checks the layout of real expansions: a macro body is lexed, expanded in memory and passed to
 * `laid_out`. One test compares the exact text; the other lexes the result again and compares
 * tokens, so it holds for bodies whose full output would be tedious to spell out.
 */
#include "layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "zuk/body.hpp"
#include "zuk/derive.hpp"
#include "zuk/expand.hpp"
#include "zuk/lexer.hpp"

namespace zuk {
namespace {

TokenStream lexed(std::string_view text) {
  auto r = lex(text);
  // A lex failure is recorded without stopping the test, and the empty stream lets the caller run
  // on.
  if (auto* e = std::get_if<LexError>(&r)) {
    ADD_FAILURE() << "lex failed: " << e->message << "\n" << text;
    return {};
  }
  return std::get<Lexed>(r).stream;
}

TokenStream expansion(const char* mode, std::string_view body) {
  TokenStream input = lexed(body);
  std::string m = mode;
  if (m == "derive-map") return derive_wrapper(input, false);
  return m == "set" ? zuk_set(input) : zuk_map(input);
}

// `[3, 4]` stays on one line because no `&` stands before it, while the one-item `disps` array
// still breaks.
TEST(Layout, OneEntryPerLineLikeFormattedRust) {
  EXPECT_EQ(laid_out(expansion("map", R"("a" => 1, "b" => Some(-2), "c" => [3, 4])")),
            R"(zuk::Map {
    key: 3558916427560184125u64,
    disps: zuk::Slice::Static(&[
        (0u32, 0u32)
    ]),
    entries: zuk::Slice::Static(&[
        ("a", 1),
        ("b", Some(-2)),
        ("c", [3, 4])
    ]),
})");
  EXPECT_EQ(laid_out(expansion("set", "")), R"(zuk::Set {
    map: zuk::Map {
        key: 3213172566270843353u64,
        disps: zuk::Slice::Static(&[]),
        entries: zuk::Slice::Static(&[]),
    }
})");
}

TEST(Layout, OnlyWhitespaceDiffers) {
  const std::pair<const char*, const char*> cases[] = {
      {"map", R"("a" => 1, "b" => 2, "c" => 3)"},
      {"set", "'x', 'y', 'z', 1u8"},
      {"map", "#[allow(unused)] 1u8 => { let a = [1, 2]; a }, /// two\n 2u8 => S { a: &[1, 2] }"},
      {"map", "[1, 2] => |a, b| a + b, b\"\\n \" => \"x , y\\n\", 'a' => match x { _ => {} }"},
      {"map", "1u8 => &[(1, 2), (3, 4)], 2u8 => vec![1; 3], 3u8 => 'a'.max('b'), 4u8 => ..=1"},
      {"derive-map", "#[allow(dead_code)] enum E { Nested = (stringify!(1u8 => !0u8), 0).1 }"},
  };
  for (const auto& [mode, body] : cases) {
    SCOPED_TRACE(body);
    TokenStream out = expansion(mode, body);
    std::string text = laid_out(out);
    EXPECT_EQ(lexed(text).to_string(), lexed(out.to_string()).to_string()) << text;
    // Without this check, a layout that returned the plain one-line text would pass.
    EXPECT_NE(text.find('\n'), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zuk
