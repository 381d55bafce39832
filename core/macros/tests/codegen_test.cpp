#include "zuk/codegen.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "zuk/bridge.h"
#include "zuk/generator.hpp"

namespace zuk::codegen {
namespace {

using u128 = unsigned __int128;

Options map_of(const char* key_type, const char* value_type = "u32") {
  Options o;
  o.key_type = key_type;
  o.value_type = value_type;
  return o;
}

Options set_of(const char* key_type) {
  Options o = map_of(key_type);
  o.table = Table::Set;
  return o;
}

// The table, or the described faults joined by newlines after "FAULTS\n".
std::string table(const Options& o,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
  Generator g(o);
  for (const auto& [k, v] : entries) g.add(k, v);
  std::string out;
  std::vector<Diagnostic> errors;
  if (g.finish(out, errors)) return out;
  out = "FAULTS";
  for (const Diagnostic& d : errors) out += "\n" + describe(d);
  return out;
}

// Keys and values recognised without the lexer must come out as they do
// through it; a leading comment sends the same text the long way, and the
// written table is the same since only the tokens' extent is written.
TEST(Codegen, ShortcutsAgreeWithTheLexer) {
  // A tab and wide characters inside the literals make the formatter's
  // alignment flip between two layouts.
  // clang-format off
  const std::vector<std::string> keys = {R"("")",     R"("a")",      R"(" spaced ")", R"("é🦀")",
                                         R"("a\"b")", R"("tab	x")", R"("a\nb")",     R"("'")",
                                         R"("{}")",   R"("x"y)",     R"("a" "b")",    "\"\x7f\"",
                                         R"("\\")",   R"("\u{41}")"};
  // clang-format on
  const std::vector<std::string> values = {"0",    "42u8", "1_000", "7usize",    "1.5",
                                           "2f64", "0x1f", "\"v\"", "\"a\\\"\"", "1e5",
                                           "0b12", "00",   "1foo"};
  // The table, or the faults' messages (their positions differ).
  auto outcome = [](const std::string& k, const std::string& v) {
    Generator g(map_of("&'static str"));
    g.add(k, v);
    std::string out;
    std::vector<Diagnostic> errors;
    if (g.finish(out, errors)) return out;
    out = "FAULTS";
    for (const Diagnostic& d : errors) out += "\n" + d.message;
    return out;
  };
  for (const std::string& k : keys) {
    for (const std::string& v : values) {
      EXPECT_EQ(outcome(k, v), outcome("/**/ " + k + " ", " /**/" + v)) << k << " => " << v;
    }
  }
}

// The generator hashes the keys' bytes once for the duplicate check and its
// first candidate; the table must still be generate_hash's over the keys'
// values, also when the first candidate fails.
TEST(Codegen, SearchIsGenerateHash) {
  int retried = 0;
  for (int n = 1; n <= 400; n += (n < 60 ? 1 : 17)) {
    Generator g(set_of("u16"));
    std::vector<ParsedKey> keys;
    for (int i = 0; i < n; ++i) {
      auto k = static_cast<uint16_t>(i * 7919 + n);
      keys.push_back(ParsedKey{k});
      ASSERT_TRUE(g.add(std::to_string(k) + "u16", "")) << k;
    }
    HashState want = generate_hash(std::span<const ParsedKey>(keys));
    retried += want.key != CandidateStream().next();
    std::string text;
    std::vector<Diagnostic> errors;
    ASSERT_TRUE(g.finish(text, errors));
    EXPECT_NE(text.find("key: " + std::to_string(want.key) + "u64"), std::string::npos) << n;
  }
  EXPECT_GT(retried, 0) << "no key set needed a second candidate";
}

TEST(Codegen, KeyTypes) {
  struct Case {
    const char* type;
    const char* key;
    const char* fault;  // nullptr: accepted
  };
  const Case cases[] = {
      {"&'static str", R"("a")", nullptr},
      {"&str", R"("a")", nullptr},
      {"& 'static str", R"("a")", nullptr},
      {"&'static [u8]", R"(b"abc")", nullptr},
      {"&[u8]", R"(b"")", nullptr},
      {"&'static [u8]", "[1, 2]", "mismatched key type: expected `&'static [u8]`, found `[u8; 2]`"},
      {"&'static [u8; 3]", R"(b"abc")", nullptr},
      {"&'static [u8; 0x3]", R"(br"abc")", nullptr},
      {"&'static [u8; 3]", R"(b"ab")",
       "mismatched key type: expected `&'static [u8; 3]`, found `&'static [u8; 2]`"},
      {"[u8; 2]", "[97, 98u8]", nullptr},
      {"[u8; 2usize]", "[0, 0]", nullptr},
      {"[u8; 2]", R"(b"ab")", "mismatched key type: expected `[u8; 2]`, found `&'static [u8; 2]`"},
      {"char", "'x'", nullptr},
      {"u8", "b'x'", nullptr},
      {"u8", "'x'", "mismatched key type: expected `u8`, found `char`"},
      {"i128", "-5i128", nullptr},
      {"i64", "-5i32", "mismatched key type: expected `i64`, found `i32`"},
      {"bool", "false", nullptr},
  };
  for (const Case& c : cases) {
    std::string got = table(map_of(c.type), {{c.key, "1"}});
    if (c.fault) {
      EXPECT_EQ(got, std::string("FAULTS\nentry 0 (") + c.key + "): " + c.fault) << c.type;
    } else {
      EXPECT_EQ(got.rfind("{\n    static ZUK_DISPS", 0), 0u) << c.type << ": " << got;
    }
  }
  for (const char* bad : {"String", "usize", "&'a str", "&mut str", "str", "[u8]", "&[u16]",
                          "[u8; N]", "&'static [u8; -1]", "Vec<u8>", "", "&&str"}) {
    Generator g(map_of(bad));
    ASSERT_EQ(g.type_errors().size(), 1u) << bad;
    EXPECT_EQ(g.type_errors()[0].message.rfind("unsupported key type `", 0), 0u) << bad;
    EXPECT_FALSE(g.add("1u8", "1"));
  }
}

TEST(Codegen, ValueTypes) {
  for (const char* ok : {"u32", "Option<&'static str>", "(u8, [u16; 4])", "fn(&str) -> bool",
                         "&'static dyn Fn(u8) -> Vec<Vec<u8>>", "<T as Tr>::Out", "()"}) {
    Generator g(map_of("u8", ok));
    EXPECT_TRUE(g.type_errors().empty()) << ok << ": " << g.type_errors()[0].message;
  }
  for (const char* bad : {"", "u8 as X", "u8>", "Vec<u8", "1 + 2", "u8, u16", "\"s\""}) {
    Generator g(map_of("u8", bad));
    ASSERT_FALSE(g.type_errors().empty()) << bad;
    EXPECT_EQ(g.type_errors()[0].message.rfind("invalid value type `", 0), 0u) << bad;
  }
}

// rustfmt's layout: a slice's items on one line when they take at most 60
// columns and the line at most 100, else one per line.
// The table is a block of two statics and the constructor, laid out as
// rustfmt lays it out (checked against rustfmt over random tables): an
// array on the line of its name, or on the next, when it is short; one item
// a line otherwise, a tuple of more than 60 columns one field a line.
TEST(Codegen, LayoutFollowsRustfmt) {
  auto entries = [](const std::string& t) {
    size_t at = t.find("    static ZUK_ENTRIES");
    return t.substr(at, t.find("\n    zuk::") - at);
  };
  auto one = [&](size_t len) {
    return entries(table(map_of("&'static str"), {{'"' + std::string(len, 'x') + '"', "1"}}));
  };
  const std::string head = "    static ZUK_ENTRIES: [(&str, u32); 1] =";
  EXPECT_EQ(one(47), head + " [(\"" + std::string(47, 'x') + "\", 1)];");
  EXPECT_EQ(one(48), head + "\n        [(\"" + std::string(48, 'x') + "\", 1)];");
  EXPECT_EQ(one(56), head + " [(\n        \"" + std::string(56, 'x') + "\",\n        1,\n    )];");

  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 11; ++i) many.emplace_back("\"k" + std::to_string(i) + "\"", "1");
  many.emplace_back('"' + std::string(60, 'y') + '"', "2");
  std::string vertical = entries(table(map_of("&'static str"), many));
  EXPECT_EQ(vertical.rfind("    static ZUK_ENTRIES: [(&str, u32); 12] = [\n        (\"", 0), 0u)
      << vertical;
  EXPECT_NE(vertical.find("        (\n            \"" + std::string(60, 'y') +
                          "\",\n            2,\n        ),\n"),
            std::string::npos)
      << vertical;
  // A value over several lines is never put on one line with others.
  std::string multi = table(map_of("u8"), {{"1u8", "{\n    1\n}"}});
  EXPECT_NE(multi.find("= [\n        (1u8, {\n    1\n}),\n    ];"), std::string::npos) << multi;

  EXPECT_EQ(table(set_of("u8"), {}),
            "{\n"
            "    static ZUK_DISPS: [(u32, u32); 0] = [];\n"
            "    static ZUK_ENTRIES: [(u8, ()); 0] = [];\n"
            "    zuk::Set {\n"
            "        map: zuk::Map {\n"
            "            key: 3213172566270843353u64,\n"
            "            disps: zuk::Slice::Static(&ZUK_DISPS),\n"
            "            entries: zuk::Slice::Static(&ZUK_ENTRIES),\n"
            "        },\n"
            "    }\n"
            "}");
}

// Keys given as values are written as literals that read back as the same
// key (the generator checks); here for awkward characters and bytes.
TEST(Codegen, KeysGivenAsValuesReadBack) {
  Generator chars(map_of("char"));
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 251)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ASSERT_TRUE(chars.add_value(ParsedKey{c}, "1")) << static_cast<uint32_t>(c);
  }
  Generator strings(map_of("&'static str"));
  for (const std::string& s :
       {std::string(), std::string("\""), std::string("\\"), std::string("\n\r\t\x01\x7f"),
        std::string("\xE2\x80\xAE"
                    "rtl"),
        std::string("\xE2\x81\xA6"), std::string("é🦀"), std::string("'"),
        std::string(1, '\0')}) {
    ASSERT_TRUE(strings.add_value(ParsedKey{s}, "1")) << s;
  }
  Generator bytes(map_of("&'static [u8]")), arrays(map_of("[u8; 1]"));
  for (int b = 0; b < 256; ++b) {
    ASSERT_TRUE(bytes.add_value(ParsedKey{std::vector<uint8_t>{static_cast<uint8_t>(b)}}, "1"));
    ASSERT_TRUE(arrays.add_value(ParsedKey{std::vector<uint8_t>{static_cast<uint8_t>(b)}}, "1"));
  }
  Generator ints(set_of("i8"));
  for (int v = -128; v < 128; ++v)
    ASSERT_TRUE(ints.add_value(ParsedKey{static_cast<int8_t>(v)}, ""));
  Generator wide(set_of("i128"));
  ASSERT_TRUE(wide.add_value(ParsedKey{static_cast<__int128>(u128{1} << 127)}, ""));
  std::string out;
  std::vector<Diagnostic> errors;
  ASSERT_TRUE(strings.finish(out, errors));
  EXPECT_NE(out.find(R"("\u{202e}rtl")"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("\n\r\t\x01\x7f")"), std::string::npos) << out;
  out.clear();
  ASSERT_TRUE(wide.finish(out, errors));
  EXPECT_NE(out.find("-170141183460469231731687303715884105728i128"), std::string::npos);
}

TEST(Codegen, Lines) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
    bool split;
  };
  const Case cases[] = {
      {"\"a\"\t1", "\"a\"", "1", true},         {"\"a\tb\"\t1\t2", "\"a\tb\"", "1\t2", true},
      {"'\t'\t1", "'\t'\t1", "", false},  // a tab in a char literal must be escaped
      {"[1,\t2]\t3", "[1,\t2]", "3", true},     {"\t \"a\"\t1", "\t \"a\"", "1", true},
      {"r#\"\t\"#\tx", "r#\"\t\"#", "x", true}, {"\"a\"", "\"a\"", "", false},
      {"\"a\t1", "\"a\t1", "", false},
  };
  for (const Case& c : cases) {
    Line l = split_line(c.line, Table::Map);
    EXPECT_EQ(l.key, c.key) << c.line;
    EXPECT_EQ(l.value, c.value) << c.line;
    EXPECT_EQ(l.split, c.split) << c.line;
  }
  EXPECT_EQ(split_line("\"a\"\t1", Table::Set).key, "\"a\"\t1");
  for (const char* skipped : {"", "  \t", "// x", "  //", "///"}) EXPECT_TRUE(is_skipped(skipped));
  for (const char* kept : {"/x", "\"//\"", "1u8 // x"}) EXPECT_FALSE(is_skipped(kept));
}

TEST(Codegen, Describe) {
  std::string long_key = "\"" + std::string(70, 'k') + "\"";
  std::string got =
      table(map_of("&'static str"), {{long_key, "1"}, {long_key, "2"}, {"r\"a\nb\"", "3 +"}});
  EXPECT_EQ(got, "FAULTS\nentry 1 (\"" + std::string(59, 'k') + "...): duplicate key\n" +
                     "entry 2 (r\"a...): value: unexpected end of input, expected expression");
}

// The C ABI refuses what the shim could get wrong without crashing, and
// random texts never crash the generator.
TEST(Codegen, AbiAndHostileTexts) {
  const char* k = "u8";
  zuk_codegen* g =
      zuk_codegen_new(ZUK_TABLE_MAP, ZUK_FAMILY_SIP, reinterpret_cast<const uint8_t*>(k), 2,
                      reinterpret_cast<const uint8_t*>(k), 2);
  ASSERT_NE(g, nullptr);
  uint8_t* out = nullptr;
  size_t len = 0;
  uint8_t two_bytes[2] = {1, 2}, bad_bool[1] = {2};
  EXPECT_EQ(zuk_codegen_entry(g, ZUK_KEY_U8, two_bytes, 2, nullptr, 0, &out, &len), ZUK_PANIC);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), len),
            "internal error: a key value of the wrong size");
  zuk_free(out, len);
  EXPECT_EQ(zuk_codegen_entry(g, ZUK_KEY_BOOL, bad_bool, 1, nullptr, 0, &out, &len), ZUK_PANIC);
  zuk_free(out, len);
  EXPECT_EQ(zuk_codegen_entry(g, 99, two_bytes, 1, nullptr, 0, &out, &len), ZUK_PANIC);
  zuk_free(out, len);
  EXPECT_EQ(zuk_codegen_entry(g, ZUK_KEY_U8, two_bytes, 1, two_bytes, 1, &out, &len), ZUK_ERRORS);
  zuk_free(out, len);  // the value is the byte 0x02, no expression
  EXPECT_EQ(zuk_codegen_entry(nullptr, 0, nullptr, 0, nullptr, 0, &out, &len), ZUK_PANIC);
  zuk_free(out, len);
  uint8_t key = 7;
  const char* value = "1";
  EXPECT_EQ(zuk_codegen_entry(g, ZUK_KEY_U8, &key, 1, reinterpret_cast<const uint8_t*>(value), 1,
                              &out, &len),
            ZUK_OK);
  std::string text;
  auto sink = [](void* context, const uint8_t* piece, size_t n) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(piece), n);
  };
  // The byte-valued entry above failed, so the table has a fault.
  EXPECT_EQ(zuk_codegen_build(g, sink, &text, &out, &len), ZUK_ERRORS);
  EXPECT_EQ(text, "");
  zuk_free(out, len);
  EXPECT_EQ(zuk_codegen_build(g, nullptr, nullptr, &out, &len), ZUK_PANIC);
  zuk_free(out, len);
  zuk_codegen* ok = zuk_codegen_new(ZUK_TABLE_SET, ZUK_FAMILY_SIP,
                                    reinterpret_cast<const uint8_t*>(k), 2, nullptr, 0);
  EXPECT_EQ(zuk_codegen_entry(ok, ZUK_KEY_U8, &key, 1, nullptr, 0, &out, &len), ZUK_OK);
  EXPECT_EQ(zuk_codegen_build(ok, sink, &text, &out, &len), ZUK_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_NE(text.find("static ZUK_ENTRIES: [(u8, ()); 1] = [(7u8, ())];"), std::string::npos)
      << text;
  zuk_codegen_free(ok);
  EXPECT_EQ(zuk_codegen_new(2, ZUK_FAMILY_SIP, nullptr, 0, nullptr, 0), nullptr);
  EXPECT_EQ(zuk_codegen_new(ZUK_TABLE_SET, 7, nullptr, 0, nullptr, 0), nullptr);
  zuk_codegen_free(g);

  std::mt19937 rng(7);
  const std::string alphabet = "\"'\\rb#[]{}()-,;:=>|&!/*\t\n u8i 0123xyzé\xE2\x80\xAE\xFF";
  Generator hostile(map_of("&'static str", "Vec<u8>"));
  for (int i = 0; i < 3000; ++i) {
    std::string key, value;
    for (int n = static_cast<int>(rng() % 12); n > 0; --n) key += alphabet[rng() % alphabet.size()];
    for (int n = static_cast<int>(rng() % 12); n > 0; --n)
      value += alphabet[rng() % alphabet.size()];
    hostile.add(key, value);
    hostile.add_line(split_line(key + "\t" + value, Table::Map));
  }
  std::string table_text;
  std::vector<Diagnostic> errors;
  EXPECT_FALSE(hostile.finish(table_text, errors));
  for (const Diagnostic& d : errors) describe(d);
}

}  // namespace
}  // namespace zuk::codegen
