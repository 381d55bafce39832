// The lexer on arbitrary bytes: it either fails with a message over a range or
// yields a stream that nests at most kMaxNesting deep, whose spans lie in the
// text, and whose printed form lexes back to the same tokens.
#include "test_support.hpp"

using namespace zuk;
using namespace zuk::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = lex_bytes(data, size);
  if (auto* e = std::get_if<LexError>(&r)) {
    check(!e->message.empty() && e->position.line >= 1 && e->position.column >= 1,
          "lex error without message or position");
    check(e->end.line > e->position.line ||
              (e->end.line == e->position.line && e->end.column > e->position.column),
          "lex error over an empty range");
    return 0;
  }
  const Lexed& l = std::get<Lexed>(r);
  StreamStats st = check_stream(l.stream, "lexer", false);
  check(st.depth <= kMaxNesting, "lexer nests deeper than kMaxNesting");

  for_each_tree(l.stream, [&](const TokenTree& t, uint32_t) {
    auto [b, e] = l.map.range(t.span());
    check(b < e && e <= l.map.text().size(), "span outside the text");
  });

  // CRLF becomes LF once per lexing, as the compiler reads a file, so text
  // with CRs need not print back to itself.
  if (l.map.text().find('\r') != std::string::npos) return 0;
  std::string printed = l.stream.to_string();
  auto again = lex(printed);
  const Lexed* l2 = std::get_if<Lexed>(&again);
  check(l2 != nullptr, "printed stream does not lex",
        l2 ? std::string_view{} : std::string_view(std::get<LexError>(again).message));
  check(same_tokens(l.stream, l2->stream), "printed stream lexes to other tokens", printed);
  return 0;
}
