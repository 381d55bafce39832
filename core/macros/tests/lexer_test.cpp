/*
 * Checks zuk's lexer by rendering what it returns as short strings and comparing them with tables
 * of expected text. A source string goes through lex, which gives either a Lexed, holding a token
 * stream and its source map, or a LexError; tokens() flattens both into one string, so success and
 * failure are compared the same way. Span checks turn handles back into lines and columns through
 * the map that came with the same stream. Error checks compare the message and both ends of the
 * range. The last tests probe the limits on raw string hashes and nesting, then cut a fixture at
 * each byte.
 */
#include "zuk/lexer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "zuk/literal.hpp"

namespace zuk {
namespace {

// One token per word: I:ident, L:literal, P:c (P:cj when Joint), groups in
// their own delimiters.
void dump(const TokenStream& s, std::string& out) {
  for (const TokenTree& t : s) {
    // The whole recursion appends to one string, so the first token of a group sees the bracket
    // just written and gets no space: `f(a)` gives `I:f (I:a)`. `<` is left out of the test
    // because `P:<` also ends that way and the next token needs its space.
    if (!out.empty() && out.back() != '(' && out.back() != '[' && out.back() != '{') out += ' ';
    if (const Group* g = t.group()) {
      // Indexed by the numeric value of the group's delimiter, so the order here (parenthesis,
      // brace, bracket, then the fourth kind) must match the enum's order.
      static constexpr const char* open[] = {"(", "{", "[", "<"};
      static constexpr const char* close[] = {")", "}", "]", ">"};
      out += open[static_cast<int>(g->delimiter)];
      // Recursion is bounded for lexed input, since lex refuses groups nested deeper than
      // kMaxNesting.
      dump(g->stream, out);
      out += close[static_cast<int>(g->delimiter)];
    } else if (const Ident* i = t.ident()) {
      out += "I:" + i->text;
    } else if (const Punct* p = t.punct()) {
      out += "P:";
      out += p->ch;
      if (p->spacing == Spacing::Joint) out += 'j';
    } else {
      // The last branch dereferences literal() unchecked: a tree that is no group, identifier or
      // punct must be a literal. The text includes its quotes, prefix and suffix.
      out += "L:" + t.literal()->text;
    }
  }
}

// A failure becomes `error: MESSAGE at LINE:COLUMN`, with the start of the offending range only.
// Tests that care about the end go through where() instead.
std::string tokens(std::string_view text) {
  auto r = lex(text);
  if (auto* e = std::get_if<LexError>(&r)) {
    return "error: " + e->message + " at " + std::to_string(e->position.line) + ":" +
           std::to_string(e->position.column);
  }
  std::string out;
  dump(std::get<Lexed>(r).stream, out);
  return out;
}

// Renders a half-open range: the end is the position just past the last character, so a two-letter
// word at the start of the text is `1:1-1:3`. The span is only a handle and must be read with the
// map from its own lex call.
std::string at(const SourceMap& map, Span s) {
  LineCol a = map.start(s), b = map.end(s);
  return std::to_string(a.line) + ":" + std::to_string(a.column) + "-" + std::to_string(b.line) +
         ":" + std::to_string(b.column);
}

// Gives the same format as at(), but needs no map: a failed lex yields no Lexed, so the error
// carries its lines and columns already resolved.
std::string where(const LexError& e) {
  return std::to_string(e.position.line) + ":" + std::to_string(e.position.column) + "-" +
         std::to_string(e.end.line) + ":" + std::to_string(e.end.column);
}

struct Case {
  std::string_view text;
  std::string_view want;
};

TEST(Lex, Tokens) {
  // A dot belongs to a number unless a range, field or method could follow: `1.` keeps it, while
  // `1..2` and `1.foo()` split it off. Earlier tokens play no part, so `x.0.1` yields the single
  // literal `0.1`. In the byte-order mark rows the C++ literal is broken before `a` because a hex
  // escape would otherwise swallow that letter as another digit. The mark still takes up a column,
  // which puts the character after `a` at 1:3.
  const Case cases[] = {
      // identifiers
      {"a _ _x true false", "I:a I:_ I:_x I:true I:false"},
      {"r#fn r#true r#x1", "I:r#fn I:r#true I:r#x1"},
      {"é привет 日本語 a\u0301", "I:é I:привет I:日本語 I:a\u0301"},
      {"rb br bx cr c", "I:rb I:br I:bx I:cr I:c"},
      // lifetimes: the quote is Joint, a punct before it is Alone
      {"'a 'static '_ 'r#fn", "P:'j I:a P:'j I:static P:'j I:_ P:'j I:r#fn"},
      {"&'a T", "P:& P:'j I:a I:T"},
      {"'é", "P:'j I:é"},
      // punctuation runs
      {"a => 1", "I:a P:=j P:> L:1"},
      {"a::b", "I:a P::j P:: I:b"},
      {"x+=-1", "I:x P:+j P:=j P:- L:1"},
      {"..= ... ..", "P:.j P:.j P:= P:.j P:.j P:. P:.j P:."},
      {"<<= >>= != && || -> <- ~ @ $ ? ; ^ % |",
       "P:<j P:<j P:= P:>j P:>j P:= P:!j P:= P:&j P:& P:|j P:| P:-j P:> P:<j P:- P:~ P:@ P:$ "
       "P:? P:; P:^ P:% P:|"},
      {"#[x] #![y]", "P:# [I:x] P:#j P:! [I:y]"},
      {"a/ /b a//c\n+/**/+ -/*x*/", "I:a P:/ P:/ I:b I:a P:+ P:+ P:-"},
      {"+'a' -\"s\" *1", "P:+ L:'a' P:- L:\"s\" P:* L:1"},
      // delimiters
      {"f(a, [b], {c}) ()", "I:f (I:a P:, [I:b] P:, {I:c}) ()"},
      // strings of every form, kept as written
      {R"("a\n\"" r"x" r##"a"#b"## r#"q"#)", R"(L:"a\n\"" L:r"x" L:r##"a"#b"## L:r#"q"#)"},
      {R"(b"x\xff" br"y" br#"z"# c"z" cr"w" cr##"v"##)",
       R"(L:b"x\xff" L:br"y" L:br#"z"# L:c"z" L:cr"w" L:cr##"v"##)"},
      {R"('c' b'x' '\'' '"' '\u{1F600}' 'é' b'\xff' '/')",
       R"(L:'c' L:b'x' L:'\'' L:'"' L:'\u{1F600}' L:'é' L:b'\xff' L:'/')"},
      {"r###\"a\"##b\"###", "L:r###\"a\"##b\"###"},
      {"r#\"a\"## x", "L:r#\"a\"# P:# I:x"},  // extra closing hashes are tokens of their own
      {"\"multi\nline\"", "L:\"multi\nline\""},
      {"\"a\"x 'b'y b\"c\"_z", "L:\"a\"x L:'b'y L:b\"c\"_z"},  // suffixes stay on the token
      // numbers
      {"0 1 007 1_000u16 0x1f 0xffu8 0xFF_i32 0o77 0b1010_u8 1usize 1foo",
       "L:0 L:1 L:007 L:1_000u16 L:0x1f L:0xffu8 L:0xFF_i32 L:0o77 L:0b1010_u8 L:1usize L:1foo"},
      {"1.0 1e5 1E-5 1.5e+3f64 2.5f32 1f64 1_e5 0e0 1.5_f32",
       "L:1.0 L:1e5 L:1E-5 L:1.5e+3f64 L:2.5f32 L:1f64 L:1_e5 L:0e0 L:1.5_f32"},
      {"1.", "L:1."},
      {"(1.)", "(L:1.)"},
      {"1..2", "L:1 P:.j P:. L:2"},
      {"1..=2", "L:1 P:.j P:.j P:= L:2"},
      {"1.foo()", "L:1 P:. I:foo ()"},
      {"1.e5 1._x", "L:1 P:. I:e5 L:1 P:. I:_x"},
      {"1.0.1", "L:1.0 P:. L:1"},
      {"x.0.1", "I:x P:. L:0.1"},  // the compiler's tokens too
      {"x.0 .1", "I:x P:. L:0 P:. L:1"},
      // comments
      {"a /* x /* y */ z */ b // c\nd", "I:a I:b I:d"},
      {"/**/ /***/ /*** x */ ////x\na", "I:a"},
      {"/*/ */ a", "I:a"},
      {"a//", "I:a"},
      // whitespace the compiler skips, and a leading byte-order mark
      {"\xEF\xBB\xBF"
       "a\u00A0",
       "error: unknown start of token: \\u{a0} at 1:3"},
      {"\xEF\xBB\xBF"
       "a\u200E\u2028\u0085\v\f\r\tb",
       "I:a I:b"},
      // CRLF line ends read as LF, also inside literals
      {"\"a\r\nb\" r\"c\r\nd\"", "L:\"a\nb\" L:r\"c\nd\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tokens(c.text), c.want) << "input: " << c.text;
  }
}

// A doc comment turns into the tokens of an attribute: `#` and a bracket group holding `doc`, `=`
// and a string, with an extra `!` for the inner forms. Only the comment markers and the line end
// are removed, so `/// hi` keeps its leading space. The `#` before `!` is Alone here, whereas a
// written `#![y]` makes it Joint.
TEST(Lex, DocComments) {
  const Case cases[] = {
      {"/// hi\nfn", R"(P:# [I:doc P:= L:" hi"] I:fn)"},
      {"//!inner", R"(P:# P:! [I:doc P:= L:"inner"])"},
      {"/** a */ /*! b */", R"(P:# [I:doc P:= L:" a "] P:# P:! [I:doc P:= L:" b "])"},
      {"/** a /* b */ c */", R"(P:# [I:doc P:= L:" a /* b */ c "])"},
      {"///\n", R"(P:# [I:doc P:= L:""])"},
      {"/// x\r\ny", R"(P:# [I:doc P:= L:" x"] I:y)"},
      {"+/// x\n", R"(P:+ P:# [I:doc P:= L:" x"])"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.want) << "input: " << c.text;

  // The string decodes back to the comment text, whatever it holds.
  const std::string_view texts[] = {" say \"hi\" \\ \\n\t\x01 é ", " ", "a\nb"};
  for (std::string_view text : texts) {
    std::string src = "/**" + std::string(text) + "*/";
    auto r = lex(src);
    ASSERT_TRUE(std::holds_alternative<Lexed>(r)) << src;
    const Lexed& l = std::get<Lexed>(r);
    // The two tokens are `#` and the bracket group. The size checks are assertions because the
    // lines below index into the streams.
    ASSERT_EQ(l.stream.size(), 2u);
    const Group* g = l.stream[1].group();
    ASSERT_TRUE(g && g->stream.size() == 3u);
    const Literal* lit = g->stream[2].literal();
    ASSERT_TRUE(lit);
    EXPECT_EQ(literal_kind(lit->text), LiteralKind::Str);
    // Decoding the literal, not comparing its spelling, leaves the lexer free to choose how it
    // escapes quotes, backslashes and control characters.
    EXPECT_EQ(string_value(lit->text), std::string(text)) << lit->text;
    // Every token of the attribute spans the whole comment.
    for (Span s : {l.stream[0].span(), g->span, g->stream[0].span(), g->stream[2].span()}) {
      EXPECT_EQ(l.map.source(s), src);
    }
  }
}

TEST(Lex, Spans) {
  auto r = lex("ab (x\n  é,\"s\"  [\n]) 'lt\n/// d\n");
  ASSERT_TRUE(std::holds_alternative<Lexed>(r));
  const Lexed& l = std::get<Lexed>(r);
  const TokenStream& s = l.stream;
  // The six are `ab`, the parenthesised group, the lifetime's quote, `lt`, and the `#` and bracket
  // group made from the doc comment.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(at(l.map, s[0].span()), "1:1-1:3");
  EXPECT_EQ(at(l.map, s[1].span()), "1:4-3:3");  // the group, open to close
  const TokenStream& in = s[1].group()->stream;
  // Inside the parentheses: `x`, `é`, the comma, the string and the bracket group, which spans a
  // line break.
  ASSERT_EQ(in.size(), 5u);
  EXPECT_EQ(at(l.map, in[0].span()), "1:5-1:6");
  EXPECT_EQ(at(l.map, in[1].span()), "2:3-2:4");  // é: columns count characters
  EXPECT_EQ(at(l.map, in[2].span()), "2:4-2:5");
  EXPECT_EQ(at(l.map, in[3].span()), "2:5-2:8");
  EXPECT_EQ(at(l.map, in[4].span()), "2:10-3:2");
  EXPECT_EQ(at(l.map, s[2].span()), "3:4-3:5");  // the quote of 'lt
  EXPECT_EQ(at(l.map, s[3].span()), "3:5-3:7");
  EXPECT_EQ(l.map.source(s[3].span()), "lt");
  // The `#` has no character of its own in the source. It takes the range of the whole `/// d`,
  // five characters without the newline.
  EXPECT_EQ(at(l.map, s[4].span()), "4:1-4:6");
  // The `é` earlier on this line is one column but two bytes, so this fails if columns are
  // mistaken for byte offsets when the text is sliced.
  EXPECT_EQ(l.map.source(in[3].span()), "\"s\"");
  // Handle 0, and any unknown handle, is the whole text.
  EXPECT_EQ(l.map.source(Span::call_site()), l.map.text());
  EXPECT_EQ(l.map.source(Span{999999}), l.map.text());
  // An offset beyond the text is clamped to its end. The parentheses around LineCol keep the macro
  // from splitting the braces at the comma.
  EXPECT_EQ(l.map.position(100000), (LineCol{5, 1}));
}

// One rejected input with its exact message and range. A view made from a plain literal stops at
// the first NUL, so the row with a NUL inside passes its length of 3 explicitly.
struct ErrorCase {
  std::string_view text;
  std::string_view message;
  const char* at;  // "L:C-L:C", the end just past the offending text
};

// Only the first fault in a text is reported, so `r#crate r#self` names `crate`. With several
// groups left open, the innermost one is named: `(a [b]` followed by `{` on the next line blames
// the brace.
TEST(Lex, Errors) {
  const ErrorCase cases[] = {
      // unterminated forms, from their start to where the search for the end
      // gave up
      {"a \"abc", "unterminated double quote string", "1:3-1:7"},
      {"\"a\\\"", "unterminated double quote string", "1:1-1:5"},
      {"b\"abc", "unterminated double quote byte string", "1:1-1:6"},
      {"c\"abc", "unterminated C string", "1:1-1:6"},
      {"x r#\"abc\"", "unterminated raw string", "1:3-1:10"},
      {"br##\"abc\"#", "unterminated raw string", "1:1-1:11"},
      {"r#", "unterminated raw string", "1:1-1:3"},
      {"'", "unterminated character literal", "1:1-1:2"},
      {"' a", "unterminated character literal", "1:1-1:4"},
      {"'\\'", "unterminated character literal", "1:1-1:4"},
      {"'\\n", "unterminated character literal", "1:1-1:4"},
      {"'a/'", "unterminated character literal", "1:4-1:5"},
      {"b'a", "unterminated byte constant", "1:1-1:4"},
      {"x\n  /* a /* b */", "unterminated block comment", "2:3-2:15"},
      {"/** a", "unterminated block doc-comment", "1:1-1:6"},
      // delimiters
      {"(]", "mismatched closing delimiter: `]`", "1:2-1:3"},
      {"{ ( } )", "mismatched closing delimiter: `}`", "1:5-1:6"},
      {"a)", "unexpected closing delimiter: `)`", "1:2-1:3"},
      {"(a [b]\n {", "unclosed delimiter `{`", "2:2-2:3"},
      // characters that start no token
      {"a \\ b", "unknown start of token: \\", "1:3-1:4"},
      {"`", "unknown start of token: `", "1:1-1:2"},
      {"é €", "unknown start of token: \\u{20ac}", "1:3-1:4"},
      {"\u0301", "unknown start of token: \\u{301}", "1:1-1:2"},
      {std::string_view("a\0b", 3), "unknown start of token: \\u{0}", "1:2-1:3"},
      {"ab\xff", "source text is not valid UTF-8", "1:3-1:4"},
      {"\xc3", "source text is not valid UTF-8", "1:1-1:2"},
      // identifiers, lifetimes, prefixes
      {"r#_", "`_` cannot be a raw identifier", "1:1-1:4"},
      {"r#crate r#self", "`crate` cannot be a raw identifier", "1:1-1:8"},
      {"'r#Self", "`Self` cannot be a raw lifetime", "1:1-1:8"},
      {"'1a", "lifetimes cannot start with a number", "1:1-1:4"},
      {"foo\"bar\"", "prefix `foo` is unknown", "1:1-1:4"},
      {"x f'a'", "prefix `f` is unknown", "1:3-1:4"},
      {"b'a' z#x", "prefix `z` is unknown", "1:6-1:7"},
      // raw string delimiters
      {"r##x\"\"##", "found invalid character; only `#` is allowed in raw string delimitation: x",
       "1:4-1:5"},
      // numbers
      {"0x", "no valid digits found for number", "1:1-1:3"},
      {"0b_u8", "no valid digits found for number", "1:1-1:6"},
      {"1e", "expected at least one digit in exponent", "1:1-1:3"},
      {"1.5e+f32", "expected at least one digit in exponent", "1:1-1:9"},
      {"0b102", "invalid digit for a base 2 literal", "1:5-1:6"},
      {"0o78", "invalid digit for a base 8 literal", "1:4-1:5"},
      {"0x1.5", "hexadecimal float literal is not supported", "1:1-1:6"},
      {"0b1e3", "binary float literal is not supported", "1:1-1:6"},
      // literal contents: the whole literal, or the character or escape at
      // the fault
      {"'ab'", "character literal may only contain one codepoint", "1:1-1:5"},
      {"''", "empty character literal", "1:1-1:3"},
      {"b''", "empty byte literal", "1:1-1:4"},
      {"b'ab'", "byte literal may only contain one byte", "1:1-1:6"},
      {"'\n'", "character constant must be escaped: `\\n`", "1:2-2:1"},
      {"'\t'", "character constant must be escaped: `\\t`", "1:2-1:3"},
      {"'''", "character constant must be escaped: `\\'`", "1:2-1:3"},
      {"\"a\\q\"", "unknown character escape: `q`", "1:3-1:5"},
      {"\"é\\é\"", "unknown character escape: `é`", "1:3-1:5"},
      {"'\\ '", "unknown character escape: ` `", "1:2-1:4"},
      {"\"\\x\"", "numeric character escape is too short", "1:2-1:4"},
      {"\"\\x4g\"", "invalid character in numeric character escape: `g`", "1:2-1:4"},
      {"\"\\x80\"", "out of range hex escape", "1:2-1:4"},
      {"'\\xff'", "out of range hex escape", "1:2-1:4"},
      {"\"\\u00e9\"", "incorrect unicode escape sequence", "1:2-1:4"},
      {"\"\\u{\"", "unterminated unicode escape", "1:2-1:4"},
      {"\"\\u{_1}\"", "invalid start of unicode escape: `_`", "1:2-1:4"},
      {"\"\\u{}\"", "empty unicode escape", "1:2-1:4"},
      {"\"\\u{12x}\"", "invalid character in unicode escape: `x`", "1:2-1:4"},
      {"\"\\u{1234567}\"", "overlong unicode escape", "1:2-1:4"},
      {"\"\\u{110000}\"", "invalid unicode character escape", "1:2-1:4"},
      {"\"\\u{D800}\"", "invalid unicode character escape", "1:2-1:4"},
      {"b\"\\u{41}\"", "unicode escape in byte string", "1:3-1:5"},
      {"b'\\u{41}'", "unicode escape in byte", "1:3-1:5"},
      {"b\"é\"", "non-ASCII character in byte string literal", "1:3-1:4"},
      {"b'é'", "non-ASCII character in byte literal", "1:3-1:4"},
      {"br\"é\"", "non-ASCII character in raw byte string literal", "1:4-1:5"},
      {"c\"a\\0\"", "null characters in C string literals are not supported", "1:4-1:6"},
      {"c\"\\x00\"", "null characters in C string literals are not supported", "1:3-1:5"},
      {"c\"\\u{0}\"", "null characters in C string literals are not supported", "1:3-1:5"},
      {"\"a\rb\"", "bare CR not allowed in string, use `\\r` instead", "1:3-1:4"},
      {"x\n r\"a\rb\"", "bare CR not allowed in raw string", "2:5-2:6"},
      {"\"a\r\n\rb\"", "bare CR not allowed in string, use `\\r` instead", "2:1-2:2"},
      {"/// a\rb", "bare CR not allowed in doc-comment", "1:6-1:7"},
      {"/** a\rb */", "bare CR not allowed in block doc-comment", "1:6-1:7"},
  };
  for (const ErrorCase& c : cases) {
    auto r = lex(c.text);
    const LexError* e = std::get_if<LexError>(&r);
    // Must be an assertion, because the lines below dereference the pointer. An input that lexes
    // without error therefore ends the test at that row.
    ASSERT_NE(e, nullptr) << "input: " << c.text;
    EXPECT_EQ(e->message, c.message) << "input: " << c.text;
    EXPECT_EQ(where(*e), c.at) << "input: " << c.text;
    EXPECT_EQ(e->kind, ErrorKind::Lexical);
  }
}

// 255 hashes on each side are accepted and the token keeps its full text. With 256 the message
// gives the number found, and the position is the start of the literal, not the first surplus
// hash.
TEST(Lex, RawStringHashLimit) {
  std::string ok = "r" + std::string(255, '#') + "\"x\"" + std::string(255, '#');
  EXPECT_EQ(tokens(ok), "L:" + ok);
  std::string over = "r" + std::string(256, '#') + "\"x\"" + std::string(256, '#');
  EXPECT_EQ(tokens(over),
            "error: too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, "
            "but found 256 at 1:1");
}

// Wraps inner in depth pairs of parentheses: `nested(2, "x")` gives `((x))`.
std::string nested(size_t depth, std::string_view inner = "") {
  return std::string(depth, '(') + std::string(inner) + std::string(depth, ')');
}

// The expected texts tie kMaxNesting to 256: the first opener over the limit is character 257 of a
// single line, hence the position 1:257.
TEST(Lex, NestingLimit) {
  // Three characters are enough to tell success from failure, as a failed lex would begin with
  // `err`.
  EXPECT_EQ(tokens(nested(kMaxNesting)).substr(0, 3), "(((");
  const std::string message = "delimiters nested too deeply (more than 256 levels)";
  EXPECT_EQ(tokens(nested(kMaxNesting + 1)), "error: " + message + " at 1:257");
  // A doc comment is a bracket group, one level deeper than where it stands.
  EXPECT_EQ(tokens(nested(kMaxNesting - 1, "/// x\n")).substr(0, 3), "(((");
  // All 256 levels are used by the parentheses, so the bracket group of the doc comment would be
  // level 257. It is reported where the comment starts, again column 257.
  EXPECT_EQ(tokens(nested(kMaxNesting, "/// x\n")), "error: " + message + " at 1:257");
  // Far deeper input returns the same error promptly, with no recursion.
  EXPECT_EQ(tokens(std::string(100000, '(')), "error: " + message + " at 1:257");
  // Balanced input gets the same answer: the depth is judged at the opener, whether or not a
  // closer follows.
  EXPECT_EQ(tokens(std::string(100000, '[') + std::string(100000, ']')),
            "error: " + message + " at 1:257");
}

// Every prefix of a text full of tricky forms lexes to tokens or an error,
// never past the end of the text (run under the sanitizers).
TEST(Lex, EveryTruncationIsHandled) {
  // ZUK_FIXTURES has to be a string literal macro set by the build, as it is joined to the file
  // name at compile time. Binary mode hands over the bytes as stored, line ends included.
  std::ifstream f(ZUK_FIXTURES "/lex_mixed.rs", std::ios::binary);
  ASSERT_TRUE(f) << "missing fixture";
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string text = ss.str();
  // Also proves that the complete fixture lexes, since an error string would start with `error:`.
  // The fixture must keep `use` as its first token.
  ASSERT_EQ(tokens(text).substr(0, 6), "I:use ");
  // Runs from the empty text to one byte short of the whole, which the line above has covered.
  for (size_t n = 0; n < text.size(); ++n) {
    // Cuts fall on bytes, not characters, so a prefix may end inside a multi-byte character and be
    // refused as invalid UTF-8. Both outcomes are accepted; an error only has to carry a message.
    auto r = lex(std::string_view(text).substr(0, n));
    if (auto* e = std::get_if<LexError>(&r)) {
      EXPECT_FALSE(e->message.empty());
    }
  }
}

}  // namespace
}  // namespace zuk
