/*
 * Tests how a parsed expression becomes the key of a table. Most cases lex a text, parse it to one
 * expression and pass that to `from_expr`, which gives a key, nothing, or a panic on overflow;
 * `classify` turns the three outcomes into one comparable value. `classify_key` is tested apart,
 * since it also tells why and where a key was refused. The last test ties parsed keys to plain
 * values through their hashes, which must agree for a lookup with the plain value to find the
 * entry.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "test_support.hpp"
#include "zuk/keys.hpp"
#include "zuk/literal.hpp"

namespace zuk {
namespace {

using test_support::lex_ok;
using test_support::where;
using u128 = unsigned __int128;

// Both are held as the `std::string` side of the variant, so they cannot be confused with a text
// key, even one that reads `no key`.
constexpr const char* kNoKey = "no key";
constexpr const char* kPanics = "panics";

// Classifies a single key given as text: its ParsedKey, kNoKey or kPanics.
std::variant<ParsedKey, std::string> classify(const TokenStream& tokens) {
  ExprArena arena;
  Parser p(tokens, arena);
  const Expr* e = p.parse_expr();
  // A leftover token would mean that only the front of the text was classified, say the `1u8` of
  // `1u8 x`.
  EXPECT_TRUE(p.at_end());
  try {
    if (auto k = from_expr(*e)) return *k;
    return std::string(kNoKey);
  } catch (const Panic& panic) {
    // A panic for another reason fails here, even in a case that expects `kPanics`.
    EXPECT_EQ(panic.message, kOverflowPanic);
    return std::string(kPanics);
  }
}

struct KeyCase {
  const char* text;
  std::variant<ParsedKey, std::string> expected;
};

// Makes the argument a `ParsedKey` at the call. A bare `std::string("A")` would select the string
// side of the variant and count as an outcome, not as a text key.
ParsedKey key(ParsedKey k) { return k; }
std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A literal may use the full unsigned range of its width and is then read as signed: `200i8` is
// 200 - 256 = -56, and `-200i8` negates that to 56. The range is checked before the sign is
// applied, so `-256i8` panics although it would wrap to 0.
TEST(FromExpr, ClassifiesEveryKeyForm) {
  // Cast to `__int128` this is the smallest value, -2^127, and wrapping negation maps it to
  // itself. The two literals of this size therefore have the same key with and without the minus.
  const u128 two127 = u128{1} << 127;
  // Array elements are taken left to right and the first bad one decides. `[1u16, 256]` is no key
  // because `1u16` is met first, while `[256, 1u16]` panics on 256.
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
  // An array element without a suffix is taken as `u8`, so the literal that is no key on its own
  // overflows inside brackets.
  EXPECT_EQ(classify(lex_ok("[" + hex + "]").stream),
            (std::variant<ParsedKey, std::string>(std::string(kPanics))));
}

TEST(FromExpr, LooksIntoInvisibleGroups) {
  // `$k` of a declarative macro arrives as a None-delimited group.
  Lexed one = lex_ok("1u8");
  EXPECT_EQ(classify(test_support::invisible(one.stream)),
            (std::variant<ParsedKey, std::string>(key(uint8_t{1}))));

  Lexed five = lex_ok("5i8");
  // The minus stays outside the group and the literal inside, as when a macro writes `-$k`.
  // Negation has to reach through the group to give -5.
  TokenStream negated = lex_ok("-").stream;
  negated.append(test_support::invisible(five.stream));
  EXPECT_EQ(classify(negated), (std::variant<ParsedKey, std::string>(key(int8_t{-5}))));

  // A parenthesised group is not transparent, a None group inside one neither.
  TokenStream paren;
  // The parentheses decide: `(1u8)` is refused, and the invisible group within does not change
  // that.
  paren.push(make_group(Delimiter::Parenthesis, test_support::invisible(one.stream)));
  EXPECT_EQ(classify(paren), (std::variant<ParsedKey, std::string>(std::string(kNoKey))));
}

// Attributes and doc comments are skipped, and the rest is judged as if they were absent. They may
// precede the whole key, the literal after a minus, or a single array element. Refusals and
// overflow stay as they are: `#[a] 1` is still no key, and `#[a] 256u8` still panics.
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
  EXPECT_EQ(classify(test_support::invisible(attributed.stream)),
            (std::variant<ParsedKey, std::string>(key(uint8_t{7}))));
  // Here the attribute is outside the group and the literal inside, the reverse of an attributed
  // literal that arrives as one fragment.
  TokenStream outer = lex_ok("#[a]").stream;
  outer.append(test_support::invisible(lex_ok("7u8").stream));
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
  // Positions are line and column from 1, with the end just past the last character:
  // `#[cfg(test)]` has 12 characters and spans 1:1-1:13. An unsupported key is reported over the
  // whole expression, a `cfg` at its attribute alone, and of two such attributes the first is
  // named.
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
    // `c.message == kCfg` compares pointers, not text. It holds because the cases store the
    // constant itself; a message spelled out again in the table might not compare equal.
    EXPECT_EQ(e.kind, c.message == kCfg ? ErrorKind::CfgOnKey : ErrorKind::UnsupportedKey);
    EXPECT_EQ(where(l.map, e.messages[0].start, e.messages[0].end), c.at);
    // The same refusal seen through `from_expr` is merely the absence of a key, without message or
    // position.
    EXPECT_FALSE(from_expr(*expr).has_value());
  }
  // `#[$m]` with a `meta` fragment `cfg(test)`.
  TokenStream meta = test_support::invisible(lex_ok("cfg(test)").stream);
  // The name `cfg` is inside an invisible group within the brackets, so the check must look
  // through that group to recognise it.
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

TEST(ParsedKey, EncodingMatchesTheRuntimeContract) {
  // The macro's key types hash exactly like the plain values.
  const uint64_t k = 3213172566270843353ull;
  // Text and bytes with the same content hash alike, a `char` hashes as its `u32` code point, a
  // signed integer as the unsigned value with the same bits, and `true` as the byte 1. It follows
  // that `'a'` and `97u32` cannot be told apart by hash.
  EXPECT_EQ(hash(key(std::string("abc")), k), hash(std::string_view("abc"), k));
  EXPECT_EQ(hash(key(bytes("abc")), k), hash(std::string_view("abc"), k));
  EXPECT_EQ(hash(key(char32_t{'a'}), k), hash(uint32_t{97}, k));
  EXPECT_EQ(hash(key(int32_t{-1}), k), hash(uint32_t{0xFFFFFFFFu}, k));
  EXPECT_EQ(hash(key(true), k), hash(uint8_t{1}, k));
  // Both pointers are null, so the hash of an entry must come from the parsed key alone and not
  // from the expressions.
  Entry e{Key{key(uint16_t{7}), nullptr}, nullptr};
  EXPECT_EQ(hash(e, k), hash(uint16_t{7}, k));
}

}  // namespace
}  // namespace zuk
