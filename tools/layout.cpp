#include "layout.hpp"

#include "zuk/pretty.hpp"

namespace zuk {

namespace {

bool breaks(const TokenStream& s, size_t i, unsigned depth = 0);

// Whether a parenthesis holds a group that breaks, so that it is written by
// the layout and not by `pretty`.

bool holds_break(const TokenStream& s, unsigned depth) {
  for (size_t i = 0; i < s.size(); ++i)
    if (breaks(s, i, depth)) return true;
  return false;
}

// Whether tree i of s is a group laid out over several lines, or holds one.
bool breaks(const TokenStream& s, size_t i, unsigned depth) {
  const Group* g = s[i].group();
  if (!g || g->stream.empty() || depth > kMaxNesting) return false;
  if (g->delimiter == Delimiter::Brace) return true;
  if (g->delimiter == Delimiter::Bracket) return i > 0 && s[i - 1].is_punct('&');
  return g->delimiter == Delimiter::Parenthesis && holds_break(g->stream, depth + 1);
}

class Layout {
 public:
  std::string take() { return std::move(out_); }

  // Trees of one line; runs without breaking groups are written by `pretty`.
  void line(const TokenStream& s, unsigned indent) {
    size_t i = 0;
    while (i < s.size()) {
      size_t j = i;
      while (j < s.size() && !breaks(s, j)) ++j;
      if (j > i) {
        TokenStream run;
        run.append(s, i, j);
        if (i > 0 && !s[i].is_punct(',')) out_ += ' ';
        out_ += pretty(run);
      }
      if (j == s.size()) break;
      group(s, j, indent);
      i = j + 1;
    }
  }

 private:
  void newline(unsigned indent) {
    out_ += '\n';
    out_.append(4 * indent, ' ');
  }

  void group(const TokenStream& s, size_t i, unsigned indent) {
    const Group& g = *s[i].group();
    // `Static(`, `&[`; a brace stands apart.
    const bool call = g.delimiter == Delimiter::Parenthesis && i > 0 && s[i - 1].ident();
    const bool glued = call || (i > 0 && s[i - 1].is_punct('&'));
    if (i > 0 && !glued) out_ += ' ';
    if (g.delimiter == Delimiter::Parenthesis) {
      out_ += '(';
      line(g.stream, indent);
      out_ += ')';
      return;
    }
    const bool brace = g.delimiter == Delimiter::Brace;
    out_ += brace ? '{' : '[';
    // One item per line, each with the comma that follows it.
    size_t begin = 0;
    while (begin < g.stream.size()) {
      size_t end = begin;
      while (end < g.stream.size() && !g.stream[end].is_punct(',')) ++end;
      TokenStream item;
      item.append(g.stream, begin, end);
      newline(indent + 1);
      if (brace) {
        line(item, indent + 1);
      } else {
        out_ += pretty(item);
      }
      if (end < g.stream.size()) out_ += ',';
      begin = end + 1;
    }
    newline(indent);
    out_ += brace ? '}' : ']';
  }

  std::string out_;
};

}  // namespace

std::string laid_out(const TokenStream& s) {
  Layout l;
  l.line(s, 0);
  return l.take();
}

}  // namespace zuk
