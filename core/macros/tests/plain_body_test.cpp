// The plain body's path against the general path: for every body it takes,
// in every table mode, the same output bytes as the general path writing
// into the buffer and as the trees the general path builds, encoded; every
// body it does not take is left to the general path whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "input_buffer.hpp"
#include "test_support.hpp"
#include "zuk/bridge_codec.hpp"
#include "zuk/expand.hpp"
#include "zuk/plain_body.hpp"

namespace zuk {
namespace {

constexpr Mode kTableModes[] = {Mode::Map,     Mode::Set,        Mode::FastMap,
                                Mode::FastSet, Mode::OrderedMap, Mode::OrderedSet};

using test_support::put32;

struct Input {
  std::vector<uint8_t> buffer;
  TokenStream trees;  // as the codec decodes the buffer
  uint32_t count = 0;
};

Input input_of(std::string_view body) {
  Input in;
  in.buffer = test_support::encode_input(test_support::lex_ok(body).stream);
  auto decoded = bridge::decode_input(in.buffer);
  auto& d = std::get<bridge::DecodedInput>(decoded);
  in.trees = d.stream;
  in.count = d.trees;
  return in;
}

std::vector<uint8_t> take(bridge::EncodedBuffer b) {
  std::vector<uint8_t> out(b.data, b.data + b.size);
  std::free(b.data);
  return out;
}

// The general path's output bytes, or its panic message.
std::string general(Mode mode, const Input& in) {
  try {
    auto r = bridge::expand_input(static_cast<uint32_t>(mode), in.buffer, false);
    std::vector<uint8_t> direct = take(std::get<bridge::EncodedBuffer>(r));
    // The same tokens as trees, encoded after.
    EXPECT_EQ(direct, bridge::encode_output(expand(mode, in.trees), in.count));
    return std::string(direct.begin(), direct.end());
  } catch (const Panic& p) {
    return "panic: " + p.message;
  }
}

// Whether the plain path took the body; when it did, its bytes are the
// general path's.
bool plain_matches(Mode mode, const Input& in) {
  std::optional<bridge::EncodedBuffer> plain = expand_plain_body(mode, in.buffer);
  if (!plain) return false;
  std::vector<uint8_t> bytes = take(*plain);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), general(mode, in))
      << "mode " << static_cast<int>(mode);
  return true;
}

TEST(PlainBody, TakesPlainBodiesOfEveryKeyKindWithTheGeneralPathsBytes) {
  // Set modes read only the keys: the map bodies are turned into `key,`.
  struct Case {
    const char* map;
    const char* set;
  };
  const Case cases[] = {
      {"", ""},
      {R"("a" => 1)", R"("a")"},
      {R"("a" => 1, "b" => 2,)", R"("a", "b",)"},
      {R"("" => 0, "ünï" => 1, "tab\there" => 2, "\u{1F600}" => 3, r#"raw"# => 4)",
       R"("", "ünï", "tab\there", "\u{1F600}", r#"raw"#)"},
      {R"(b"ab" => 'x', b"\xff" => 'y', br"c" => 'z')", R"(b"ab", b"\xff", br"c")"},
      {R"('a' => 1.5, '\n' => -2.5e3, 'é' => "s")", R"('a', '\n', 'é')"},
      {R"(b'a' => A, b'\x7f' => B)", R"(b'a', b'\x7f')"},
      {"1i8 => x, -1i8 => y, -128i8 => z, 127i8 => w", "1i8, -1i8, -128i8, 127i8"},
      {"-5i16 => a::b, 7i32 => Self::C, -9i64 => crate::d::e, 0x10i128 => super::f",
       "-5i16, 7i32, -9i64, 0x10i128"},
      {"255u8 => r#type, 1_000u16 => self::g, 0o17u32 => -1, 0b1u64 => x, 1u128 => true",
       "255u8, 1_000u16, 0o17u32, 0b1u64, 1u128"},
      {"true => false, false => true", "true, false"},
      // Mixed kinds that encode apart, and `-` values of any literal.
      {R"("a" => -"s", 2u8 => -'c', 'z' => -1u8, true => -b"x")", R"("a", 2u8, 'z', true)"},
      // Plain string keys, then one that must be classified.
      {R"("a" => 1, "b" => 2, "c\n" => 3, 4u8 => 4)", R"("a", "b", "c\n", 4u8)"},
  };
  for (const Case& c : cases) {
    const Input map = input_of(c.map), set = input_of(c.set);
    for (Mode mode : kTableModes) {
      const bool is_set = static_cast<int>(mode) % 2 == 1;
      EXPECT_TRUE(plain_matches(mode, is_set ? set : map))
          << (is_set ? c.set : c.map) << " in mode " << static_cast<int>(mode);
    }
  }
}

TEST(PlainBody, LeavesEverythingElseToTheGeneralPath) {
  const char* const bodies[] = {
      // Faults of the body, which only the general path reports.
      R"("a" => 1, "a" => 2)",
      R"("a" => 1, "b" => 2, "a" => 3)",
      R"("a" => 1, b"a" => 2)",  // encode alike
      R"("a"x => 1)",
      R"(1 => 2)",      // no suffix
      R"(256u8 => 0)",  // panics
      R"(-"a" => 0)",   // no negative text
      R"(-true => 0)",
      R"("a" 1)",
      R"("a" => 1 "b" => 2)",
      R"("a" => )",
      R"("a" => 1,,)",
      R"("a" => 1, "b")",
      // Forms that are not plain: groups, attributes, options, operators.
      R"("a" => (1))",
      R"(("a") => 1)",
      R"("a" => [1])",
      R"("a" => x.y)",
      R"("a" => 1 + 2)",
      R"("a" => x!())",
      R"("a" => S {})",
      R"("a" => a::<T>)",
      R"("a" => a::b::)",
      R"("a" => if)",
      R"("a" => _)",
      R"("a" => async)",
      R"("a" => --1)",
      R"("a" => -x)",
      R"(#[doc = "k"] "a" => 1)",
      R"(#![ignore_ascii_case] "a" => 1)",
      R"([1u8, 2] => 1)",
      R"("a" = > 1)",
  };
  for (const char* body : bodies) {
    const Input in = input_of(body);
    for (Mode mode : {Mode::Map, Mode::FastMap, Mode::OrderedMap}) {
      EXPECT_FALSE(expand_plain_body(mode, in.buffer).has_value()) << body;
      general(mode, in);  // the buffer sink against the encoded trees
    }
  }
  // The general path's forms that the plain path never writes: keys that
  // ignore case, array keys, values of any expression, in every table mode.
  for (const char* body : {R"(#![ignore_ascii_case] "Ab" => (1, 2), b"cd" => S { a: 1 })",
                           R"([1u8, 2] => if c { 1 } else { 2 }, [3u8] => |x| x + 1)"}) {
    const Input in = input_of(body);
    for (Mode mode : kTableModes) general(mode, in);
  }
  // Set bodies: a set takes no values; derive modes are never plain.
  for (const char* body : {R"("a" => 1)", R"("a", "a")", R"("a" "b")", R"("a" ,, "b")"}) {
    const Input in = input_of(body);
    EXPECT_FALSE(expand_plain_body(Mode::Set, in.buffer).has_value()) << body;
  }
  const Input plain = input_of(R"("a" => 1)");
  for (Mode mode : {Mode::DeriveMap, Mode::DeriveFastSet, Mode::DeriveOrderedMap})
    EXPECT_FALSE(expand_plain_body(mode, plain.buffer).has_value());
}

TEST(PlainBody, LeavesMalformedBuffersToTheCodec) {
  auto lit = [](std::string_view s) {
    std::vector<uint8_t> b{bridge::kLiteral};
    put32(b, static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return b;
  };
  auto cat = [](std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<uint8_t> arrow{bridge::kPunct, '=', 0, bridge::kPunct, '>', 1};
  const std::vector<uint8_t> buffers[] = {
      cat({lit("\"a\""), arrow, lit("")}),                              // empty literal
      cat({lit("\"a\""), arrow, lit("\xff")}),                          // not UTF-8
      cat({lit("\"a\""), arrow, {bridge::kLiteral, 9, 0, 0, 0, '1'}}),  // past the end
      cat({lit("\"a\""), {bridge::kPunct, '=', 0, bridge::kPunct, '>', 2}, lit("1")}),  // spacing
      cat({lit("\"a\""), arrow, lit("1"), {bridge::kPunct, ',', 1, bridge::kEnd}}),
      cat({lit("\"a\""), arrow, lit("1"), {0x09}}),
  };
  for (const std::vector<uint8_t>& b : buffers) {
    EXPECT_FALSE(expand_plain_body(Mode::Map, b).has_value());
    EXPECT_TRUE(std::holds_alternative<bridge::MalformedBuffer>(
        bridge::expand_input(static_cast<uint32_t>(Mode::Map), b)));
  }
}

TEST(PlainBody, LargeBodiesMatchTheGeneralPath) {
  // Text keys alone (the path that keeps views of the input), then keys of
  // every kind, with values of every plain form.
  std::string texts, mixed, mixed_set;
  const char* const values[] = {"0", "-1", "x", "a::b::c", "'c'", "\"v\"", "true", "-2.5"};
  for (int i = 0; i < 6000; ++i) {
    const std::string n = std::to_string(i);
    texts += "\"key" + n + "\" => " + n + ",\n";
    std::string key;
    switch (i % 5) {
      case 0: key = "\"k\\t" + n + "\""; break;
      case 1: key = "-" + n + "i32"; break;
      case 2: key = n + "u64"; break;
      case 3: key = "b\"" + n + "\""; break;
      default: key = "'\\u{" + std::to_string(0x1000 + i) + "}'"; break;
    }
    mixed += key + " => " + values[i % 8] + ", ";
    mixed_set += key + ", ";
  }
  const Input t = input_of(texts), m = input_of(mixed), s = input_of(mixed_set);
  for (Mode mode : kTableModes) {
    if (static_cast<int>(mode) % 2 == 1) {
      EXPECT_TRUE(plain_matches(mode, s));
    } else {
      EXPECT_TRUE(plain_matches(mode, t));
      EXPECT_TRUE(plain_matches(mode, m));
    }
  }
}

}  // namespace
}  // namespace zuk
