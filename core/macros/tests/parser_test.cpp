/*
 * Checks that Parser reads single Rust expressions with the right extent, tree shape, errors and
 * depth limit. Text goes through lex_ok into a token stream, Parser builds nodes in an ExprArena,
 * and the nodes refer back to that stream by token index, so stream and arena must both outlive
 * any use of a node. The table tests go through parse_one, which flattens the tree, the leftover
 * tokens and the first error message into strings. Other tests drive the parser by hand, calling
 * parse_expr, expect_fat_arrow and expect_comma in the order the entries are written. Streams with
 * None-delimited groups are assembled token by token, because source text has no way to write such
 * a group.
 */
#include "zuk/parser.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace zuk {
namespace {

using test_support::lex_ok;

std::string kind_name(ExprKind k) {
  // The enumerator's value is the index, so this list must keep the order of ExprKind. A kind
  // inserted in the middle without its name here shifts the names after it, and one added at the
  // end reads past the array.
  static constexpr const char* names[] = {
      "Array",    "Group",      "Lit",    "Unary", "Paren",    "Tuple",  "Repeat",  "Path",
      "Call",     "MethodCall", "Field",  "Index", "Try",      "Await",  "Binary",  "Assign",
      "AssignOp", "Cast",       "Range",  "Ref",   "Block",    "Unsafe", "Async",   "Const",
      "TryBlock", "If",         "Let",    "Match", "Loop",     "While",  "ForLoop", "Closure",
      "Struct",   "Macro",      "Return", "Break", "Continue", "Yield",  "Become",  "Underscore"};
  return names[static_cast<int>(k)];
}

// Joins the tokens from begin up to but not including end with no space between them, so `.`, `.`,
// `c` gives `..c`. That is why the expected leftovers in the tables below are written without
// spaces. An empty range gives an empty string.
std::string text_of(const TokenStream& s, uint32_t begin, uint32_t end) {
  std::string out;
  for (uint32_t i = begin; i < end; ++i) out += s[i].to_string();
  return out;
}

// Operators as `(op lhs rhs)`, other nodes with children as `(Kind ...)`,
// leaves as their tokens.
std::string sexpr(const Expr* e) {
  switch (e->kind) {
    case ExprKind::Binary:
    case ExprKind::Assign:
    case ExprKind::AssignOp: {
      // The operator is not taken from the node but read back from the gap between the operands.
      // In `a <<= b` the left side ends at token 1 and the right side begins at token 4, so tokens
      // 1 to 3 give `<<=`. This needs both operands to be indexed in the same stream as e.
      const Expr* l = e->children[0];
      const Expr* r = e->children[1];
      return "(" + text_of(*e->stream, l->end, r->begin) + " " + sexpr(l) + " " + sexpr(r) + ")";
    }
    case ExprKind::Unary: return std::string("(") + e->op + " " + sexpr(e->children[0]) + ")";
    default: break;
  }
  // A node without child expressions is printed as its tokens, whatever its kind. This is why an
  // empty array shows as `[]` and a block as its whole text, `{ 1 }`.
  if (e->children.empty()) return e->tokens().to_string();
  std::string out = "(" + kind_name(e->kind);
  // Only child expressions appear. Field names, cast types and patterns are not children, so `x as
  // u8` prints as `(Cast x)`, and a wrong type or pattern would not show in the tree.
  for (const Expr* c : e->children) out += " " + sexpr(c);
  return out + ")";
}

// After a failure tree, printed and rest stay empty; after a success error stays empty. Since kind
// starts as Syntax and is set only on failure, it means something only when error is not empty.
struct Outcome {
  std::string tree;     // sexpr of the first expression
  std::string printed;  // its tokens printed back
  std::string rest;     // what followed it, as text
  std::string error;    // "message @ L:C-L:C"
  ErrorKind kind = ErrorKind::Syntax;
};

// Parses one expression from `text` and reports what was left after it.
Outcome parse_one(std::string_view text) {
  // The stream and arena are locals that die on return, so everything the caller needs is copied
  // into strings before that. No node pointer may be put into Outcome.
  Lexed l = lex_ok(text);
  ExprArena arena;
  Parser p(l.stream, arena);
  Outcome out;
  try {
    const Expr* e = p.parse_expr();
    out.tree = sexpr(e);
    out.printed = e->tokens().to_string();
    // The node must point at the very stream given to the parser, not at a copy, since e->end is
    // used on l.stream just below.
    EXPECT_EQ(e->stream, &l.stream);
    // Tokens after the expression are no error for parse_expr. For `a, b` the tree is `a` and the
    // rest is `,b`, and the caller decides whether that is right.
    out.rest = text_of(l.stream, e->end, static_cast<uint32_t>(l.stream.size()));
  } catch (const ParseFailure& f) {
    const ErrorMessage& m = f.error.messages.at(0);
    out.error = m.text + " @ " + test_support::where(l.map, m.start, m.end);
    out.kind = f.error.kind;
  }
  return out;
}

// An empty result says only that one expression could be read. It does not say that the whole text
// was used up; tests that care about that compare rest as well.
std::string error_of(std::string_view text) { return parse_one(text).error; }

// ---- (a) corpus of real-world values ----

std::vector<std::string> corpus() {
  std::ifstream in(std::string(ZUK_FIXTURES) + "/values.txt");
  // A file that cannot be opened is recorded as a failure here, but the function goes on and
  // returns an empty list.
  EXPECT_TRUE(in.good());
  std::vector<std::string> values;
  for (std::string line; std::getline(in, line);) {
    // Blank lines and lines whose first visible character is `#` are skipped. A value that starts
    // with an attribute such as `#[cfg(x)]` would therefore be taken for a comment and not tested.
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    values.push_back(line);
  }
  return values;
}

// Each value is lexed twice: alone, to learn how many tokens it has, and between a key and a
// second entry. The parser must stop exactly at the comma, although the value may hold commas of
// its own inside brackets.
TEST(ParserCorpus, EveryValueEndsBeforeTheTopLevelComma) {
  std::vector<std::string> values = corpus();
  // Without a lower bound, an empty or cut-off list would let the loop pass without testing much.
  EXPECT_GE(values.size(), 40u);
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    Lexed alone = lex_ok(value);
    Lexed body = lex_ok("0u8 => " + value + ", 1u8 => 0");
    ExprArena arena;
    Parser p(body.stream, arena);
    try {
      const Expr* key = p.parse_expr();
      EXPECT_EQ(key->kind, ExprKind::Lit);
      p.expect_fat_arrow();
      const Expr* v = p.parse_expr();
      // `0u8`, `=` and `>` are tokens 0, 1 and 2, because the arrow is two punctuation tokens. The
      // value thus begins at 3 and must end at 3 plus its own token count.
      EXPECT_EQ(v->begin, 3u);
      EXPECT_EQ(v->end, 3 + alone.stream.size());
      EXPECT_EQ(v->tokens().to_string(), alone.stream.to_string());
      p.expect_comma();
      EXPECT_EQ(p.parse_expr()->tokens().to_string(), "1u8");
      p.expect_fat_arrow();
      EXPECT_EQ(p.parse_expr()->tokens().to_string(), "0");
      EXPECT_TRUE(p.at_end());
      EXPECT_FALSE(p.first_unread());
    } catch (const ParseFailure& f) {
      ADD_FAILURE() << f.error.messages.at(0).text << " @ "
                    << test_support::where(body.map, f.error.messages[0].start,
                                           f.error.messages[0].end);
    }
  }
}

TEST(ParserCorpus, SpansOfNodesAreTheUsersTokens) {
  // The sign is a token of its own, so `-1i8` is two tokens and the literal's text is `1i8`. The
  // node's first and last spans are those of the two tokens.
  Lexed l = lex_ok("-1i8");
  ExprArena arena;
  Parser p(l.stream, arena);
  const Expr* e = p.parse_expr();
  // ASSERT rather than EXPECT, because the lines below reach into the node's child and would not
  // make sense for another kind.
  ASSERT_EQ(e->kind, ExprKind::Unary);
  EXPECT_EQ(e->op, '-');
  EXPECT_EQ(e->first_span(), l.stream[0].span());
  EXPECT_EQ(e->last_span(), l.stream[1].span());
  const Expr* lit = e->children.at(0);
  ASSERT_EQ(lit->kind, ExprKind::Lit);
  EXPECT_EQ(lit->token().literal()->text, "1i8");
  EXPECT_EQ(lit->token().span(), l.stream[1].span());
}

// Key forms the classifier inspects: kinds and children.
TEST(ParserCorpus, KeyShapes) {
  struct Case {
    std::string_view text, tree;
  };
  // An attribute in front of an expression gives a Paren node even though no parentheses were
  // written. A trailing comma alone turns `(1u8)` from Paren into Tuple. The Repeat node has two
  // children, the element and the length.
  static constexpr Case cases[] = {
      {"[1, 2u8, 0x3]", "(Array 1 2u8 0x3)"},
      {"[]", "[]"},
      {"[0; 4]", "(Repeat 0 4)"},
      {"true", "true"},
      {"b\"ab\"", "b\"ab\""},
      {"- -5i8", "(- (- 5i8))"},
      {"!true", "(! true)"},
      {"*p", "(* p)"},
      {"(1u8)", "(Paren 1u8)"},
      {"(1u8,)", "(Tuple 1u8)"},
      {"#[cfg(x)] 1u8", "(Paren 1u8)"},
      {"r#true", "r#true"},
  };
  for (const Case& c : cases) {
    Outcome o = parse_one(c.text);
    EXPECT_EQ(o.tree, c.tree) << c.text << " " << o.error;
    // Printing the node must give back the whole text, so its range has to include the outer
    // brackets, the trailing comma and a leading attribute, none of which the tree shows.
    EXPECT_EQ(o.printed, lex_ok(c.text).stream.to_string()) << c.text;
  }
  // Both are leaves and print as their own text, so the table above cannot tell their kinds apart.
  // `true` is a literal, while the raw identifier is a path.
  Lexed l = lex_ok("true r#true");
  ExprArena arena;
  Parser p(l.stream, arena);
  EXPECT_EQ(p.parse_expr()->kind, ExprKind::Lit);
  EXPECT_EQ(p.parse_expr()->kind, ExprKind::Path);
}

// ---- (b) errors ----

TEST(ParserErrors, MessagesAndSpans) {
  struct Case {
    std::string_view text, error;
  };
  // Positions are line and column from 1, with the end column excluded. An error at a token covers
  // that token: for an operator only its first character, so the second `==` in `a == b == c`
  // gives 1:8-1:9, and for a bracketed group the whole group. When the input or the inside of a
  // group runs out, the span is the entire input, as in `(1 +)` with 1:1-1:6. An empty expected
  // text means that the parse must succeed.
  static constexpr Case cases[] = {
      {"", "unexpected end of input, expected expression @ 1:1-1:1"},
      {"1 +", "unexpected end of input, expected expression @ 1:1-1:4"},
      {",", "expected expression @ 1:1-1:2"},
      {"=> 1", "expected expression @ 1:1-1:2"},
      {"(1 +)", "unexpected end of input, expected expression @ 1:1-1:6"},
      {"f(a,\n  b c)", "expected `,` @ 2:5-2:6"},
      {"(a b)", "expected `,` @ 1:4-1:5"},
      {"[a b]", "expected `,` @ 1:4-1:5"},
      {"[a; 3 4]", "expected `]` @ 1:7-1:8"},
      {"x[1 2]", "expected `]` @ 1:5-1:6"},
      {"{ a b }", "expected `;` or `}` @ 1:5-1:6"},
      {"{ let x = 1 }", "unexpected end of input, expected `;` @ 1:1-1:14"},
      {"S { a: 1 b: 2 }", "expected `,` @ 1:10-1:11"},
      {"S { ..a, }", "expected `}` after the base struct @ 1:8-1:9"},
      {"a == b == c", "comparison operators cannot be chained @ 1:8-1:9"},
      {"a < b > c", "comparison operators cannot be chained @ 1:7-1:8"},
      {"x.",
       "unexpected end of input, expected field name, method or tuple index after `.` @ 1:1-1:3"},
      {"x.(1)", "expected field name, method or tuple index after `.` @ 1:3-1:6"},
      {"a.b::<u8>", "unexpected end of input, expected `(` @ 1:1-1:10"},
      {"a..=", "inclusive range with no end @ 1:2-1:3"},
      {"..=", "inclusive range with no end @ 1:1-1:2"},
      {"let x = 1", "expected expression, found `let` statement @ 1:1-1:4"},
      {"(if let x = y {})", ""},
      {"(let x = y)", "expected expression, found `let` statement @ 1:2-1:5"},
      {"if x { 1 } else 2", "expected `{` @ 1:17-1:18"},
      {"if x", "unexpected end of input, expected `{` @ 1:1-1:5"},
      {"match x { 1 => 2 3 => 4 }", "expected `,` or `}` after match arm @ 1:18-1:19"},
      {"match x { => 1 }", "expected pattern @ 1:11-1:12"},
      {"match x { _ => m! {} Some(x) => 1 }", "expected `,` or `}` after match arm @ 1:22-1:26"},
      {"match x { 1 2 }", "expected `=>` @ 1:13-1:14"},
      {"for x 0..3 {}", "expected `in` @ 1:7-1:8"},
      {"a as usize < b",
       "`<` is interpreted as a start of generic arguments for `usize`, not a comparison @ "
       "1:12-1:13"},
      {"a as usize << b",
       "`<` is interpreted as a start of generic arguments for `usize`, not a shift @ 1:12-1:13"},
      {"x as", "unexpected end of input, expected type @ 1:1-1:5"},
      {"x as 5", "expected type @ 1:6-1:7"},
      {"x as *u8", "expected `const` or `mut` @ 1:7-1:9"},
      {"|x| -> u8 x", "expected `{` @ 1:11-1:12"},
      {"|x x", "expected `,` or `|` @ 1:4-1:5"},
      {"'a: x", "expected `loop`, `while`, `for` or block after label @ 1:5-1:6"},
      {"unsafe 1", "expected `{` @ 1:8-1:9"},
      {"static 1", "expected closure @ 1:8-1:9"},
      {"#[a]", "unexpected end of input, expected expression @ 1:1-1:5"},
      {"# a", "expected `[` @ 1:3-1:4"},
      {"{ #[a] }", "expected statement after outer attribute @ 1:1-1:9"},
      {"{ fn f() }", "unexpected end of input, expected item body @ 1:1-1:11"},
      {"{ let (a b) = 1; }", "expected `,` @ 1:10-1:11"},
      {"Vec::<u8 u16>::new()", "expected `,` or `>` @ 1:10-1:13"},
      {"a::", "unexpected end of input, expected identifier @ 1:1-1:4"},
      {"<T as Tr>", "unexpected end of input, expected `::` @ 1:1-1:10"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(ParserErrors, PunctuationOfTheEntryGrammar) {
  struct Case {
    std::string_view text;
    bool comma;  // else `=>`
    std::string_view error;
  };
  // When the input ends before the arrow, the message is the same as for a wrong token, without
  // the "unexpected end of input" that the expression errors carry; only the span, here the whole
  // input, differs.
  static constexpr Case cases[] = {
      {"1u8 10", false, "expected `=>` @ 1:5-1:7"},
      {"1u8", false, "expected `=>` @ 1:1-1:4"},  // the call site
      {"1u8 ; 2", false, "expected `=>` @ 1:5-1:6"},
      {"1u8 2u8", true, "expected `,` @ 1:5-1:8"},
      {"1u8 ; 2", true, "expected `,` @ 1:5-1:6"},
  };
  for (const Case& c : cases) {
    Lexed l = lex_ok(c.text);
    ExprArena arena;
    Parser p(l.stream, arena);
    // The key has to be read first, since the expect calls look at the token that follows it.
    p.parse_expr();
    try {
      c.comma ? p.expect_comma() : p.expect_fat_arrow();
      // Reached only when the call returned instead of throwing, which would mean that it accepted
      // the wrong token.
      ADD_FAILURE() << c.text << ": no error";
    } catch (const ParseFailure& f) {
      const ErrorMessage& m = f.error.messages.at(0);
      EXPECT_EQ(m.text + " @ " + test_support::where(l.map, m.start, m.end), c.error) << c.text;
    }
  }
  // Two commas: the second is where an expression was needed.
  Lexed l = lex_ok("1u8 => 10,,");
  ExprArena arena;
  Parser p(l.stream, arena);
  p.parse_expr();
  p.expect_fat_arrow();
  p.parse_expr();
  // This takes the comma in column 10, so the next parse_expr starts at the one in column 11,
  // which is the span expected below.
  p.expect_comma();
  try {
    p.parse_expr();
    ADD_FAILURE();
  } catch (const ParseFailure& f) {
    EXPECT_EQ(f.error.messages.at(0).text, "expected expression");
    EXPECT_EQ(test_support::where(l.map, f.error.messages[0].start, f.error.messages[0].end),
              "1:11-1:12");
  }
}

TEST(ParserErrors, InvalidButHarmlessInputDoesNotCrash) {
  // Not valid Rust; parsing either succeeds or fails with a message.
  for (std::string_view text :
       {"x as impl Fn()", "x as dyn Tr + Send", "x as _", "a...b", "a->b", "&raw x", "<<>>::a",
        "|| -> {}", "{ } else", "a as u8 as", "S { 0 }", "x.await.await?"}) {
    // parse_one catches ParseFailure alone, so another exception type would escape and fail the
    // test. It also walks the finished tree through sexpr when the parse succeeds.
    Outcome o = parse_one(text);
    EXPECT_TRUE(o.error.empty() || o.error.find(" @ ") != std::string::npos) << text;
  }
}

// ---- None-delimited groups ----

TEST(ParserInvisibleGroups, InnerExpressionAndLeftovers) {
  Lexed inner = lex_ok("1u8 2");
  // The result is one group token at index 0 that holds `1u8` and `2`; the comma pushed next is
  // token 1.
  TokenStream s = test_support::invisible(std::move(inner.stream));
  s.push(make_punct(',', Spacing::Alone));
  ExprArena arena;
  Parser p(s, arena);
  const Expr* e = p.parse_expr();
  ASSERT_EQ(e->kind, ExprKind::Group);
  EXPECT_EQ(e->begin, 0u);
  // In the outer stream the group counts as one token however much it holds, so the node covers 0
  // to 1.
  EXPECT_EQ(e->end, 1u);
  ASSERT_EQ(e->children.size(), 1u);
  EXPECT_EQ(e->children[0]->kind, ExprKind::Lit);
  // The child's indices count inside the group's own stream. Using them on s would pick the wrong
  // tokens.
  EXPECT_EQ(e->children[0]->stream, &s[0].group()->stream);
  ASSERT_TRUE(p.first_unread());
  // The `2` left over in the group does not make parse_expr throw. The parser goes on after the
  // group and keeps the span of the first such token in first_unread, so a caller has to ask for
  // it.
  EXPECT_EQ(*p.first_unread(), s[0].group()->stream[1].span());
  // The leftover does not block the outer stream: the comma after the group is still the next
  // token.
  p.expect_comma();
  EXPECT_TRUE(p.at_end());
}

TEST(ParserInvisibleGroups, EndOfInputLooksThroughThem) {
  Lexed l = lex_ok("x y");
  TokenStream s;
  s.push(l.stream[0]);
  // An empty None-delimited group holds nothing to parse, so the parser must report the end of
  // input although a token is still there.
  s.push(make_group(Delimiter::None, TokenStream{}));
  {
    ExprArena arena;
    Parser p(s, arena);
    const Expr* e = p.parse_expr();
    EXPECT_EQ(e->end, 1u);  // the empty group is not part of it
    EXPECT_TRUE(p.at_end());
    EXPECT_FALSE(p.first_remaining());
  }
  // [x, None[None[], y]]: the first remaining token is y, inside.
  TokenStream nested;
  nested.push(make_group(Delimiter::None, TokenStream{}));
  nested.push(l.stream[1]);
  // The empty group pushed earlier is still in s, so the second parser sees x, an empty group, and
  // then this one. To reach y it has to skip an empty group at both levels.
  s.push(make_group(Delimiter::None, std::move(nested)));
  ExprArena arena;
  Parser p(s, arena);
  p.parse_expr();
  EXPECT_FALSE(p.at_end());
  ASSERT_TRUE(p.first_remaining());
  EXPECT_EQ(*p.first_remaining(), l.stream[1].span());
  // y remains to be read, but no expression was taken out of its group, so it is not a leftover in
  // the sense of first_unread.
  EXPECT_FALSE(p.first_unread());
}

TEST(ParserInvisibleGroups, GroupsAsOperandsTypesAndPatterns) {
  // -$e, $e + 1, x as $t, match v { $p => 1 }, $path { a: 1 }
  auto group_of = [](std::string_view text) {
    return make_group(Delimiter::None, lex_ok(text).stream);
  };
  // A braced group is a single token of the stream, so the indices are: 0 `-`, 1 `+`, 2 `1`, 3
  // `x`, 4 `as`, 5 `match`, 6 `v`, 7 the arm braces and 8 the field braces. Changing this text
  // shifts the indices used in the blocks below.
  Lexed l = lex_ok("- + 1 x as match v { => 1 } { a : 1 }");
  const TokenStream& t = l.stream;
  {
    TokenStream s;
    s.push(t[0]);
    s.push(group_of("1i8"));
    ExprArena arena;
    Parser p(s, arena);
    EXPECT_EQ(sexpr(p.parse_expr()), "(- (Group 1i8))");
  }
  {
    TokenStream s;
    s.push(group_of("a * b"));
    s.push(t[1]);
    s.push(t[2]);
    ExprArena arena;
    Parser p(s, arena);
    EXPECT_EQ(sexpr(p.parse_expr()), "(+ (Group (* a b)) 1)");
  }
  {
    TokenStream s;
    s.push(t[3]);
    s.push(t[4]);
    s.push(group_of("Vec<u8>"));
    ExprArena arena;
    Parser p(s, arena);
    EXPECT_EQ(p.parse_expr()->kind, ExprKind::Cast);
    EXPECT_TRUE(p.at_end());
  }
  {
    TokenStream arms;
    arms.push(group_of("Some(_) | None"));
    // Group 7 holds `=`, `>` and `1`. Put after the pattern group, they make one complete match
    // arm.
    for (size_t i = 0; i < 3; ++i) arms.push(t[7].group()->stream[i]);
    TokenStream s;
    s.push(t[5]);
    s.push(t[6]);
    s.push(make_group(Delimiter::Brace, std::move(arms)));
    ExprArena arena;
    Parser p(s, arena);
    EXPECT_EQ(p.parse_expr()->kind, ExprKind::Match);
    EXPECT_TRUE(p.at_end());
  }
  {
    TokenStream s;
    s.push(group_of("a::B"));
    s.push(t[8]);
    ExprArena arena;
    Parser p(s, arena);
    const Expr* e = p.parse_expr();
    EXPECT_EQ(e->kind, ExprKind::Struct);
    // The path group and the braces together are two tokens. An end of 1 would mean that the path
    // was read alone and the braces left behind.
    EXPECT_EQ(e->end, 2u);
  }
}

// ---- (c) precedence and associativity ----

TEST(ParserPrecedence, TreesFollowRust) {
  struct Case {
    std::string_view text, tree, rest;
  };
  // Some rows turn on how the text is lexed: `0.1` is one float literal, so `x.0.1` gives a single
  // Field node, while `x.0 .1` gives two. Others turn on where an operand may be absent: `return
  // <= x` compares a bare `return` with x. Ranges do not chain, so `a..b..c` stops after b and
  // leaves `..c`.
  static constexpr Case cases[] = {
      {"a + b * c", "(+ a (* b c))", ""},
      {"a * b + c", "(+ (* a b) c)", ""},
      {"a - b - c", "(- (- a b) c)", ""},
      {"a = b = c", "(= a (= b c))", ""},
      {"a += b -= c", "(+= a (-= b c))", ""},
      {"a <<= b >>= c", "(<<= a (>>= b c))", ""},
      {"*a = b || c", "(= (* a) (|| b c))", ""},
      {"-x.y", "(- (Field x))", ""},
      {"-x.f()?", "(- (Try (MethodCall x)))", ""},
      {"!a.b[0]", "(! (Index (Field a) 0))", ""},
      {"x as u8 + 1", "(+ (Cast x) 1)", ""},
      {"-x as u8", "(Cast (- x))", ""},
      {"x as u8 as u32 * 2", "(* (Cast (Cast x)) 2)", ""},
      {"x as Vec<u8> > y", "(> (Cast x) y)", ""},
      {"x as u8 <= y", "(<= (Cast x) y)", ""},
      {"1 + 2 << 3 & 4 ^ 5 | 6", "(| (^ (& (<< (+ 1 2) 3) 4) 5) 6)", ""},
      {"a | b ^ c & d", "(| a (^ b (& c d)))", ""},
      {"a && b || c && d", "(|| (&& a b) (&& c d))", ""},
      {"a == b && c < d", "(&& (== a b) (< c d))", ""},
      {"a & &b", "(& a (Ref b))", ""},
      {"a && b", "(&& a b)", ""},
      {"a & & b", "(& a (Ref b))", ""},
      {"&&x", "(Ref (Ref x))", ""},
      {"&mut *x", "(Ref (* x))", ""},
      {"a - -b", "(- a (- b))", ""},
      {"a..b + c", "(Range a (+ b c))", ""},
      {"a || b..c || d", "(Range (|| a b) (|| c d))", ""},
      {"a..b..c", "(Range a b)", "..c"},
      {"..b == c", "(Range (== b c))", ""},
      {"..=b", "(Range b)", ""},
      {"&..a + b", "(Ref (Range (+ a b)))", ""},
      {"-..a == b", "(- (Range (== a b)))", ""},
      {"x = a..", "(= x (Range a))", ""},
      {"a..b = c", "(Range a b)", "=c"},
      {"f()?.await", "(Await (Try (Call f)))", ""},
      {"x.0.1", "(Field x)", ""},
      {"x.0 .1", "(Field (Field x))", ""},
      {"|x| x + 1", "(Closure (+ x 1))", ""},
      {"a + |x| x * 2", "(+ a (Closure (* x 2)))", ""},
      {"return a + b", "(Return (+ a b))", ""},
      {"break 'a a..b", "(Break (Range a b))", ""},
      {"if let Some(x) = a && b {}", "(If (&& (Let a) b) {})", ""},
      {"if let A | B = a == b || c {}", "(If (|| (Let (== a b)) c) {})", ""},
      {"match x {} - 1", "(- (Match x) 1)", ""},
      {"{ 1 } + 2", "(+ { 1 } 2)", ""},
      {"S { a: 1 }.a", "(Field (Struct 1))", ""},
      {"a < b", "(< a b)", ""},
      {"f::<u8>(1) < g", "(< (Call f ::< u8 > 1) g)", ""},
      {"a => b", "a", "=>b"},
      {"a, b", "a", ",b"},
      {"a: b", "a", ":b"},
      {"1..", "(Range 1)", ""},
      {"for <T as Tr>::C in x {}", "(ForLoop x {})", ""},
      {"return <= x", "(<= return x)", ""},
      {"break -= 1", "(-= break 1)", ""},
      {"if let Some(x) = return { 1 } { 2 }", "(If (Let (Return { 1 })) { 2 })", ""},
      {"while break S {} {}", "(While (Break S {}) {})", ""},
      {"1.. => 2", "(Range 1)", "=>2"},
  };
  for (const Case& c : cases) {
    Outcome o = parse_one(c.text);
    EXPECT_EQ(o.tree, c.tree) << c.text << " " << o.error;
    EXPECT_EQ(o.rest, c.rest) << c.text;
  }
}

// Where struct literals stop being allowed, and where statements end.
TEST(ParserPrecedence, ConditionsAndStatementPosition) {
  struct Case {
    std::string_view text, tree;
  };
  // In a condition `S {}` is not a struct literal, so the braces become the body; parentheses
  // allow the literal again. A match arm whose body is a block ends at its brace, so `- 1` after
  // it starts the next pattern, while after `m! {}` it continues the expression. An `else if`
  // chain is one flat If node with conditions and blocks in turn.
  static constexpr Case cases[] = {
      {"if x == S {}", "(If (== x S) {})"},
      {"if x == (S {}) {}", "(If (== x (Paren S {})) {})"},
      {"while a.b {}", "(While (Field a) {})"},
      {"for x in v {}", "(ForLoop v {})"},
      {"for i in 0.. {}", "(ForLoop (Range 0) {})"},
      {"match s { _ => 1 }", "(Match s 1)"},
      {"match s { _ => {} _ => 2, }", "(Match s {} 2)"},
      {"match s { _ => {} - 1 => 2 }", "(Match s {} 2)"},
      {"match s { _ => m! {} - 1, _ => if a {} else {} }", "(Match s (- m ! {} 1) (If a {} {}))"},
      {"if a {} else if b {} else {}", "(If a {} b {} {})"},
      {"'a: while let Some(x) = it.next() { break 'a; }",
       "(While (Let (MethodCall it)) { break 'a ; })"},
  };
  for (const Case& c : cases) {
    Outcome o = parse_one(c.text);
    EXPECT_EQ(o.tree, c.tree) << c.text << " " << o.error;
    EXPECT_EQ(o.rest, "") << c.text;
  }
  // Statement rules inside blocks: these are all valid and end at `}`.
  for (std::string_view text : {
           "{ if a {} else {} (b) }",
           "{ match x {} let y = 1; y }",
           "{ loop {} [1] }",
           "{ unsafe {} -1 }",
           "{ m! {} *p = 1; m!(); n![] }",
           "{ {} &x }",
           "{ x.f() ; ; ; }",
           "{ let _: fn() -> u8 = || 1; }",
           "{ static S: u8 = 1; const fn f() {} pub(crate) unsafe extern \"C\" fn g() {} }",
           "{ extern crate a; extern \"C\" { fn h(); } struct T(u8); enum E { A { x: u8 } } union "
           "U { a: u8 } }",
           "{ trait A = B; impl<const N: usize> X<{ N }> for Y {} type Z = [u8; { 1 }]; }",
           "{ let Foo { a, ref mut b, c: (d, ..), .. } = f; let [x, rest @ ..] = s; }",
           "{ let (a, b): (u8, &'static str) = (1, \"\"); let &[.., last] = &v[..] else { panic!() "
           "}; }",
           "{ m! {} - 1 }",
           "{ m! {}.f() }",
           "{ let ..=false = b; }",
       }) {
    // A block prints as its plain tokens, so its tree would say nothing about the statements. The
    // checks are therefore that it parses and that the closing brace ends it.
    Outcome o = parse_one(text);
    EXPECT_EQ(o.error, "") << text;
    EXPECT_EQ(o.rest, "") << text;
  }
}

TEST(ParserPrecedence, TypesPatternsAndGenerics) {
  // Each parses to one expression with nothing left over.
  for (std::string_view text : {
           "x as Vec<Vec<u8>>",
           "x as [u8; 4]",
           "x as (u8, u8)",
           "x as &'a mut dyn for<'b> Fn(&'b u8) -> u8",
           "x as unsafe extern \"C\" fn(a: u8, ...) -> !",
           "x as <T as Tr<u8>>::A",
           "x as Box<dyn Tr + Send + 'static>",
           "x as *mut *const ()",
           "x as m!(u8)",
           "f::<Vec<u8>, { N + 1 }, -1, 'a, Item = u8>()",
           "f::<dyn Iterator<Item = Vec<u8>>>()",
           "f::<impl Fn(u8) -> Vec<u8>>()",
           "f::<fn(u8)>()",
           "<<A as B>::C as D>::E::f()",
           "|x: Vec<u8>| x",
           "|x: Vec<Vec<u8>>| x",
           "|_: u8, (a, b): (u8, u8), S { f, .. }: S| f",
           "match v { 0..=9 | 10.. => 1, -5..-1 => 2, ..=-6 => 3, 'a'..='z' => 4, _ => 5 }",
           "match v { [a, .., b] | [a @ b @ ..] => 1, &(ref x, mut y) => 2, box z => 3 }",
           "match v { <T>::C => 1, ::a::B { x: 1, .. } => 2, m!() => 3, S(a, b,) => 4, const { 1 } "
           "=> 5 }",
           "match v { x if let Some(y) = x => y, }",
           "async move |x: u8| -> u8 { x }",
       }) {
    Outcome o = parse_one(text);
    EXPECT_EQ(o.error, "") << text;
    EXPECT_EQ(o.rest, "") << text;
  }
  // Generic lists close with the first `>` of `>>`, `>=`, `>>=`.
  EXPECT_EQ(parse_one("{ let x: Vec<Vec<u8>>= y; }").error, "");
  EXPECT_EQ(parse_one("{ let x: Vec<u8>= y; }").error, "");
  // The first `>` closes the list and the remaining `>=` is the comparison.
  EXPECT_EQ(parse_one("x as Vec<u8>>= y").tree, "(>= (Cast x) y)");
  // Here two `>` close the two lists, and what is left is the arrow, which must stay in the stream
  // for the caller.
  EXPECT_EQ(parse_one("x as Vec<Vec<u8>>=> y").rest, "=>y");
}

// ---- (d) depth and long chains ----

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Compared as a whole with the parser's message, so the wording and the limit in it must change
// together with the parser.
const std::string kTooDeep = "expression nested too deeply (more than 256 levels)";

std::string message_of(std::string_view text) {
  std::string e = error_of(text);
  // With no error, find returns npos and substr gives the empty string back, so a text that parses
  // never equals kTooDeep.
  return e.substr(0, e.find(" @ "));
}

TEST(ParserDepth, LimitIsExact) {
  EXPECT_EQ(error_of(repeat("-", 256) + "x"), "");
  // After 257 prefix operators the operand is at level 257, one past the limit. That operand is
  // the 258th token, which explains column 258 in the position check below.
  EXPECT_EQ(message_of(repeat("-", 257) + "x"), kTooDeep);
  EXPECT_EQ(error_of(repeat("(", 256) + "x" + repeat(")", 256)), "");
  EXPECT_EQ(error_of(repeat("[", 256) + repeat("]", 256)), "");
  // The error stands at the token that went one level too deep.
  EXPECT_EQ(error_of(repeat("!", 300) + "x"), kTooDeep + " @ 1:258-1:259");
  // Its kind tells it apart, also where other errors are reworded (after `as`).
  EXPECT_EQ(parse_one(repeat("-", 257) + "x").kind, ErrorKind::NestedTooDeeply);
  // The nesting here is in a type, so types have to count against the same limit as expressions.
  EXPECT_EQ(parse_one("x as " + repeat("Vec<", 300) + "u8").kind, ErrorKind::NestedTooDeeply);
  EXPECT_EQ(parse_one("x as Vec<u8 y").kind, ErrorKind::Syntax);
}

TEST(ParserDepth, ChainsFailCleanly) {
  const size_t n = 100000;
  // Each text repeats a different construct that nests: prefix operators, closures, jumps,
  // right-associative assignment, ranges, types, patterns and qualified paths. A recursive route
  // that did not count its levels would go 100,000 calls deep and could exhaust the stack instead
  // of giving a message.
  for (const std::string& text : {
           repeat("- ", n) + "x",
           repeat("!", n) + "x",
           repeat("&&", n) + "x",
           repeat("&mut ", n) + "x",
           repeat("|| ", n) + "x",
           repeat("move || ", n) + "x",
           repeat("return ", n) + "x",
           repeat("break ", n),
           repeat("a = ", n) + "a",
           repeat(".. ", n),
           "x as " + repeat("&", n) + "u8",
           "x as " + repeat("Vec<", n) + "u8",
           "f::<" + repeat("Vec<", n) + "u8",
           "|" + repeat("&", n) + "x| x",
           "match x { " + repeat("&", n) + "_ => 1 }",
           repeat("<", n),
           "x as " + repeat("fn() -> ", n) + "u8",
       }) {
    // Only the first 20 characters are shown on failure, since the texts run to hundreds of
    // thousands.
    EXPECT_EQ(message_of(text), kTooDeep) << text.substr(0, 20);
  }
}

// Flat chains are loops, not recursion: 100,000 links parse to the end.
TEST(ParserDepth, LongFlatChainsParse) {
  const size_t n = 100000;
  struct Case {
    std::string text;
    ExprKind kind;
  };
  // Rows with n / 2 add two operators per repeat, so they also reach 100,000. The comparisons are
  // separated by `&&` because they cannot follow each other directly.
  std::vector<Case> cases = {
      {"a" + repeat(" + a", n - 1), ExprKind::Binary},
      {"a" + repeat(" * a - a", n / 2), ExprKind::Binary},
      {"a" + repeat(" == a && a", n / 2), ExprKind::Binary},
      {"x" + repeat(".f()", n), ExprKind::MethodCall},
      {"x" + repeat("?", n), ExprKind::Try},
      {"x" + repeat("[0]", n), ExprKind::Index},
      {"x" + repeat(" as u8", n), ExprKind::Cast},
      {"if a {}" + repeat(" else if a {}", n), ExprKind::If},
      {"{" + repeat(" a;", n) + " }", ExprKind::Block},
      {"[" + repeat("1, ", n) + "]", ExprKind::Array},
      {"match x {" + repeat(" _ => {}", n) + " }", ExprKind::Match},
      {"a::b" + repeat("::c", n), ExprKind::Path},
  };
  for (const Case& c : cases) {
    // This does not go through parse_one, because sexpr calls itself for each child and a
    // left-nested chain would take it 100,000 calls deep.
    Lexed l = lex_ok(c.text + ", z");
    ExprArena arena;
    Parser p(l.stream, arena);
    try {
      const Expr* e = p.parse_expr();
      EXPECT_EQ(e->kind, c.kind) << c.text.substr(0, 20);
      // The added `, z` is two tokens, so the expression must end exactly two before the end of
      // the stream.
      EXPECT_EQ(e->end + 2, l.stream.size()) << c.text.substr(0, 20);
    } catch (const ParseFailure& f) {
      ADD_FAILURE() << c.text.substr(0, 20) << ": " << f.error.messages.at(0).text;
    }
  }
}

}  // namespace
}  // namespace zuk
