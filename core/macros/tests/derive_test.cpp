/*
 * Checks `derive_wrapper`, which digs a table body out of a derive input and returns a
 * `macro_rules!` definition whose single rule expands to the generated table. The input is built
 * as text, lexed, and passed on as a token stream; the result is either compared as text or picked
 * apart by tree index. Failures take two routes, which the tests keep apart: a thrown `Panic`, or
 * error tokens placed inside a definition that is still well formed.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"
#include "zuk/derive.hpp"
#include "zuk/expand.hpp"

namespace zuk {
namespace {

using test_support::lex_ok;

// The derive input as a packing macro produces it: the body sits in the
// third tree of a `stringify!(...)` behind the variant's discriminant.
std::string packed(const std::string& name, const std::string& body) {
  // The attribute counts as two trees, `#` and its bracket group, so the enum's braces are the
  // fifth tree of the input. The malformed inputs below rely on the same count.
  return "#[allow(dead_code)] enum ZukBody { " + name + " = (stringify!(" + body + "), 0).1, }";
}

// The generated macro's name, or "panic: MESSAGE".
std::string name_of(const std::string& input, bool set = false) {
  // Lexing stays outside the `try`, so only a panic from `derive_wrapper` itself can become an
  // expected result.
  Lexed l = lex_ok(input);
  try {
    TokenStream out = derive_wrapper(l.stream, set);
    // The four trees are `macro_rules`, `!`, the name and the braced rules; an output of another
    // length yields "?", which matches no expected name.
    return out.size() == 4 ? out[2].to_string() : "?";
  } catch (const Panic& p) {
    return "panic: " + p.message;
  }
}

// Only the exact prefix `Nested` gives a numbered name: the digits after it, or 0 if there are
// none, plus the number of `!` tokens in the body at any depth. `Nested2` with one `!` gives 3,
// and `!x`, `!y`, `(!z)` count as 3. Marks inside a string literal don't count. The sum wraps at
// 64 bits, so 18446744073709551615 plus one gives 0, while a suffix that itself exceeds that range
// panics.
TEST(DeriveWrapper, GeneratedNames) {
  const std::string invalid =
      "panic: called `Result::unwrap()` on an `Err` value: ParseIntError { kind: InvalidDigit }";
  const struct {
    const char* name;
    const char* body;
    std::string expected;
  } cases[] = {
      {"Value", "1u8 => !0", "proc_macro_call"},
      {"nested", "1u8 => !0", "proc_macro_call"},
      {"NESTED", "", "proc_macro_call"},
      {"Nested", "1u8 => 2", "proc_macro_call_0"},
      {"Nested", "1u8 => !x, 2u8 => [!y, (!z)]", "proc_macro_call_3"},
      {"Nested2", "1u8 => !x", "proc_macro_call_3"},
      {"Nested007", "", "proc_macro_call_7"},
      {"Nested18446744073709551615", "1u8 => !x", "proc_macro_call_0"},
      {"Nested", "1u8 => a != b", "proc_macro_call_1"},
      {"Nested", "1u8 => \"!!\"", "proc_macro_call_0"},
      {"Nested", "1u8 => m!(), 2u8 => m!{!}", "proc_macro_call_3"},
      {"Nested_2", "", invalid},
      {"NestedX", "", invalid},
      {"Nested18446744073709551616", "",
       "panic: called `Result::unwrap()` on an `Err` value: ParseIntError { kind: PosOverflow }"},
      // Left to right, the first fault wins.
      {"Nested99999999999999999999x", "",
       "panic: called `Result::unwrap()` on an `Err` value: ParseIntError { kind: PosOverflow }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.body);
    EXPECT_EQ(name_of(packed(c.name, c.body)), c.expected);
  }
}

// At each of the three descents a missing tree panics as `None`, and a tree that is present but
// not a group panics as not implemented. `a b c d` lacks the fifth tree; `a b c d e` has it, but
// as an identifier.
TEST(DeriveWrapper, MalformedInputs) {
  const std::string none = "panic: called `Option::unwrap()` on a `None` value";
  const std::string not_impl = "panic: not implemented";
  const struct {
    const char* input;
    std::string expected;
  } cases[] = {
      {"a b c d", none},
      {"a b c d e", not_impl},
      {"a b c d \"lit\"", not_impl},
      {"a b c d ;", not_impl},
      {"a b c d { Name = }", none},
      {"a b c d { Name = x }", not_impl},
      {"a b c d { Name = (x y) }", none},
      {"a b c d { Name = (x y z) }", not_impl},
      // Any delimiter at the group positions; trailing trees are ignored.
      {"a b c d [Name = [x y {1u8 => 2}] more] trailing", "proc_macro_call"},
      {"a b c d (Nested = {x y (1u8 => !2) z} w)", "proc_macro_call_1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(name_of(c.input), c.expected);
  }
}

TEST(DeriveWrapper, OutputIsOneMacroRulesDefinition) {
  Lexed l = lex_ok(packed("Value", "'a'"));
  TokenStream out = derive_wrapper(l.stream, true);
  Lexed body = lex_ok("'a'");
  EXPECT_EQ(out.to_string(),
            "macro_rules ! proc_macro_call { () => { " + zuk_set(body.stream).to_string() + " } }");
  // The rule's trees are `()`, `=`, `>` and the braced body. `=` must be joint for the two
  // characters to form the one operator `=>`.
  const TokenStream& rule = out[3].group()->stream;
  EXPECT_EQ(rule[1].punct()->spacing, Spacing::Joint);
  EXPECT_EQ(rule[2].punct()->spacing, Spacing::Alone);
  EXPECT_EQ(out[1].punct()->spacing, Spacing::Alone);
}

TEST(DeriveWrapper, ErrorsTravelInsideTheOutput) {
  Lexed l = lex_ok(packed("Value", "1 => 2"));
  TokenStream out = derive_wrapper(l.stream, false);
  // Index 3 is taken twice: first the braces of the definition, then the body of its rule, where
  // the table would otherwise stand.
  const TokenStream& inner = out[3].group()->stream[3].group()->stream;
  EXPECT_EQ(inner[0].to_string(), "compile_error");
}

// Both faults are present here, the suffix `X` and a key above 255, so the message shows which
// step ran first.
TEST(DeriveWrapper, ExpansionPanicComesBeforeTheNamePanic) {
  EXPECT_EQ(name_of(packed("NestedX", "256u8 => 1")),
            "panic: called `Result::unwrap()` on an `Err` value: "
            "Error(\"number too large to fit in target type\")");
}

TEST(DeriveWrapper, SameTableAsTheFunctionLikeMacro) {
  const char* map = "\"x\" => 1, \"y\" => 2, \"z\" => 3, \"w\" => 4, \"v\" => 5, \"u\" => 6";
  const char* set = "'x', 'y', 'z'";
  for (Family family : {Family::SipHash, Family::Fast}) {
    for (bool is_set : {false, true}) {
      const char* body = is_set ? set : map;
      SCOPED_TRACE(body);
      Lexed l = lex_ok(packed("Value", body));
      TokenStream out = derive_wrapper(l.stream, is_set, family);
      Lexed direct = lex_ok(body);
      // Comparing the rule body with a direct expansion of the same text, for both families and
      // both table kinds, catches a family or set flag that is not passed through.
      EXPECT_EQ(out[3].group()->stream[3].group()->stream.to_string(),
                expand_table(direct.stream, family, is_set).to_string());
    }
  }
  // The default is the SipHash family; the fast one's constructor differs.
  Lexed l = lex_ok(packed("Value", set));
  EXPECT_EQ(derive_wrapper(l.stream, true).to_string(),
            derive_wrapper(l.stream, true, Family::SipHash).to_string());
  EXPECT_NE(derive_wrapper(l.stream, true, Family::Fast).to_string().find("zuk :: FastSet {"),
            std::string::npos);
}

}  // namespace
}  // namespace zuk
