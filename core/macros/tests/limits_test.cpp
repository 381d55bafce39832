// Hostile sizes through the C ABI: syntax that nests far deeper than any
// real program without nesting groups, literals of megabytes, and the bound
// on the number of keys. Each must end in a table, compile-error tokens or
// the documented panic, quickly and without exhausting the stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "zuk/body.hpp"
#include "zuk/bridge.h"
#include "zuk/expand.hpp"
#include "zuk/literal.hpp"

namespace zuk {
namespace {

// Input buffer records (bridge.h) for a flat run of tokens.
struct Buffer {
  std::vector<uint8_t> b;

  Buffer& text(uint8_t tag, const std::string& s) {
    b.push_back(tag);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s.size() >> (8 * i)));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Buffer& ident(const std::string& s) { return text(1, s); }
  Buffer& lit(const std::string& s) { return text(3, s); }
  Buffer& punct(char c, bool joint = false) {
    b.insert(b.end(), {2, static_cast<uint8_t>(c), static_cast<uint8_t>(joint ? 0 : 1)});
    return *this;
  }
  Buffer& arrow() { return punct('=', true).punct('>'); }
};

struct Expanded {
  int32_t status;
  std::string bytes;  // the output buffer, or the panic message
};

Expanded expand(uint32_t mode, const Buffer& in) {
  uint8_t* out = nullptr;
  size_t len = 0;
  int32_t status = zuk_expand(mode, in.b.data(), in.b.size(), &out, &len);
  Expanded r{status, std::string(reinterpret_cast<const char*>(out), len)};
  zuk_free(out, len);
  return r;
}

// The output is a table: it starts with the identifier `zuk` at the call site.
bool is_table(const Expanded& r) {
  return r.status == ZUK_OK &&
         r.bytes.compare(0, 12, std::string("\x01\0\0\0\0\x03\0\0\0zuk", 12)) == 0;
}

bool has_error(const Expanded& r, const std::string& message) {
  return r.status == ZUK_OK && r.bytes.find("compile_error") != std::string::npos &&
         r.bytes.find(quote_string(message)) != std::string::npos;
}

const std::string kTooDeep = "expression nested too deeply (more than 256 levels)";

TEST(Limits, DeepSyntaxWithoutGroupsIsAnError) {
  // Prefix operators, right-associative assignments, closures, references and
  // generic arguments nest without a single group, so only the parser's
  // depth limit stands between them and the stack.
  constexpr int kDeep = 20000;
  const struct {
    const char* name;
    void (*value)(Buffer&);
  } cases[] = {
      {"negations",
       [](Buffer& b) {
         for (int i = 0; i < kDeep; ++i) b.punct('-');
         b.lit("1");
       }},
      {"references",
       [](Buffer& b) {
         for (int i = 0; i < kDeep; ++i) b.punct('&');
         b.lit("1");
       }},
      {"assignments",
       [](Buffer& b) {
         for (int i = 0; i < kDeep; ++i) b.ident("a").punct('=');
         b.lit("1");
       }},
      {"closures",
       [](Buffer& b) {
         for (int i = 0; i < kDeep; ++i) b.punct('|', true).punct('|');
         b.lit("1");
       }},
      {"ranges",
       [](Buffer& b) {
         for (int i = 0; i < kDeep; ++i) b.punct('.', true).punct('.');
         b.lit("1");
       }},
      {"generic arguments",
       [](Buffer& b) {
         b.ident("f").punct(':', true).punct(':');
         for (int i = 0; i < kDeep; ++i) b.punct('<').ident("Vec");
       }},
      {"pointer types",
       [](Buffer& b) {
         b.ident("f").punct(':', true).punct(':').punct('<');
         for (int i = 0; i < kDeep; ++i) b.punct('*').ident("const");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer in;
    in.lit("1u8").arrow();
    c.value(in);
    EXPECT_TRUE(has_error(expand(ZUK_MODE_MAP, in), kTooDeep));
  }

  // A deep key, and the same in the set grammar.
  Buffer key;
  for (int i = 0; i < kDeep; ++i) key.punct('-');
  key.lit("1i8");
  EXPECT_TRUE(has_error(expand(ZUK_MODE_SET, key), kTooDeep));
}

TEST(Limits, HugeLiteralKeys) {
  // A 1 MiB string key is an ordinary key.
  Buffer str;
  str.lit("\"" + std::string(1 << 20, 'k') + "\"").arrow().lit("1");
  EXPECT_TRUE(is_table(expand(ZUK_MODE_MAP, str)));

  // Integers of ten thousand digits overflow every key type, in any radix,
  // alone or as an array element.
  const std::string decimal(10000, '7');
  const std::string hex = "0x" + std::string(10000, 'f');
  for (const std::string& key :
       {decimal + "u128", decimal + "i8", hex + "u8", hex + "u128", "[" + decimal + "]"}) {
    SCOPED_TRACE(key.substr(key.size() - 6));
    Buffer in;
    if (key[0] == '[') {
      in.b.insert(in.b.end(), {0, 2});  // GROUP [ ]
      in.lit(decimal).b.push_back(4);
    } else {
      in.lit(key);
    }
    Expanded r = expand(ZUK_MODE_SET, in);
    EXPECT_EQ(r.status, ZUK_PANIC);
    EXPECT_EQ(r.bytes, kOverflowPanic);
  }
}

TEST(Limits, AtMostFourBillionKeys) {
  // Counting is cheap, building that many keys is not: the bound is checked
  // on the count alone.
  Lexed l = test_support::lex_ok("\"last\"");
  ExprArena arena;
  Parser p(l.stream, arena);
  const Expr* last = p.parse_expr();
  EXPECT_FALSE(check_entry_count(uint64_t{1} << 20, *last));
  EXPECT_FALSE(check_entry_count(UINT32_MAX, *last));
  for (uint64_t n : {uint64_t{1} << 32, (uint64_t{1} << 32) + 1, uint64_t{1} << 40}) {
    std::optional<ParseError> e = check_entry_count(n, *last);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->messages.size(), 1u);
    EXPECT_EQ(e->messages[0].text, "too many entries: a table holds at most 4294967295 keys");
    EXPECT_EQ(e->messages[0].start, last->first_span());
    EXPECT_EQ(e->messages[0].end, last->last_span());
  }
}

}  // namespace
}  // namespace zuk
