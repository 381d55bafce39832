/*
 * Checks the byte buffers that carry token trees into and out of the expander. In writes input
 * records by hand, decode_input() or zuk_expand() reads them, and dump() turns output bytes back
 * into a line of words to compare. Decoding numbers the trees in pre-order from 0, and tree n gets
 * span handle n + 1; handle 0 is left for tokens without a place in the input, so the expected
 * strings tell the user's tokens from new ones. The tests go from decoding and encoding alone to
 * whole calls through the C functions, and end with random corruption.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zuk/bridge.h"
#include "zuk/bridge_codec.hpp"
#include "zuk/expand.hpp"
#include "zuk/panic.hpp"

namespace zuk::bridge {
namespace {

// Builds an input buffer record by record.
struct In {
  std::vector<uint8_t> b;

  In& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // Lowest byte first, whatever the host's order: 258 is written as 2, 1, 0, 0.
  In& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  In& bytes(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // Opens a group only. The matching end() is left to the caller, so that tests can leave a group
  // open or close one too many.
  In& group(Delimiter d) { return u8(kGroup).u8(static_cast<uint8_t>(d)); }
  In& end() { return u8(kEnd); }
  // A tag byte, four bytes of length, then the text: ident("a") takes 6 bytes. Input records carry
  // no span, since the decoder derives it from the tree's number.
  In& ident(std::string_view s) { return u8(kIdent).u32(static_cast<uint32_t>(s.size())).bytes(s); }
  In& lit(std::string_view s) { return u8(kLiteral).u32(static_cast<uint32_t>(s.size())).bytes(s); }
  In& punct(char c, Spacing sp = Spacing::Alone) {
    return u8(kPunct).u8(static_cast<uint8_t>(c)).u8(static_cast<uint8_t>(sp));
  }
};

// Output buffer as text, one word per record: `copy3`, `foo@2`, `=@0j` (joint),
// `{@1 ... }`. Fails the test on a malformed buffer.
std::string dump(const std::vector<uint8_t>& b) {
  std::string out;
  size_t i = 0;
  // `i` moves only over bytes already checked, so it stays within b.size() and the subtraction
  // cannot wrap.
  auto need = [&](size_t n) {
    if (b.size() - i < n) throw std::runtime_error("truncated output at " + std::to_string(i));
  };
  auto u32 = [&] {
    need(4);
    // The top byte is widened before its shift: as a plain int, a byte of 0x80 or more would be
    // shifted into the sign bit.
    uint32_t v = b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
    i += 4;
    return v;
  };
  auto text = [&] {
    uint32_t n = u32();
    need(n);
    std::string s(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i + n));
    i += n;
    return s;
  };
  int depth = 0;
  while (i < b.size()) {
    if (!out.empty()) out += ' ';
    uint8_t tag = b[i++];
    switch (tag) {
      case kGroup: {
        need(1);
        static const char* open[] = {"(", "{", "[", "«"};
        // The value indexes `open`, so anything above 3 has to be refused before the lookup. The
        // guillemet stands for the None delimiter, which has no text of its own.
        uint8_t d = b[i++];
        if (d > 3) throw std::runtime_error("bad delimiter");
        out += open[d];
        out += "@" + std::to_string(u32());
        ++depth;
        break;
      }
      case kEnd:
        if (--depth < 0) throw std::runtime_error("unbalanced END");
        out += "end";
        break;
      case kIdent: {
        // The span comes before the text in the record but after it in the printed word, so it is
        // read into a variable first. The literal and number records below do the same.
        uint32_t s = u32();
        out += text() + "@" + std::to_string(s);
        break;
      }
      case kPunct: {
        need(2);
        char c = static_cast<char>(b[i]);
        uint8_t sp = b[i + 1];
        i += 2;
        out += std::string(1, c) + "@" + std::to_string(u32()) + (sp == 0 ? "j" : "");
        break;
      }
      case kLiteral: {
        uint32_t s = u32();
        out += text() + "@" + std::to_string(s);
        break;
      }
      // A copy carries just the number of an input tree, with no span of its own.
      case kCopy: out += "copy" + std::to_string(u32()); break;
      case kU32: {
        uint32_t s = u32();
        out += "u32:" + std::to_string(u32()) + "@" + std::to_string(s);
        break;
      }
      case kU64: {
        uint32_t s = u32();
        // The low half comes first in the record. Reading it in its own statement fixes the order
        // of the two u32() calls.
        uint64_t low = u32();
        uint64_t v = low | static_cast<uint64_t>(u32()) << 32;
        out += "u64:" + std::to_string(v) + "@" + std::to_string(s);
        break;
      }
      default: throw std::runtime_error("bad tag " + std::to_string(tag));
    }
  }
  if (depth != 0) throw std::runtime_error("unclosed group");
  return out;
}

// Returns a value, so it cannot use ASSERT; on failure it records the fault and gives an empty
// input.
DecodedInput decode_ok(const In& in) {
  DecodeResult r = decode_input(in.b);
  if (auto* m = std::get_if<MalformedBuffer>(&r)) ADD_FAILURE() << m->detail;
  EXPECT_TRUE(std::holds_alternative<DecodedInput>(r));
  auto* d = std::get_if<DecodedInput>(&r);
  return d ? std::move(*d) : DecodedInput{};
}

struct Result {
  int32_t status;
  std::vector<uint8_t> bytes;
  std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

// Makes one call through the C interface. The output is copied into a vector before zuk_free()
// gets the buffer back with its length. The status is left to the caller, but the pointer must be
// set on success and on panic alike, as both hand out bytes.
Result call(uint32_t mode, const std::vector<uint8_t>& in) {
  uint8_t* out = nullptr;
  size_t len = 0;
  int32_t status = zuk_expand(mode, in.data(), in.size(), &out, &len);
  EXPECT_NE(out, nullptr);
  Result r{status, std::vector<uint8_t>(out, out + len)};
  zuk_free(out, len);
  return r;
}

// nested(2) is `((x))`: the groups take ids 0 to depth - 1 and `x` takes the id `depth`.
In nested(uint32_t depth) {
  In in;
  for (uint32_t i = 0; i < depth; ++i) in.group(Delimiter::Parenthesis);
  in.ident("x");
  for (uint32_t i = 0; i < depth; ++i) in.end();
  return in;
}

TEST(BridgeDecode, NumbersTreesInPreOrderWithOriginsAndSpans) {
  // foo ( 'a , [ ] ) "s"
  In in;
  in.ident("r#foo")
      .group(Delimiter::Parenthesis)
      .punct('\'', Spacing::Joint)
      .ident("a")
      .group(Delimiter::Bracket)
      .end()
      .end()
      .lit("\"s\"");
  DecodedInput d = decode_ok(in);
  EXPECT_EQ(d.trees, 6u);
  const TokenStream& s = d.stream;
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].ident()->text, "r#foo");
  const Group* g = s[1].group();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->delimiter, Delimiter::Parenthesis);
  ASSERT_EQ(g->stream.size(), 3u);
  EXPECT_EQ(g->stream[0].punct()->spacing, Spacing::Joint);
  EXPECT_EQ(g->stream[2].group()->delimiter, Delimiter::Bracket);
  EXPECT_EQ(s[2].literal()->text, "\"s\"");
  // Pre-order ids: foo 0, ( 1, ' 2, a 3, [ 4, "s" 5.
  uint32_t want[] = {0, 1, 5};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s[i].origin(), want[i]);
    EXPECT_EQ(s[i].span().handle, want[i] + 1);
  }
  EXPECT_EQ(g->stream[1].origin(), 3u);
  EXPECT_EQ(g->stream[2].span().handle, 5u);
}

TEST(BridgeDecode, EmptyBufferIsEmptyStream) {
  DecodedInput d = decode_ok(In{});
  EXPECT_TRUE(d.stream.empty());
  EXPECT_EQ(d.trees, 0u);
}

TEST(BridgeEncode, CopiesInputTreesAndWritesNewOnesWithSpans) {
  In in;
  // Ids: the literal is 0, the brace group 1 and `x` 2, so there are three trees and handle 3 is
  // the highest a span may have.
  in.lit("\"a\"").group(Delimiter::Brace).ident("x").end();
  DecodedInput d = decode_ok(in);

  TokenStream inner;
  inner.push(d.stream[1]);  // the braced group: one COPY, contents not repeated
  inner.push(make_punct('=', Spacing::Joint));
  inner.push(make_punct('>', Spacing::Alone, Span{1}));
  TokenStream out;
  out.push(make_ident("zuk"));
  out.push(make_group(Delimiter::None, std::move(inner), Span{3}));
  out.push(d.stream[0]);
  out.push(make_literal("1u64", Span{2}));
  // Tokens made without a span print as @0. The copied group brings `x` along unmentioned, and
  // `1u64` leaves as a number with its span, not as text.
  EXPECT_EQ(dump(encode_output(out, d.trees)), "zuk@0 «@3 copy1 =@0j >@1 end copy0 u64:1@2");
}

TEST(BridgeEncode, SuffixedIntegersGoOutAsValues) {
  // Only the text Literal::u32_suffixed / u64_suffixed would print becomes a
  // value record; anything else stays text, so the tokens are the same.
  const std::pair<const char*, const char*> cases[] = {
      {"0u32", "u32:0@2"},
      {"7u32", "u32:7@2"},
      {"4294967295u32", "u32:4294967295@2"},
      {"0u64", "u64:0@2"},
      {"18446744073709551615u64", "u64:18446744073709551615@2"},
      {"4294967296u32", "4294967296u32@2"},
      {"18446744073709551616u64", "18446744073709551616u64@2"},
      {"99999999999999999999u64", "99999999999999999999u64@2"},
      {"07u32", "07u32@2"},
      {"00u64", "00u64@2"},
      {"1_0u32", "1_0u32@2"},
      {"0x7u32", "0x7u32@2"},
      {"u32", "u32@2"},
      {"7u8", "7u8@2"},
      {"7i32", "7i32@2"},
      {"7u128", "7u128@2"},
      {"7", "7@2"},
      {"\"7u32\"", "\"7u32\"@2"},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    // The second argument is the number of input trees; 2 is just enough to allow Span{2}.
    EXPECT_EQ(dump(encode_output(TokenStream({make_literal(text, Span{2})}), 2)), want);
  }
}

TEST(BridgeEncode, ChangedCopyOfInputIsWrittenOut) {
  DecodedInput d = decode_ok(In{}.ident("a"));
  TokenTree t = d.stream[0];
  // With the origin still in place, the encoder would write a copy of tree 0 and the new text
  // would be lost. The span is kept, so `b` still points at the user's `a`, handle 1.
  std::get<Ident>(t).origin = kNoOrigin;  // a changed copy must drop its origin
  std::get<Ident>(t).text = "b";
  EXPECT_EQ(dump(encode_output(TokenStream({t}), d.trees)), "b@1");
}

TEST(BridgeEncode, RejectsOriginsAndSpansBeyondTheInput) {
  DecodedInput d = decode_ok(In{}.ident("a").ident("b"));
  // Two input trees have the ids 0 and 1 and the handles 1 and 2. Span{3} and origin 2 are thus
  // the first values past the end.
  EXPECT_NO_THROW(encode_output(TokenStream({make_ident("c", Span{2})}), d.trees));
  EXPECT_THROW(encode_output(TokenStream({make_ident("c", Span{3})}), d.trees), Panic);
  TokenTree t = d.stream[1];
  std::get<Ident>(t).origin = 2;
  EXPECT_THROW(encode_output(TokenStream({t}), d.trees), Panic);
}

TEST(BridgeEncode, DeepOutputNeedsNoRecursion) {
  // Deeper than any input may be, to show the writer keeps its own stack.
  TokenStream s;
  s.push(make_ident("x"));
  // Builds from the inside out: each round makes the stream so far the contents of a new group.
  // The stream is moved into the group and then replaced, so nothing is copied.
  for (int i = 0; i < 2000; ++i) {
    TokenStream outer;
    outer.push(make_group(Delimiter::Bracket, std::move(s)));
    s = std::move(outer);
  }
  std::vector<uint8_t> b = encode_output(s, 0);
  // Each group costs 7 bytes: tag, delimiter and a four-byte span to open, one END to close. The
  // identifier costs 10: tag, span, length and one character. The last 2000 bytes are the ENDs, so
  // `x` sits right before them, at size - 2001.
  ASSERT_EQ(b.size(), 2000u * 7 + 10);
  EXPECT_EQ(b[b.size() - 2001], 'x');
  EXPECT_EQ(std::count(b.end() - 2000, b.end(), kEnd), 2000);
}

struct MalformedCase {
  const char* name;
  In in;
  // Only a part of the message is matched, so most cases leave out the byte offset.
  const char* detail;  // expected substring of the error
};

TEST(BridgeDecode, RejectsMalformedBuffers) {
  // The lengths test both a text that is a little short and 0xFFFFFFFF, where an end computed in
  // 32 bits would wrap. The bytes ed a0 80 would be U+D800, a surrogate, which UTF-8 does not
  // allow. The unknown tag is at byte 6 because ident("a") fills bytes 0 to 5.
  const MalformedCase cases[] = {
      {"group without delimiter", In{}.u8(kGroup), "truncated delimiter"},
      {"bad delimiter", In{}.u8(kGroup).u8(4).u8(kEnd), "bad delimiter 4"},
      {"truncated ident length", In{}.u8(kIdent).u8(1).u8(0).u8(0), "truncated identifier"},
      {"ident longer than buffer", In{}.u8(kIdent).u32(5).bytes("abc"), "exceeds the buffer"},
      {"huge literal length", In{}.u8(kLiteral).u32(0xFFFFFFFF).bytes("1"), "exceeds the buffer"},
      {"empty ident", In{}.u8(kIdent).u32(0), "empty identifier"},
      {"empty literal", In{}.u8(kLiteral).u32(0), "empty literal"},
      {"ident not utf-8", In{}.ident("a\xff"), "not UTF-8"},
      {"literal with a surrogate", In{}.lit("\"\xed\xa0\x80\""), "not UTF-8"},
      {"truncated punct", In{}.u8(kPunct).u8('='), "truncated spacing"},
      {"bad spacing", In{}.u8(kPunct).u8('=').u8(2), "bad spacing 2"},
      {"letter as punct", In{}.u8(kPunct).u8('a').u8(1), "bad punctuation character 97"},
      {"nul as punct", In{}.u8(kPunct).u8(0).u8(1), "bad punctuation character 0"},
      {"copy in input", In{}.u8(kCopy).u32(0), "unknown record tag 5"},
      {"unknown tag", In{}.ident("a").u8(0xFF), "unknown record tag 255 at byte 6"},
      {"END at top level", In{}.ident("a").end(), "END without an open group"},
      {"one END too many", In{}.group(Delimiter::Brace).end().end(), "END without"},
      {"unclosed group", In{}.group(Delimiter::Brace).ident("a"), "unclosed group"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeResult r = decode_input(c.in.b);
    auto* m = std::get_if<MalformedBuffer>(&r);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->detail.find(c.detail), std::string::npos) << m->detail;

    // The same buffer through the C interface: the fault comes back as a panic record. rfind()
    // with position 0 tests for a prefix.
    Result x = call(ZUK_MODE_MAP, c.in.b);
    EXPECT_EQ(x.status, ZUK_PANIC);
    EXPECT_EQ(x.text().rfind("internal error: malformed token buffer: ", 0), 0u) << x.text();
  }
}

TEST(BridgeDecode, NestingLimit) {
  // kMaxNesting levels are fine.
  DecodedInput d = decode_ok(nested(kMaxNesting));
  const TokenStream* s = &d.stream;
  // Steps into the first tree of each level, which ends at the stream that holds `x`.
  for (uint32_t i = 0; i < kMaxNesting; ++i) s = &(*s)[0].group()->stream;
  EXPECT_EQ((*s)[0].ident()->text, "x");

  // One more, or far more, is an error at the first group too deep (id 256).
  for (uint32_t depth : {kMaxNesting + 1, 100000u}) {
    SCOPED_TRACE(depth);
    DecodeResult r = decode_input(nested(depth).b);
    auto* e = std::get_if<ParseError>(&r);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->messages.size(), 1u);
    EXPECT_EQ(e->messages[0].text, "delimiters nested too deeply (more than 256 levels)");
    EXPECT_EQ(e->kind, ErrorKind::NestedTooDeeply);
    // The outermost group is id 0, so the 257th is id 256 and has handle 257.
    EXPECT_EQ(e->messages[0].start, Span{kMaxNesting + 1});
  }
}

// 300 levels are past the limit of 256, so the decoder has already met the nesting error when it
// comes to the bad record. It must read on to the end of the buffer before choosing which to
// report.
TEST(BridgeDecode, MalformedBeatsTooDeep) {
  // A shim fault after the deep part is still reported as one.
  In in = nested(300);
  in.end();
  EXPECT_TRUE(std::holds_alternative<MalformedBuffer>(decode_input(in.b)));
  In late = nested(300);
  // A letter is no punctuation character, so this record is malformed in itself, with the groups
  // around it balanced.
  late.u8(kPunct).u8('x').u8(0);
  EXPECT_TRUE(std::holds_alternative<MalformedBuffer>(decode_input(late.b)));
}

TEST(BridgeDecode, TooDeepReportsTheFirstOffender) {
  // a ( x... 257 deep ) ( ... 300 deep ): the error names the first 257th group.
  In in;
  in.ident("a");
  for (uint32_t depth : {kMaxNesting + 1, 300u}) {
    In part = nested(depth);
    in.b.insert(in.b.end(), part.b.begin(), part.b.end());
  }
  DecodeResult r = decode_input(in.b);
  auto* e = std::get_if<ParseError>(&r);
  ASSERT_NE(e, nullptr);
  // `a` is id 0, so the groups start at id 1; the 257th is id 257, with handle 258.
  EXPECT_EQ(e->messages[0].start, Span{1 + kMaxNesting + 1});
}

// An error in the user's input is not a failure of the call: the status is ZUK_OK and the output
// is a compile_error at the offending group, handle 257. The derive mode gives the same, although
// this input lacks the shape its wrapper expects. None of the input is copied into the output.
TEST(BridgeExpand, TooDeepInputBecomesCompileErrorTokens) {
  for (uint32_t mode : {ZUK_MODE_MAP, ZUK_MODE_DERIVE_SET}) {
    Result r = call(mode, nested(1000).b);
    ASSERT_EQ(r.status, ZUK_OK) << r.text();
    std::string d = dump(r.bytes);
    EXPECT_NE(d.find("compile_error@257"), std::string::npos) << d;
    EXPECT_NE(d.find("\"delimiters nested too deeply (more than 256 levels)\"@"), std::string::npos)
        << d;
    EXPECT_EQ(d.find("copy"), std::string::npos) << d;
  }
}

TEST(BridgeExpand, MapHandsTheUsersTokensBack) {
  // "a" => 1: key and value come back as copies of input trees 0 and 3.
  In in;
  in.lit("\"a\"").punct('=', Spacing::Joint).punct('>').lit("1");
  Result r = call(ZUK_MODE_MAP, in.b);
  ASSERT_EQ(r.status, ZUK_OK) << r.text();
  std::string d = dump(r.bytes);
  EXPECT_EQ(d.rfind("zuk@0 :@0j :@0 Map@0 {@0 ", 0), 0u) << d;
  EXPECT_NE(d.find("copy0"), std::string::npos) << d;
  EXPECT_NE(d.find("copy3"), std::string::npos) << d;
  // Trees 1 and 2 are the `=` and `>` of the arrow, which the output has no use for. With four
  // input trees, copy1 cannot match the start of a longer number.
  EXPECT_EQ(d.find("copy1"), std::string::npos) << d;
}

TEST(BridgeExpand, EveryModeReachesItsMacro) {
  // `"a" => 1` as a body.
  In body;
  body.lit("\"a\"").punct('=', Spacing::Joint).punct('>').lit("1");
  // The derive input `a b c d { Value = (x y ('a')) }`: the body is 'a'.
  In packed;
  packed.ident("a").ident("b").ident("c").ident("d").group(Delimiter::Brace).ident("Value");
  packed.punct('=').group(Delimiter::Parenthesis).ident("x").ident("y");
  packed.group(Delimiter::Parenthesis).lit("'a'").end().end().end();
  const struct {
    uint32_t mode;
    const char* starts;
  } cases[] = {
      {ZUK_MODE_MAP, "zuk@0 :@0j :@0 Map@0 {@0 key@0"},
      {ZUK_MODE_FAST_MAP, "zuk@0 :@0j :@0 FastMap@0 {@0 seed@0"},
      {ZUK_MODE_DERIVE_SET,
       "macro_rules@0 !@0 proc_macro_call@0 {@0 (@0 end =@0j >@0 {@0 zuk@0 "
       ":@0j :@0 Set@0 "},
      {ZUK_MODE_DERIVE_FAST_SET,
       "macro_rules@0 !@0 proc_macro_call@0 {@0 (@0 end =@0j >@0 {@0 "
       "zuk@0 :@0j :@0 FastSet@0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    bool derive = c.mode == ZUK_MODE_DERIVE_SET || c.mode == ZUK_MODE_DERIVE_FAST_SET;
    Result r = call(c.mode, derive ? packed.b : body.b);
    ASSERT_EQ(r.status, ZUK_OK) << r.text();
    std::string d = dump(r.bytes);
    EXPECT_EQ(d.rfind(c.starts, 0), 0u) << d;
  }
  // A fast set body: its `()` values are the core's own tokens.
  In set;
  set.lit("'a'");
  Result r = call(ZUK_MODE_FAST_SET, set.b);
  ASSERT_EQ(r.status, ZUK_OK) << r.text();
  EXPECT_EQ(dump(r.bytes).rfind("zuk@0 :@0j :@0 FastSet@0 {@0 map@0", 0), 0u);
}

TEST(BridgeExpand, ParseErrorsPointIntoTheInput) {
  // "a" 1: the error sits at input tree 1, the literal 1 (handle 2).
  Result r = call(ZUK_MODE_MAP, In{}.lit("\"a\"").lit("1").b);
  ASSERT_EQ(r.status, ZUK_OK) << r.text();
  std::string d = dump(r.bytes);
  EXPECT_EQ(d.rfind("compile_error@2", 0), 0u) << d;
}

TEST(BridgeExpand, PanicsBecomePanicRecords) {
  // A derive input with no trees fails the wrapper's first unwrap.
  Result r = call(ZUK_MODE_DERIVE_MAP, {});
  EXPECT_EQ(r.status, ZUK_PANIC);
  EXPECT_EQ(r.text(), "called `Option::unwrap()` on a `None` value");

  Result bad_mode = call(12, {});
  EXPECT_EQ(bad_mode.status, ZUK_PANIC);
  EXPECT_EQ(bad_mode.text(), "internal error: unknown expansion mode 12");

  // Both results start out as garbage, a pointer that is not the library's and a length of 99, to
  // show that a failing call sets them too. The null input claims 3 bytes, so it is reported as
  // malformed instead of being read.
  uint8_t* out = reinterpret_cast<uint8_t*>(&r);
  size_t len = 99;
  EXPECT_EQ(zuk_expand(ZUK_MODE_MAP, nullptr, 3, &out, &len), ZUK_PANIC);
  std::string msg(reinterpret_cast<char*>(out), len);
  EXPECT_EQ(msg.rfind("internal error: malformed token buffer", 0), 0u);
  zuk_free(out, len);
  // With nowhere to put a message, the status alone must report the failure.
  EXPECT_EQ(zuk_expand(ZUK_MODE_MAP, nullptr, 0, nullptr, nullptr), ZUK_PANIC);
}

TEST(BridgeExpand, EmptyOutputIsStillAnAllocation) {
  // An empty map expands to something, but the shim must cope with len 0: the
  // pointer is never null on success.
  Result r = call(ZUK_MODE_MAP, {});
  // The pointer itself is checked inside call().
  EXPECT_EQ(r.status, ZUK_OK) << r.text();
}

// Random corruptions of valid buffers: every outcome is a status with a
// well-formed output, never a crash or an escaping exception (run under the
// sanitizers to catch the rest).
TEST(BridgeExpand, SurvivesCorruptedBuffers) {
  In base;
  base.ident("Nested")
      .punct('!', Spacing::Alone)
      .group(Delimiter::Brace)
      .lit("\"k\"")
      .punct('=', Spacing::Joint)
      .punct('>')
      .group(Delimiter::Bracket)
      .lit("1u8")
      .punct(',')
      .ident("true")
      .end()
      .punct(',')
      .lit("b'x'")
      .punct('=', Spacing::Joint)
      .punct('>')
      .lit("2")
      .end();
  // A fixed seed makes a failing round repeatable. The raw generator is used without a
  // distribution, as its sequence is the same with each standard library.
  std::mt19937 rng(12345);
  for (int iter = 0; iter < 20000; ++iter) {
    std::vector<uint8_t> b = base.b;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // `at` may be one past the last byte: an insertion then appends and a resize changes
      // nothing, while overwriting and erasing need the bounds checks below. It also keeps the
      // modulus above zero once the buffer is empty.
      size_t at = rng() % (b.size() + 1);
      switch (rng() % 4) {
        case 0:
          if (at < b.size()) b[at] = static_cast<uint8_t>(rng());
          break;
        case 1:
          if (at < b.size()) b.erase(b.begin() + static_cast<long>(at));
          break;
        // Values below 8 are inserted, the range of the delimiters, the spacings and tags such as
        // the copy's 5, so that more edits get past the first check than with random bytes.
        case 2: b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(rng() % 8)); break;
        case 3: b.resize(at); break;
      }
    }
    uint32_t mode = rng() % 4;
    Result r = call(mode, b);
    ASSERT_TRUE(r.status == ZUK_OK || r.status == ZUK_PANIC);
    // Only a successful call returns token records; a panic's bytes are message text, which dump()
    // would reject. The round number identifies the failing buffer.
    if (r.status == ZUK_OK) {
      ASSERT_NO_THROW(dump(r.bytes)) << iter;
    }
  }
}

}  // namespace
}  // namespace zuk::bridge
