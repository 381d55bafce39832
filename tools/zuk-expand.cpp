// zuk-expand: prints what zuk_map! / zuk_set! (or their derive wrappers)
// expand a body to, using the same core as the proc macro.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <variant>

#include "zuk/expand.hpp"
#include "zuk/lexer.hpp"

namespace {

constexpr const char* kHelp = R"(usage: zuk-expand MODE [FILE|-]

Expands a macro body given as Rust source text and prints the expansion the
macro would return, as Rust source (tokens separated by single spaces, joint
punctuation glued to the next token).

MODE
  map          body of zuk_map! { ... }      e.g.  "a" => 1, "b" => 2
  set          body of zuk_set! { ... }      e.g.  'x', 'y'
  derive-map   a whole derive input for the map wrapper (an item whose fifth
  derive-set   token tree holds the body, as the derive protocol packs it)

FILE is read as UTF-8; "-" or no FILE reads standard input.

Exit status and diagnostics
  0    the expansion was printed
  1    the body has errors; one line each:
         FILE:L1.C1-L2.C2: error: MESSAGE
       from the start of the first offending token to the end of the last
       (lines from 1, columns from 1 counted in characters, the end column
       just past the last character)
  101  the macro panicked:   FILE: panic: MESSAGE
  2    bad usage or unreadable file
)";

int usage_error(const char* why) {
  std::fprintf(stderr, "zuk-expand: %s\n(try zuk-expand --help)\n", why);
  return 2;
}

void print_errors(const std::string& file, const zuk::SourceMap& map, const zuk::ParseError& e) {
  for (const zuk::ErrorMessage& m : e.messages) {
    zuk::LineCol a = map.start(m.start), b = map.end(m.end);
    std::printf("%s:%u.%u-%u.%u: error: %s\n", file.c_str(), a.line, a.column, b.line, b.column,
                m.text.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc < 2 || argc > 3) return usage_error("expected a mode and at most one file");
  std::string mode = argv[1];
  if (mode != "map" && mode != "set" && mode != "derive-map" && mode != "derive-set") {
    return usage_error(("unknown mode '" + mode + "'").c_str());
  }
  std::string path = argc == 3 ? argv[2] : "-";
  std::string label = path == "-" ? "<stdin>" : path;

  std::string text;
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) return usage_error(("cannot read " + path).c_str());
    text.assign(std::istreambuf_iterator<char>(in), {});
  }

  std::variant<zuk::Lexed, zuk::LexError> lexed = zuk::lex(text);
  if (auto* e = std::get_if<zuk::LexError>(&lexed)) {
    std::printf("%s:%u.%u: error: %s\n", label.c_str(), e->position.line, e->position.column,
                e->message.c_str());
    return 1;
  }
  const zuk::Lexed& source = std::get<zuk::Lexed>(lexed);

  try {
    bool set = mode == "set" || mode == "derive-set";
    bool derive = mode.rfind("derive-", 0) == 0;
    zuk::DeriveInput unpacked;
    if (derive) unpacked = zuk::unpack_derive(source.stream);
    const zuk::TokenStream& input = derive ? unpacked.body : source.stream;
    std::variant<zuk::TokenStream, zuk::ParseError> result =
        set ? zuk::try_zuk_set(input) : zuk::try_zuk_map(input);
    // As in the macro, the generated name is formed after the expansion.
    std::string name = derive ? zuk::generated_name(unpacked) : std::string();
    if (auto* e = std::get_if<zuk::ParseError>(&result)) {
      print_errors(label, source.map, *e);
      return 1;
    }
    zuk::TokenStream out = std::move(std::get<zuk::TokenStream>(result));
    if (derive) out = zuk::macro_rules(name, std::move(out));
    std::printf("%s\n", out.to_string().c_str());
    return 0;
  } catch (const zuk::Panic& p) {
    std::printf("%s: panic: %s\n", label.c_str(), p.message.c_str());
    return 101;
  } catch (const std::bad_alloc&) {
    std::printf("%s: panic: out of memory\n", label.c_str());
    return 101;
  }
}
