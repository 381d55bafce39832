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
  EXPECT_EQ(classify(test_support::invisible(one.stream)), (std::variant<ParsedKey, std::string>(key(uint8_t{1}))));

  Lexed five = lex_ok("5i8");
  TokenStream negated = lex_ok("-").stream;
  negated.append(test_support::invisible(five.stream));
  EXPECT_EQ(classify(negated), (std::variant<ParsedKey, std::string>(key(int8_t{-5}))));

  // A parenthesised group is not transparent, a None group inside one neither.
  TokenStream paren;
  paren.push(make_group(Delimiter::Parenthesis, test_support::invisible(one.stream)));
  EXPECT_EQ(classify(paren), (std::variant<ParsedKey, std::string>(std::string(kNoKey))));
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
