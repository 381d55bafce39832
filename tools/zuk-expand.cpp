// zuk-expand: prints what zuk_map! / zuk_set! / zuk_fast_map! /
// zuk_fast_set! (or their derive wrappers) expand a body to, using the same
// core as the proc macro.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "layout.hpp"
#include "zuk/body.hpp"
#include "zuk/derive.hpp"
#include "zuk/expand.hpp"
#include "zuk/keys.hpp"
#include "zuk/lexer.hpp"
#include "zuk/literal.hpp"
#include "zuk/pretty.hpp"

namespace {

constexpr const char* kHelp = R"(usage: zuk-expand [--pretty] MODE [FILE|-]
       zuk-expand --help

Expands a macro body given as Rust source text and prints the expansion the
macro would return, as Rust source.

MODE
  map          the body of zuk_map! { ... }     e.g.  "a" => 1, "b" => 2
  set          the body of zuk_set! { ... }     e.g.  'x', 'y'
  derive-map   the item the derive wrapper of zuk_map! (or zuk_set!) receives,
  derive-set   which holds the body as the derive protocol packs it:
                 #[allow(dead_code)] enum E { V = (stringify!(BODY), 0).1 }
               prints the `macro_rules!` the wrapper defines
  fast-map, fast-set, derive-fast-map, derive-fast-set
               the same for zuk_fast_map! and zuk_fast_set!
  ordered-map, ordered-set, derive-ordered-map, derive-ordered-set
               the same for zuk_ordered_map! and zuk_ordered_set!

FILE holds UTF-8 text; "-" or no FILE reads standard input.

OPTIONS
  --pretty     lay the expansion out like formatted Rust, one table entry per
               line; only the whitespace differs from the plain form
  -h, --help   print this help and exit

OUTPUT
  The expansion goes to standard output, every byte of it (a NUL in a key
  included): tokens separated by single spaces, joint punctuation glued to
  the next token (or as --pretty lays them out), then a newline.
  Diagnostics go to standard error, one line each:
      FILE:L1.C1-L2.C2: error: MESSAGE
  from the start of the first offending character to the end of the last
  (lines from 1, columns from 1 counted in characters, the end column just
  past the last character; FILE is <stdin> for standard input). Where a
  common mistake is recognisable, indented lines follow it:
        help: WHAT TO WRITE INSTEAD
        note: WHY IT IS SO

EXIT STATUS
  0    the expansion was printed
  1    the body has errors (the macro reports these messages at these places
       as compile errors), or the source text is malformed
  2    bad usage, an unreadable FILE or unwritable output:
           zuk-expand: cannot read FILE: REASON
  3    a derive mode: the input is not what the derive wrapper receives
       (the macro would panic); reported over the whole input
  101  the macro panicked:
           FILE: panic: MESSAGE
)";

constexpr const char* kDeriveShape = "#[allow(dead_code)] enum E { V = (stringify!(BODY), 0).1 }";

// ------------------------------------------------------------------ output --

bool write_all(FILE* f, std::string_view s) {
  // The length is passed explicitly, so a NUL byte in the text is written like any other. A short
  // count means failure.
  return std::fwrite(s.data(), 1, s.size(), f) == s.size();
}

// Returns the exit status for bad usage, so that `main` can write `return usage_error(...)`.
int usage_error(const std::string& why) {
  write_all(stderr, "zuk-expand: " + why + "\n(try zuk-expand --help)\n");
  return 2;
}

// One diagnostic: `FILE:L1.C1-L2.C2: error: MESSAGE` and its indented notes.
struct Diagnostic {
  // `end` lies just past the last character, as the help text promises.
  zuk::LineCol start, end;
  std::string message;
  std::vector<std::string> notes;  // "help: ..." and "note: ..." lines
};

// The whole diagnostic, notes included, is built first and written in one call. With file `a`,
// start 1.3 and end 1.5 it begins `a:1.3-1.5: error: `.
void report(const std::string& file, const Diagnostic& d) {
  std::string line = file + ":" + std::to_string(d.start.line) + "." +
                     std::to_string(d.start.column) + "-" + std::to_string(d.end.line) + "." +
                     std::to_string(d.end.column) + ": error: " + d.message + "\n";
  for (const std::string& n : d.notes) line += "  " + n + "\n";
  write_all(stderr, line);
}

// ------------------------------------------------------------------- hints --
//
// A hint is recognised from the error's kind and the shape of the input at
// its place, never from the message text.

using zuk::Expr;
using zuk::ExprKind;
using zuk::TokenStream;
using zuk::TokenTree;

// The trees from the one spanned `start` to the one spanned `end`, in the
// stream that holds the first; empty when there is none.
TokenStream trees_between(const TokenStream& s, zuk::Span start, zuk::Span end,
                          unsigned depth = 0) {
  // Searches depth first and compares spans for equality, so the first tree in source order whose
  // span is exactly `start` wins.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].span() == start) {
      size_t last = i;
      while (last < s.size() && s[last].span() != end) ++last;
      TokenStream out;
      // `end` is sought only among the siblings of the first tree. If none of them carries it, the
      // result is that first tree alone.
      out.append(s, i, last < s.size() ? last + 1 : i + 1);
      return out;
    }
    const zuk::Group* g = s[i].group();
    // The depth bound keeps the recursion finite on deeply nested groups; anything deeper counts
    // as not found.
    if (g && depth < zuk::kMaxNesting) {
      TokenStream inner = trees_between(g->stream, start, end, depth + 1);
      if (!inner.empty()) return inner;
    }
  }
  return {};
}

// The stream and index of the tree spanned `at`, at any depth.
struct Place {
  // Null when nothing was found. Otherwise it points into the searched stream, so a `Place` must
  // not outlive that stream, and comparing the pointer tells at which level the tree lies.
  const TokenStream* stream = nullptr;
  size_t index = 0;
};
Place find_tree(const TokenStream& s, zuk::Span at, unsigned depth = 0) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i].span() == at) return Place{&s, i};
    const zuk::Group* g = s[i].group();
    if (g && depth < zuk::kMaxNesting) {
      Place p = find_tree(g->stream, at, depth + 1);
      if (p.stream) return p;
    }
  }
  return {};
}

// The integer literal of a literal expression, with its text.
struct IntLit {
  std::string text;        // as written
  std::string unsuffixed;  // the text without its suffix
  std::string suffix;
};
// Yields nothing for any expression that is not an integer literal, so callers can use the result
// as the test for one.
std::optional<IntLit> int_lit(const Expr& e) {
  if (e.kind != ExprKind::Lit) return std::nullopt;
  const zuk::Literal* lit = e.token().literal();
  if (!lit || zuk::literal_kind(lit->text) != zuk::LiteralKind::Int) return std::nullopt;
  std::optional<zuk::IntLiteral> i = zuk::int_literal(lit->text);
  if (!i) return std::nullopt;
  // The suffix is cut off by its length, then one separating underscore is dropped: `1_u8` with
  // suffix `u8` leaves `1_`, then `1`. A new suffix can then be appended directly.
  std::string unsuffixed = lit->text.substr(0, lit->text.size() - i->suffix.size());
  if (!unsuffixed.empty() && unsuffixed.back() == '_') unsuffixed.pop_back();
  return IntLit{lit->text, unsuffixed, i->suffix};
}

// `usize` and `isize` are absent on purpose: `key_hints` gives them their own advice, and no hint
// may suggest them as a suffix.
bool is_key_suffix(std::string_view s) {
  for (std::string_view k : {"i8", "i16", "i32", "i64", "i128", "u8", "u16", "u32", "u64", "u128"})
    if (s == k) return true;
  return false;
}

std::string written(const Expr& e) { return zuk::pretty(e.tokens()); }

// A key the macros cannot evaluate, by its shape.
std::vector<std::string> key_hints(const Expr& key) {
  // Attributes are peeled off first, however many there are, so that the hint is chosen by the key
  // expression beneath them.
  const Expr* e = &key;
  while (is_attributed(*e)) e = e->children[0];
  switch (e->kind) {
    case ExprKind::Lit: {
      const zuk::Literal* lit = e->token().literal();
      if (!lit) return {};
      if (zuk::literal_kind(lit->text) == zuk::LiteralKind::Float) {
        return {"help: floating-point numbers cannot be keys; use integer or string keys"};
      }
      // Literals that are neither floats nor integers end here without a hint.
      std::optional<IntLit> i = int_lit(*e);
      if (!i) return {};
      // An unsuffixed `5` gets the suggestion `5u32`; the type is only an example, since the
      // table's key type is not known here.
      if (i->suffix.empty()) {
        return {"help: write `" + i->text + "u32`, or the suffix of the table's key type",
                "note: an integer key needs its type written as a suffix"};
      }
      // The suggestion keeps the signedness and fixes the width: `7usize` becomes `7u64`, with
      // lookups cast to match.
      if (i->suffix == "usize" || i->suffix == "isize") {
        std::string fixed = i->suffix == "usize" ? "u64" : "i64";
        return {
            "help: write `" + i->unsuffixed + fixed + "` and look up with `k as " + fixed + "`",
            "note: `usize` and `isize` keys are not supported: their width depends on the target"};
      }
      return {};
    }
    case ExprKind::Paren:
      // The advice is given only if the inner expression would itself be accepted as a key.
      // Otherwise, removing the parentheses would just lead to the next error.
      if (zuk::from_expr(*e->children[0])) {
        return {"help: remove the parentheses: write `" + written(*e->children[0]) + "`"};
      }
      return {};
    case ExprKind::Ref:
      // As for parentheses, the `&` is blamed only when what follows it is a key on its own.
      if (zuk::from_expr(*e->children[0])) {
        return {"help: remove the `&`: write `" + written(*e->children[0]) + "`",
                "note: a table stores its keys by value; lookups take them by reference"};
      }
      return {};
    case ExprKind::Unary: {
      std::optional<IntLit> i = int_lit(*e->children[0]);
      // Only a minus directly before an integer literal is handled; other operators and operands
      // get no hint.
      if (e->op != '-' || !i) return {};
      if (i->suffix.empty()) {
        return {"help: write `-" + i->text + "i32`, or the suffix of the table's key type",
                "note: an integer key needs its type written as a suffix"};
      }
      // Signed suffixes are left without a hint, as the suffix is not what is wrong with them. For
      // an unsigned one the `u` is swapped for `i` at the same width, so `-5u8` gives `-5i8`.
      if (!is_key_suffix(i->suffix) || i->suffix[0] != 'u') return {};
      return {"help: only signed integers can be negated: write `-" + i->unsuffixed + "i" +
              i->suffix.substr(1) + "`"};
    }
    case ExprKind::Cast: {
      // `1 as u8`: the type is the single tree after `as`.
      std::optional<IntLit> i = int_lit(*e->children[0]);
      // Ends are exclusive token indices, so a distance of 2 means `as` plus exactly one tree. A
      // longer type, such as a path with `::`, leaves `type` null and gets no hint.
      const zuk::Ident* type =
          e->end == e->children[0]->end + 2 ? (*e->stream)[e->end - 1].ident() : nullptr;
      // The literal's own suffix is dropped in favour of the cast's type: `1 as u8` gives `1u8`.
      if (i && type && is_key_suffix(type->text)) {
        return {"help: write the literal with the type as its suffix: `" + i->unsuffixed +
                type->text + "`"};
      }
      return {};
    }
    case ExprKind::Path:
      return {"help: write the value itself",
              "note: a key must be a literal: the macro cannot read a `const`, a `static` or a "
              "variable"};
    case ExprKind::Macro:
      return {"help: write the literal the macro produces",
              "note: macros in a key are not expanded"};
    case ExprKind::Array:
      return {
          "note: an array key is a byte string: its elements must be integer literals from 0 "
          "to 255, unsuffixed or `u8`"};
    case ExprKind::Assign: return {"help: a map entry is written `KEY => VALUE`"};
    default: return {};
  }
}

bool is_fat_arrow(const TokenStream& s, size_t i) {
  // `=>` is two punctuation tokens. The `=` must be joint, which tells the arrow from an `=` and a
  // `>` written apart.
  const zuk::Punct* p = s[i].punct();
  return p && p->ch == '=' && p->spacing == zuk::Spacing::Joint && i + 1 < s.size() &&
         s[i + 1].is_punct('>');
}

// A grammar error, by the token it is reported at.
std::vector<std::string> syntax_hints(const TokenStream& body, zuk::Span at, bool set) {
  Place p = find_tree(body, at);
  // The comparison is by address: a tree inside a nested group has another stream, and a failed
  // search has a null one. Past this line the token is known to sit at the top level of the body.
  if (p.stream != &body) return {};  // not between the entries
  const TokenStream& s = *p.stream;
  const size_t i = p.index;
  if (s[i].is_punct(';')) return {"help: separate the entries with `,`"};
  if (set && is_fat_arrow(s, i)) {
    return {"help: a set body lists keys alone; for `KEY => VALUE` entries use the mode `map`"};
  }
  // What follows speaks of `=>` and values, which make no sense for a set.
  if (set) return {};
  const zuk::Punct* punct = s[i].punct();
  // A `::` must not be taken for a mistyped separator. Its first colon is joint and fails the
  // spacing test; its second is alone but has a colon before it. `punct` is read only after
  // `is_punct` has shown that it is not null.
  bool lone_colon = s[i].is_punct(':') && punct->spacing == zuk::Spacing::Alone &&
                    !(i > 0 && s[i - 1].is_punct(':'));
  bool thin_arrow = s[i].is_punct('-') && punct->spacing == zuk::Spacing::Joint &&
                    i + 1 < s.size() && s[i + 1].is_punct('>');
  if (lone_colon || thin_arrow) return {"help: write `=>` between a key and its value"};
  // A key and a `,` with no `=>` since the previous entry: set-style input.
  if (s[i].is_punct(',') && i > 0 && !s[i - 1].is_punct(',')) {
    // Walks back to the previous comma or the start of the body. In `"a", "b"` the error at the
    // comma finds no arrow before it, so the hint applies; in an entry such as `"a" => 1 2,` the
    // arrow is found and the mode is not to blame.
    size_t k = i;
    while (k > 0 && !s[k - 1].is_punct(',')) {
      if (is_fat_arrow(s, k - 1)) return {};
      --k;
    }
    return {"help: a map entry is `KEY => VALUE`; for keys alone use the mode `set`"};
  }
  return {};
}

// The byte offset of a position in `text`.
size_t offset_of(std::string_view text, zuk::LineCol at) {
  // Lines and columns count from 1, so position 1.1 is offset 0. A position beyond the text is
  // clamped to its size.
  size_t i = 0;
  for (uint32_t line = 1; line < at.line && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  // Columns count characters, not bytes. After each step the UTF-8 continuation bytes (binary
  // `10xxxxxx`) are skipped: in `éx`, column 2 is byte offset 2, because `é` takes two bytes.
  for (uint32_t column = 1; column < at.column && i < text.size(); ++column) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

// Malformed source text, by the characters it is reported over.
std::vector<std::string> lexical_hints(std::string_view text, const zuk::LexError& e) {
  size_t begin = offset_of(text, e.position), end = offset_of(text, e.end);
  // An empty range has no character to judge by, and the check also keeps the subtraction below
  // from wrapping.
  if (begin >= end || end > text.size()) return {};
  std::string_view bad = text.substr(begin, end - begin);
  // Each of these quotes is several bytes long in UTF-8, so the comparison is on a prefix of the
  // range and not on one `char`.
  for (std::string_view q : {"\u201C", "\u201D", "\u2018", "\u2019"}) {
    if (bad.substr(0, q.size()) == q) {
      return {"help: this is a typographic quote: write `\"` (or `'` around a character)"};
    }
  }
  // 'abc': more than one character between single quotes.
  if (bad.size() > 3 && bad.front() == '\'' && bad.back() == '\'' && bad[1] != '\\') {
    // The outer quotes are dropped and the rest is kept: `'abc'` becomes `"abc"`. Text that starts
    // with a backslash is excluded, as it may be a bad escape and not a string.
    return {"help: write a string in double quotes: `\"" +
            std::string(bad.substr(1, bad.size() - 2)) + "\"`"};
  }
  return {};
}

// Hints for an error in `body` (the lexed body, or the one a derive input
// holds).
std::vector<std::string> hints(const TokenStream& body, const zuk::ParseError& e, bool set) {
  if (e.messages.empty()) return {};
  // The first message alone decides the hints; `main` prints them under that message only.
  const zuk::ErrorMessage& m = e.messages[0];
  switch (e.kind) {
    case zuk::ErrorKind::UnsupportedKey: {
      // The error carries only spans, so the key's trees are collected from the body and parsed
      // again to learn the expression's shape.
      TokenStream key = trees_between(body, m.start, m.end);
      if (key.empty()) return {};
      // `key` and `arena` are declared before the parser and outlive the parsed expression. The
      // hints returned are strings of their own and do not depend on either.
      zuk::ExprArena arena;
      try {
        zuk::Parser p(key, arena);
        return key_hints(*p.parse_expr());
      } catch (const zuk::ParseFailure&) {
      } catch (const zuk::Panic&) {
        // A part of the key that overflows its type: no hint.
      }
      return {};
    }
    // A fixed hint suffices here, since the error kind alone says what is wrong.
    case zuk::ErrorKind::CfgOnKey:
      return {
          "help: to vary a table with the configuration, write one table per configuration "
          "and put the `#[cfg]` on the item that holds each"};
    case zuk::ErrorKind::Syntax: return syntax_hints(body, m.start, set);
    default: return {};
  }
}

// ------------------------------------------------------------------- input --

// The whole of `f`, or the reason it cannot be read.
std::optional<std::string> read_all(FILE* f, std::string& text) {
  char buf[1 << 16];
  // `fread` returns 0 both at the end of the file and on an error, so the loop stops for either
  // and `ferror` tells them apart afterwards. Bytes read before an error stay in `text`.
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // `errno` may still be 0 after a failed read; `EIO` then stands in, so the reason never reads as
  // success.
  if (std::ferror(f)) return std::string(std::strerror(errno ? errno : EIO));
  return std::nullopt;
}

struct Options {
  bool pretty = false;
  std::string mode;
  // `-` means standard input, whether by default or given explicitly.
  std::string path = "-";
};

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Acts as soon as it is met, so a missing or unknown mode does not matter, but an unknown
    // option earlier on the line is reported first.
    if (a == "--help" || a == "-h") {
      write_all(stdout, kHelp);
      return 0;
    }
    if (a == "--pretty") {
      opt.pretty = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option '" + a + "'");
    } else {
      // A lone `-` lands here as well, since the option test above asks for more than one
      // character.
      positional.push_back(a);
    }
  }
  if (positional.empty() || positional.size() > 2) {
    return usage_error("expected a mode and at most one file");
  }
  opt.mode = positional[0];
  // [derive-][fast-|ordered-]map|set
  std::string_view kind = opt.mode;
  // Prefixes are stripped from left to right, so their order is fixed: `derive-fast-map` becomes
  // `fast-map` and then `map`. `fast-derive-map` would leave `derive-map` and be refused below.
  const bool derive = kind.starts_with("derive-");
  if (derive) kind.remove_prefix(7);
  const zuk::Family family = kind.starts_with("fast-")      ? zuk::Family::Fast
                             : kind.starts_with("ordered-") ? zuk::Family::Ordered
                                                            : zuk::Family::SipHash;
  if (family == zuk::Family::Fast) kind.remove_prefix(5);
  if (family == zuk::Family::Ordered) kind.remove_prefix(8);
  if (kind != "map" && kind != "set") {
    return usage_error("unknown mode '" + opt.mode + "'");
  }
  if (positional.size() == 2) opt.path = positional[1];
  const bool set = kind == "set";
  // The family prefix is kept as text, so that a hint can name the matching plain mode.
  const char* fast = family == zuk::Family::Fast      ? "fast-"
                     : family == zuk::Family::Ordered ? "ordered-"
                                                      : "";
  const std::string label = opt.path == "-" ? "<stdin>" : opt.path;

  std::string text;
  if (opt.path == "-") {
    if (auto why = read_all(stdin, text)) {
      write_all(stderr, "zuk-expand: cannot read standard input: " + *why + "\n");
      return 2;
    }
  } else {
    // Binary mode keeps the bytes as they are on platforms that would otherwise translate line
    // ends.
    FILE* f = std::fopen(opt.path.c_str(), "rb");
    std::optional<std::string> why;
    if (!f) {
      why = std::strerror(errno);
    } else {
      // The reason is already captured as a string, so `fclose` cannot disturb it by changing
      // `errno`.
      why = read_all(f, text);
      std::fclose(f);
    }
    if (why) {
      write_all(stderr, "zuk-expand: cannot read " + opt.path + ": " + *why + "\n");
      return 2;
    }
  }

  std::variant<zuk::Lexed, zuk::LexError> lexed = zuk::lex(text);
  if (auto* e = std::get_if<zuk::LexError>(&lexed)) {
    report(label, Diagnostic{e->position, e->end, e->message, lexical_hints(text, *e)});
    return 1;
  }
  // `source` and `map` refer into `lexed`, which therefore has to stay alive and unchanged for the
  // rest of `main`.
  const zuk::Lexed& source = std::get<zuk::Lexed>(lexed);
  const zuk::SourceMap& map = source.map;
  // Reports one diagnostic over the whole input and returns exit status 3, for faults that belong
  // to no single token.
  auto whole_input = [&](std::string message, std::vector<std::string> notes) {
    zuk::Span all = zuk::Span::call_site();
    report(label, Diagnostic{map.start(all), map.end(all), std::move(message), std::move(notes)});
    return 3;
  };
  // The wrapper's own panics mean the input is not a derive input at all.
  auto not_derive_input = [&](const zuk::Panic& p, std::string why) {
    std::vector<std::string> notes{"note: the derive wrapper panics on it: " + p.message};
    // Tries the input as an ordinary body of the same family. If that expands, the user most
    // likely picked the derive mode by mistake: for `derive-fast-set` the hint names `fast-set`. A
    // panic in this trial is swallowed, as the wrapper's own panic is the one to report.
    try {
      bool plain =
          std::holds_alternative<TokenStream>(zuk::try_expand_table(source.stream, family, set));
      if (plain)
        notes.push_back(std::string("help: this is a plain body: use the mode `") + fast +
                        (set ? "set" : "map") + "`");
    } catch (const zuk::Panic&) {
    }
    return whole_input("not a derive input: " + why, std::move(notes));
  };

  try {
    // Declared outside the `if` because `input` refers to its body and the generated name is
    // formed from it later.
    zuk::DeriveInput unpacked;
    if (derive) {
      try {
        // This inner `try` separates a malformed derive input, status 3, from a panic during
        // expansion, which reaches the outer handler and gives 101.
        unpacked = zuk::unpack_derive(source.stream);
      } catch (const zuk::Panic& p) {
        return not_derive_input(p, std::string("expected `") + kDeriveShape + "`");
      }
    }
    const TokenStream& input = derive ? unpacked.body : source.stream;
    // Errors in the body come back as a value and are looked at only after the name has been
    // formed. A bad variant name therefore wins over errors in the body and gives status 3, not 1.
    std::variant<TokenStream, zuk::ParseError> result = zuk::try_expand_table(input, family, set);
    // As in the macro, the generated name is formed after the expansion.
    std::string name;
    if (derive) {
      try {
        name = zuk::generated_name(unpacked);
      } catch (const zuk::Panic& p) {
        return not_derive_input(p,
                                "a variant name that begins with `Nested` must go on with a "
                                "decimal number");
      }
    }
    if (auto* e = std::get_if<zuk::ParseError>(&result)) {
      std::vector<std::string> notes = hints(input, *e, set);
      for (const zuk::ErrorMessage& m : e->messages) {
        report(label, Diagnostic{map.start(m.start), map.end(m.end), m.text, notes});
        // The hints were derived from the first message, so later messages are printed without
        // them.
        notes.clear();
      }
      return 1;
    }
    TokenStream out = std::move(std::get<TokenStream>(result));
    // In a derive mode the expansion is not printed bare but wrapped in the `macro_rules!` that
    // the derive defines.
    if (derive) out = zuk::macro_rules(name, std::move(out));
    std::string printed = (opt.pretty ? zuk::laid_out(out) : out.to_string()) + "\n";
    // Output may sit in the stdio buffer after a successful `fwrite`. Flushing here brings a full
    // disk or closed pipe to light while the exit status can still report it.
    if (!write_all(stdout, printed) || std::fflush(stdout) != 0) {
      write_all(stderr, std::string("zuk-expand: cannot write the output: ") +
                            std::strerror(errno ? errno : EIO) + "\n");
      return 2;
    }
    return 0;
  } catch (const zuk::Panic& p) {
    // Reached by panics of the expansion itself; those that mean a wrong derive input were turned
    // into status 3 above.
    write_all(stderr, label + ": panic: " + p.message + "\n");
    return 101;
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported in the same form and with the same status as a panic.
    write_all(stderr, label + ": panic: out of memory\n");
    return 101;
  }
}
