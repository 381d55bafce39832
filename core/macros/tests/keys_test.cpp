#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "test_util.hpp"
#include "zuk/keys.hpp"
#include "zuk/literal.hpp"

namespace zuk {
namespace {

using test::lex_ok;
using test::where;
using u128 = unsigned __int128;

constexpr const char* kNoKey = "no key";
constexpr const char* kPanics = "panics";

// Classifies a single key given as text: its ParsedKey, kNoKey or kPanics.
std::variant<ParsedKey, std::string> classify(const TokenStream& tokens) {
  ExprArena arena;
  Parser p(tokens, arena);
  const Expr* e = p.parse_expr();
  EXPECT_TRUE(p.at_end());
  try {
    if (auto k = from_expr(*e)) return *k;
    return std::string(kNoKey);
  } catch (const Panic& panic) {
    EXPECT_EQ(panic.message, kOverflowPanic);
    return std::string(kPanics);
  }
}

struct KeyCase {
  const char* text;
  std::variant<ParsedKey, std::string> expected;
};

ParsedKey key(ParsedKey::Value v) { return ParsedKey{std::move(v)}; }
std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(FromExpr, ClassifiesEveryKeyForm) {
  const u128 two127 = u128{1} << 127;
  const KeyCase cases[] = {
      {R"("A")", key(std::string("A"))},
      {R"("\x41")", key(std::string("A"))},
      {R"(r#"a\n"#)", key(std::string("a\\n"))},
      {R"("")", key(std::string())},
      {R"(b"ab")", key(bytes("ab"))},
      {R"(br"a\")", key(bytes("a\\"))},
      {"[0x61, 98u8]", key(bytes("ab"))},
      {"[]", key(std::vector<uint8_t>{})},
      {"[255]", key(std::vector<uint8_t>{255})},
      {"b'a'", key(uint8_t{97})},
      {"97u8", key(uint8_t{97})},
      {"'é'", key(char32_t{0xE9})},
      {"true", key(true)},
      {"false", key(false)},
      {"0xffu8", key(uint8_t{255})},
      {"1_000u16", key(uint16_t{1000})},
      {"4294967295u32", key(uint32_t{4294967295u})},
      {"18446744073709551615u64", key(uint64_t{18446744073709551615ull})},
      {"340282366920938463463374607431768211455u128", key(~u128{0})},
      {"255i8", key(int8_t{-1})},
      {"200i8", key(int8_t{-56})},
      {"128i8", key(int8_t{-128})},
      {"-128i8", key(int8_t{-128})},
      {"-5i64", key(int64_t{-5})},
      {"-0i32", key(int32_t{0})},
      {"0x7fff_i16", key(int16_t{32767})},
      // Negation wraps, so the key is what the expression evaluates to.
      {"--5i8", key(int8_t{5})},
      {"-200i8", key(int8_t{56})},
      {"---7i32", key(int32_t{-7})},
      {"170141183460469231731687303715884105728i128", key(static_cast<__int128>(two127))},
      {"-170141183460469231731687303715884105728i128", key(static_cast<__int128>(two127))},
      // Not keys.
      {"1", kNoKey},
      {"1usize", kNoKey},
      {"1isize", kNoKey},
      {"1.0", kNoKey},
      {"1f32", kNoKey},
      {"1.5f64", kNoKey},
      {"-1u8", kNoKey},
      {"-'a'", kNoKey},
      {"-true", kNoKey},
      {"!true", kNoKey},
      {"*1u8", kNoKey},
      {R"(-"a")", kNoKey},
      {"(1u8)", kNoKey},
      {"[1u16]", kNoKey},
      {"[-1]", kNoKey},
      {"[b'a']", kNoKey},
      {"[(1)]", kNoKey},
      {"['a']", kNoKey},
      {"[1; 2]", kNoKey},
      {"[1u16, 256]", kNoKey},
      {R"(c"a")", kNoKey},
      {R"("a"x)", kNoKey},
      {R"(r"a"x)", kNoKey},
      {"FOO", kNoKey},
      {"1u8 + 1u8", kNoKey},
      {"&1u8", kNoKey},
      // Too large for the type: the expansion stops.
      {"256u8", kPanics},
      {"65536i16", kPanics},
      {"340282366920938463463374607431768211456u128", kPanics},
      {"0x1_0000_0000u32", kPanics},
      {"[256]", kPanics},
      {"[256, 1u16]", kPanics},
      {"-256i8", kPanics},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.text);
    Lexed l = lex_ok(c.text);
    EXPECT_EQ(classify(l.stream), c.expected);
  }
}

TEST(FromExpr, HugeRadixLiteralsOverflowLikeAnyOther) {
  // Too long to convert to decimal, but still an integer literal: with a key
  // suffix it overflows, without one it is no key.
  const std::string hex = "0x" + std::string(70000, 'f');
  EXPECT_EQ(classify(lex_ok(hex + "u8").stream),
            (std::variant<ParsedKey, std::string>(std::string(kPanics))));
  EXPECT_EQ(classify(lex_ok(hex).stream),
            (std::variant<ParsedKey, std::string>(std::string(kNoKey))));
  EXPECT_EQ(classify(lex_ok("[" + hex + "]").stream),
            (std::variant<ParsedKey, std::string>(std::string(kPanics))));
}

TEST(FromExpr, LooksIntoInvisibleGroups) {
  // `$k` of a declarative macro arrives as a None-delimited group.
  Lexed one = lex_ok("1u8");
  EXPECT_EQ(classify(test::invisible(one.stream)), (std::variant<ParsedKey, std::string>(key(uint8_t{1}))));

  Lexed five = lex_ok("5i8");
  TokenStream negated = lex_ok("-").stream;
  negated.append(test::invisible(five.stream));
  EXPECT_EQ(classify(negated), (std::variant<ParsedKey, std::string>(key(int8_t{-5}))));

  // A parenthesised group is not transparent, a None group inside one neither.
  TokenStream paren;
  paren.push(make_group(Delimiter::Parenthesis, test::invisible(one.stream)));
  EXPECT_EQ(classify(paren), (std::variant<ParsedKey, std::string>(std::string(kNoKey))));
}

TEST(FromExpr, AttributesBelongToTheLiteralTheyPrecede) {
  const KeyCase cases[] = {
      {R"(#[allow(unused)] "a")", key(std::string("a"))},
      {"/// the ampersand\n'&'", key(char32_t{'&'})},
      {"/** block */ true", key(true)},
      {"#[a] #[b::c(d)] #[e = 1] 1u8", key(uint8_t{1})},
      {"#[a] -1i8", key(int8_t{-1})},
      {"-#[a] 1i8", key(int8_t{-1})},
      {"#[a] [1, 2]", key(bytes("\x01\x02"))},
      {"[#[a] 1, /// two\n 2u8]", key(bytes("\x01\x02"))},
      // The attribute does not change what follows it.
      {"#[a] 1", kNoKey},
      {"#[a] (1u8)", kNoKey},
      {"#[a] -1u8", kNoKey},
      {"#[a] 1u8 + 2u8", kNoKey},
      {"[#[a] 1u16]", kNoKey},
      {"[#[a] (1)]", kNoKey},
      {"#[a] 256u8", kPanics},
      {"[#[a] 256]", kPanics},
      // Attributes named like cfg but not it.
      {"#[cfgx] 1u8", key(uint8_t{1})},
      {"#[doc = \"cfg\"] 1u8", key(uint8_t{1})},
      {"#[a::cfg] 1u8", key(uint8_t{1})},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.text);
    Lexed l = lex_ok(c.text);
    EXPECT_EQ(classify(l.stream), c.expected);
  }
  // Through invisible groups, as macro fragments arrive, on either side.
  Lexed attributed = lex_ok("#[a] 7u8");
  EXPECT_EQ(classify(test::invisible(attributed.stream)),
            (std::variant<ParsedKey, std::string>(key(uint8_t{7}))));
  TokenStream outer = lex_ok("#[a]").stream;
  outer.append(test::invisible(lex_ok("7u8").stream));
  EXPECT_EQ(classify(outer), (std::variant<ParsedKey, std::string>(key(uint8_t{7}))));
}

TEST(ClassifyKey, CfgOnAKeyIsAnErrorAtTheAttribute) {
  constexpr const char* kCfg =
      "`#[cfg]` on a key is not supported: the keys of a table are fixed when it is built";
  constexpr const char* kUnsupported = "unsupported key expression";
  struct Case {
    const char* text;
    const char* message;
    const char* at;
  };
  const Case cases[] = {
      {"#[cfg(test)] 1u8", kCfg, "1:1-1:13"},
      {"#[allow(x)]\n#[cfg_attr(test, allow(y))] \"a\"", kCfg, "2:1-2:28"},
      {"#[r#cfg(test)] 'a'", kCfg, "1:1-1:15"},
      {"-#[cfg(test)] 1i8", kCfg, "1:2-1:14"},
      {"[1, #[cfg(test)] 2]", kCfg, "1:5-1:17"},
      {"#[cfg(test)] #[cfg(not(test))] 1u8", kCfg, "1:1-1:13"},
      // Met before what follows it is classified.
      {"#[cfg(test)] 1", kCfg, "1:1-1:13"},
      {"#[cfg(test)] f()", kCfg, "1:1-1:13"},
      {"[#[cfg(test)] 1, 1.5]", kCfg, "1:2-1:14"},
      // Elements are taken left to right: an earlier unsupported one wins.
      {"[1.5, #[cfg(test)] 1]", kUnsupported, "1:1-1:22"},
      // Not on the key itself.
      {"(#[cfg(test)] 1u8)", kUnsupported, "1:1-1:19"},
      {"f(#[cfg(test)] 1u8)", kUnsupported, "1:1-1:20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Lexed l = lex_ok(c.text);
    ExprArena arena;
    Parser p(l.stream, arena);
    const Expr* expr = p.parse_expr();
    std::variant<ParsedKey, ParseError> r = classify_key(*expr);
    ASSERT_TRUE(std::holds_alternative<ParseError>(r));
    const ParseError& e = std::get<ParseError>(r);
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_EQ(e.messages[0].text, c.message);
    EXPECT_EQ(e.kind, c.message == kCfg ? ErrorKind::CfgOnKey : ErrorKind::UnsupportedKey);
    EXPECT_EQ(where(l.map, e.messages[0].start, e.messages[0].end), c.at);
    EXPECT_FALSE(from_expr(*expr).has_value());
  }
  // `#[$m]` with a `meta` fragment `cfg(test)`.
  TokenStream meta = test::invisible(lex_ok("cfg(test)").stream);
  TokenStream key;
  key.push(make_punct('#', Spacing::Alone));
  key.push(make_group(Delimiter::Bracket, std::move(meta)));
  key.append(lex_ok("1u8").stream);
  ExprArena arena;
  Parser p(key, arena);
  std::variant<ParsedKey, ParseError> r = classify_key(*p.parse_expr());
  ASSERT_TRUE(std::holds_alternative<ParseError>(r));
  EXPECT_EQ(std::get<ParseError>(r).kind, ErrorKind::CfgOnKey);
}

struct BodyCase {
  const char* body;
  const char* message;  // nullptr: parses
  const char* at;       // "L:C-L:C"
  size_t entries = 0;
};

void check_body(bool set, const BodyCase& c) {
  SCOPED_TRACE(c.body);
  Lexed l = lex_ok(c.body);
  auto check = [&](auto result) {
    if (auto* e = std::get_if<ParseError>(&result)) {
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
  body.append(test::invisible(lex_ok("x @ 1u8").stream));
  auto r = parse_map(body);
  ASSERT_TRUE(std::holds_alternative<ParseError>(r));
  EXPECT_EQ(std::get<ParseError>(r).messages.at(0).text, "unexpected token");
  EXPECT_EQ(std::get<ParseError>(r).kind, ErrorKind::UnexpectedToken);
}

TEST(ParseMap, OverflowPanicsBeforeLaterErrors) {
  Lexed l = lex_ok("256u8 => 1, 1 => 2, 3u8 => 3, 3u8 => 4");
  try {
    (void)parse_map(l.stream);
    FAIL() << "expected a panic";
  } catch (const Panic& p) {
    EXPECT_EQ(p.message,
              "called `Result::unwrap()` on an `Err` value: "
              "Error(\"number too large to fit in target type\")");
  }
}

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
  while (!p.at_end()) {
    const Expr* e = p.parse_expr();
    entries.push_back(Entry{Key{*from_expr(*e), e}, e});
  }
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_FALSE(check_duplicates(entries).has_value());
  EXPECT_TRUE(check_encodings(entries).has_value());
}

TEST(CheckEncodings, RejectsKeysNoHashCanSeparate) {
  struct Case {
    const char* body;
    const char* message;
    const char* at;
  };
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

TEST(ParsedKey, EncodingMatchesTheRuntimeContract) {
  // The macro's key types hash exactly like the plain values.
  const uint64_t k = 3213172566270843353ull;
  EXPECT_EQ(hash(key(std::string("abc")), k), hash(std::string_view("abc"), k));
  EXPECT_EQ(hash(key(bytes("abc")), k), hash(std::string_view("abc"), k));
  EXPECT_EQ(hash(key(char32_t{'a'}), k), hash(uint32_t{97}, k));
  EXPECT_EQ(hash(key(int32_t{-1}), k), hash(uint32_t{0xFFFFFFFFu}, k));
  EXPECT_EQ(hash(key(true), k), hash(uint8_t{1}, k));
  Entry e{Key{key(uint16_t{7}), nullptr}, nullptr};
  EXPECT_EQ(hash(e, k), hash(uint16_t{7}, k));
}

}  // namespace
}  // namespace zuk
