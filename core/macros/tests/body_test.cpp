// The body grammar and the whole-body checks: entries, errors at their
// tokens, duplicates and keys that encode alike.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "test_support.hpp"
#include "zuk/body.hpp"

namespace zuk {
namespace {

using test_support::lex_ok;
using test_support::where;

struct BodyCase {
  const char* body;
  const char* message;  // nullptr: parses
  const char* at;       // "L:C-L:C"
  // Compared only when the body parses; the error cases leave it at 0.
  size_t entries = 0;
};

// Runs one body through parse_set or parse_map. The two return different variants, hence the
// generic lambda: it asks for ParseError by type and takes the parsed body as alternative 0.
void check_body(bool set, const BodyCase& c) {
  SCOPED_TRACE(c.body);
  Lexed l = lex_ok(c.body);
  auto check = [&](auto result) {
    if (auto* e = std::get_if<ParseError>(&result)) {
      // Leaves the lambda here when no error was expected, since the comparison below must not be
      // given a null message.
      ASSERT_NE(c.message, nullptr) << "unexpected error: " << e->messages[0].text;
      ASSERT_EQ(e->messages.size(), 1u);
      EXPECT_EQ(e->messages[0].text, c.message);
      EXPECT_EQ(where(l.map, e->messages[0].start, e->messages[0].end), c.at);
    } else {
      ASSERT_EQ(c.message, nullptr) << "expected error " << c.message;
      auto& body = std::get<0>(result);
      EXPECT_EQ(body.entries.size(), c.entries);
    }
  };
  if (set) {
    check(parse_set(l.stream));
  } else {
    check(parse_map(l.stream));
  }
}

TEST(ParseMap, GrammarAndErrors) {
  // Columns count from 1 and the end is exclusive: in `1u8 => 10,,` the second comma is character
  // 11, so 1:11-1:12. Keys compare by value and not by spelling: `0x10u8` equals `16u8`, and
  // `b"ab"` equals `[97, 98]`. A duplicate is reported at the later key.
  const BodyCase cases[] = {
      {"", nullptr, "", 0},
      {"1u8 => 10", nullptr, "", 1},
      {"1u8 => 10,", nullptr, "", 1},
      {"1u8 => 10, 2u8 => |a, b| a + b, 3u8 => match x { _ => 1 },", nullptr, "", 3},
      {"1u8 => 10,,", "expected expression", "1:11-1:12"},
      {",", "expected expression", "1:1-1:2"},
      {"1u8 10", "expected `=>`", "1:5-1:7"},
      // The body ends after the key: reported at the invocation.
      {"1u8", "expected `=>`", "1:1-1:4"},
      {"1u8 => 10 2u8 => 20", "expected `,`", "1:11-1:14"},
      {"1u8 =>", "unexpected end of input, expected expression", "1:1-1:7"},
      {"1 => 10", "unsupported key expression", "1:1-1:2"},
      {"(1u8) => 10", "unsupported key expression", "1:1-1:6"},
      {"1u8 + 2u8 => 10", "unsupported key expression", "1:1-1:10"},
      {"[97, 98] => 1,\n  b\"ab\" => 2", "duplicate key", "2:3-2:8"},
      {"0x10u8 => 1, 16u8 => 2", "duplicate key", "1:14-1:18"},
      {"128i8 => 1, -128i8 => 2", "duplicate key", "1:13-1:19"},
      {"--5i8 => 1, 5i8 => 2", "duplicate key", "1:13-1:16"},
      {R"("A" => 1, r"A" => 2, "\x41" => 3)", "duplicate key", "1:11-1:15"},
      // Only the first duplicate counts: A B A B and A B B A point at the third key.
      {"1u8 => 0, 2u8 => 0, 1u8 => 0, 2u8 => 0", "duplicate key", "1:21-1:24"},
      {"1u8 => 0, 2u8 => 0, 2u8 => 0, 1u8 => 0", "duplicate key", "1:21-1:24"},
      // A duplicate beats an encoding clash, even an earlier one.
      {"'a' => 1, 97u32 => 2, 'a' => 3", "duplicate key", "1:23-1:26"},
      // Keys of three types that encode alike, then one of them again.
      {"1u8 => 0, 1i8 => 0, true => 0, 1i8 => 0", "duplicate key", "1:32-1:35"},
      {"\"a\" => 1, b\"a\" => 2, \"b\" => 3, b\"b\" => 4, \"b\" => 5", "duplicate key",
       "1:43-1:46"},
      // Keys are classified while reading, so an unsupported key wins.
      {"1u8 => 10, 1u8 => 20, 1.5f64 => 30", "unsupported key expression", "1:23-1:29"},
      // Attributed keys are their literals, spanned with their attributes.
      {"#[allow(unused)] \"a\" => 1,\n/// b\n\"b\" => 2", nullptr, "", 2},
      {"1u8 => 1, #[a] 1u8 => 2", "duplicate key", "1:11-1:19"},
      {"1u8 => 1, #[cfg(test)] 1u8 => 2",
       "`#[cfg]` on a key is not supported: the keys of a table are fixed when it is built",
       "1:11-1:23"},
      // Distinct values of distinct types are fine...
      {"1u8 => 1, 1u16 => 2, 2i16 => 3, \"a\" => 4, b\"ab\" => 5", nullptr, "", 5},
  };
  for (const BodyCase& c : cases) check_body(false, c);
}

// Kinds are checked apart from the wording: the two Syntax bodies fail for different reasons, a
// missing `=>` and a missing `,`, yet share one kind.
TEST(ParseMap, ErrorsCarryTheirKind) {
  const std::pair<const char*, ErrorKind> cases[] = {
      {"1 => 1", ErrorKind::UnsupportedKey},
      {"#[cfg(test)] 1u8 => 1", ErrorKind::CfgOnKey},
      {"1u8 => 1, 1u8 => 2", ErrorKind::DuplicateKey},
      {"'a' => 1, 97u32 => 2", ErrorKind::KeyClash},
      {"1u8 10", ErrorKind::Syntax},
      {"1u8 => 1 2u8 => 2", ErrorKind::Syntax},
  };
  for (const auto& [body, kind] : cases) {
    SCOPED_TRACE(body);
    Lexed l = lex_ok(body);
    auto r = parse_map(l.stream);
    ASSERT_TRUE(std::holds_alternative<ParseError>(r));
    EXPECT_EQ(std::get<ParseError>(r).kind, kind);
  }
  // Tokens left over in a fragment: `$v:pat` handed on as the value `x @ 1u8`.
  TokenStream body = lex_ok("1u8 =>").stream;
  // `x` is a whole expression by itself, so `@ 1u8` is what the fragment has left over. That gets
  // a kind of its own, not Syntax.
  body.append(test_support::invisible(lex_ok("x @ 1u8").stream));
  auto r = parse_map(body);
  ASSERT_TRUE(std::holds_alternative<ParseError>(r));
  EXPECT_EQ(std::get<ParseError>(r).messages.at(0).text, "unexpected token");
  EXPECT_EQ(std::get<ParseError>(r).kind, ErrorKind::UnexpectedToken);
}

// 256 is one more than a u8 holds. The body also has an unsuffixed key and a repeated `3u8`, each
// an error by itself. The panic shows that keys are evaluated in order while reading, and that
// overflow is thrown and not returned as a ParseError.
TEST(ParseMap, OverflowPanicsBeforeLaterErrors) {
  Lexed l = lex_ok("256u8 => 1, 1 => 2, 3u8 => 3, 3u8 => 4");
  try {
    (void)parse_map(l.stream);
    // Without this line, a parse that returned normally would let the test pass.
    FAIL() << "expected a panic";
  } catch (const Panic& p) {
    EXPECT_EQ(p.message,
              "called `Result::unwrap()` on an `Err` value: "
              "Error(\"number too large to fit in target type\")");
  }
}

// An element of a set ends with its key, so in `1u8 => 2` the parser wants a comma where the arrow
// starts. The span covers the `=` alone, at column 5.
TEST(ParseSet, GrammarAndErrors) {
  const BodyCase cases[] = {
      {"", nullptr, "", 0},
      {"true, false", nullptr, "", 2},
      {"'a', 'b',", nullptr, "", 2},
      {"'a', 'b', 'a'", "duplicate key", "1:11-1:14"},
      {"'a' 'b'", "expected `,`", "1:5-1:8"},
      {"1u8 => 2", "expected `,`", "1:5-1:6"},
  };
  for (const BodyCase& c : cases) check_body(true, c);
}

// A set entry has no value in the source, so the parser supplies `()`: one empty parenthesis
// group, which carries the call-site span because no input token stands for it.
TEST(ParseSet, ValuesAreUnitExpressions) {
  Lexed l = lex_ok("true, false");
  Set set = std::get<Set>(parse_set(l.stream));
  ASSERT_EQ(set.entries.size(), 2u);
  for (const Entry& e : set.entries) {
    EXPECT_EQ(e.value->kind, ExprKind::Tuple);
    TokenStream t = e.value->tokens();
    ASSERT_EQ(t.size(), 1u);
    ASSERT_NE(t[0].group(), nullptr);
    EXPECT_EQ(t[0].group()->delimiter, Delimiter::Parenthesis);
    EXPECT_TRUE(t[0].group()->stream.empty());
    EXPECT_EQ(t[0].span(), Span::call_site());
  }
}

TEST(CheckDuplicates, KeysOfDifferentTypesAreDistinct) {
  // Same bytes, different alternatives: not duplicates (the encoding check
  // below rejects them instead).
  Lexed l = lex_ok("\"ab\" 1u8 1i8");
  ExprArena arena;
  Parser p(l.stream, arena);
  std::vector<Entry> entries;
  // The literals stand side by side without commas, and each parse_expr() call takes one. Entries
  // are built by hand, with the key's expression as the value too, so that the two checks run
  // apart from parse_map(). The result of from_expr() is dereferenced unchecked, so the literals
  // must be supported keys.
  while (!p.at_end()) {
    const Expr* e = p.parse_expr();
    entries.push_back(Entry{Key{*from_expr(*e), e}, e});
  }
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_FALSE(check_duplicates(entries).has_value());
  // `1u8` and `1i8` are the pair that clashes: both encode as the single byte 1.
  EXPECT_TRUE(check_encodings(entries).has_value());
}

TEST(CheckEncodings, RejectsKeysNoHashCanSeparate) {
  struct Case {
    const char* body;
    const char* message;
    const char* at;
  };
  // The pairs differ in type but not in bytes: `'a'` and `97u32` hold the same 32-bit number,
  // `-1i32` is 0xffffffff just as 4294967295 is, and `""` and `[]` have no bytes at all. The
  // message names the later key first, and the span is the later key's.
  const Case cases[] = {
      {"'a' => 1, 97u32 => 2",
       "key `97u32` is hashed as the same bytes as key `'a'`, so no table can tell them apart; "
       "use one key type for the whole table",
       "1:11-1:16"},
      {"\"a\" => 1, b\"a\" => 2",
       "key `b\"a\"` is hashed as the same bytes as key `\"a\"`, so no table can tell them apart; "
       "use one key type for the whole table",
       "1:11-1:15"},
      {"[97] => 1, 97u8 => 2",
       "key `97u8` is hashed as the same bytes as key `[97]`, so no table can tell them apart; "
       "use one key type for the whole table",
       "1:12-1:16"},
      {"true => 1, 1i8 => 2",
       "key `1i8` is hashed as the same bytes as key `true`, so no table can tell them apart; "
       "use one key type for the whole table",
       "1:12-1:15"},
      {"-1i32 => 1, 4294967295u32 => 2",
       "key `4294967295u32` is hashed as the same bytes as key `-1i32`, so no table can tell "
       "them apart; use one key type for the whole table",
       "1:13-1:26"},
      {"\"\" => 1, [] => 2",
       "key `[]` is hashed as the same bytes as key `\"\"`, so no table can tell them apart; "
       "use one key type for the whole table",
       "1:10-1:12"},
      // Keys are named without their attributes; the span covers them.
      {"/// a\n'a' => 1, #[allow(unused)] 97u32 => 2",
       "key `97u32` is hashed as the same bytes as key `'a'`, so no table can tell them apart; "
       "use one key type for the whole table",
       "2:11-2:33"},
      // The first clash in source order, against the first key of its bytes.
      {"'a' => 1, 'b' => 2, 98u32 => 3, 97u32 => 4, 98i32 => 5",
       "key `98u32` is hashed as the same bytes as key `'b'`, so no table can tell them apart; "
       "use one key type for the whole table",
       "1:21-1:26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Lexed l = lex_ok(c.body);
    auto r = parse_map(l.stream);
    ASSERT_TRUE(std::holds_alternative<ParseError>(r));
    const ErrorMessage& m = std::get<ParseError>(r).messages.at(0);
    EXPECT_EQ(m.text, c.message);
    EXPECT_EQ(where(l.map, m.start, m.end), c.at);
  }
}

// Bodies of the fast and ordered macros: table options at the head, and
// under `ignore_ascii_case` the key kinds and the checks that fold.
TEST(ParseMap, TableOptions) {
  const char* const kNoCase =
      "unsupported key for `ignore_ascii_case`: only string, byte-string and byte-array keys "
      "have an ASCII case";
  struct Case {
    const char* body;
    const char* message;  // nullptr: parses
    const char* at;
    // The option's expected value, read only for bodies that parse.
    bool ignore_case = false;
  };
  // Folding touches ASCII letters alone. `[97u8, 66]` is "aB", which folds to the same "ab" as
  // `b"Ab"`. `@` is 0x40 and the backtick 0x60, which differ by 0x20 just as `A` and `a` do, so
  // they catch a fold that changes that bit without checking for a letter. A key of the wrong kind
  // is refused as it is read, before the parser gets to the bare `x` after it.
  const Case cases[] = {
      {"#![ignore_ascii_case] \"a\" => 1", nullptr, "", true},
      {"#![ignore_ascii_case] #![ignore_ascii_case]", nullptr, "", true},
      {"\"a\" => 1, \"A\" => 2", nullptr, "", false},
      {"#![ignore_ascii_case] \"a\" => 1, \"A\" => 2", "duplicate key", "1:33-1:36"},
      {"#![ignore_ascii_case] b\"Ab\" => 1, [97u8, 66] => 2", "duplicate key", "1:35-1:45"},
      {"#![ignore_ascii_case] \"\\u{c9}\" => 1, \"\\u{e9}\" => 2, \"@\" => 3, \"`\" => 4", nullptr,
       "", true},
      {"#![ignore_ascii_case] \"A\" => 1, b\"a\" => 2",
       "key `b\"a\"` is hashed as the same bytes as key `\"A\"`, so no table can tell them "
       "apart; use one key type for the whole table",
       "1:33-1:37"},
      {"#![ignore_ascii_case] \"a\" => 1, 'b' => 2", kNoCase, "1:33-1:36"},
      {"#![ignore_ascii_case] -1i8 => 1, x", kNoCase, "1:23-1:27"},
      {"#![ignore_ascii_case] true => 1, 1 => 2", kNoCase, "1:23-1:27"},
      {"#![ignore_case] 1u8 => 1",
       "unknown table option `ignore_case`; the option is `ignore_ascii_case`", "1:4-1:15"},
      {"#![] 1u8 => 1", "expected a table option: `ignore_ascii_case`", "1:3-1:5"},
      {"#![a(b)] 1u8 => 1", "expected a table option: `ignore_ascii_case`", "1:4-1:8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Lexed l = lex_ok(c.body);
    // The second argument lets the body start with `#![...]` options; it is off by default, as the
    // end of this test shows.
    auto r = parse_map(l.stream, true);
    if (auto* e = std::get_if<ParseError>(&r)) {
      ASSERT_NE(c.message, nullptr) << e->messages.at(0).text;
      EXPECT_EQ(e->messages.at(0).text, c.message);
      EXPECT_EQ(where(l.map, e->messages[0].start, e->messages[0].end), c.at);
    } else {
      ASSERT_EQ(c.message, nullptr);
      EXPECT_EQ(std::get<Map>(r).options.ignore_ascii_case, c.ignore_case);
    }
  }
  // zuk_map! and zuk_set! bodies take no options: `#!` is no expression.
  Lexed l = lex_ok("#![ignore_ascii_case] \"a\"");
  // The same tokens are parsed twice and only the flag differs: without it the head is an error,
  // with it the key is read.
  EXPECT_TRUE(std::holds_alternative<ParseError>(parse_set(l.stream)));
  EXPECT_FALSE(std::get<Set>(parse_set(l.stream, true)).entries.empty());
}

}  // namespace
}  // namespace zuk
