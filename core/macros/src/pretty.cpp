#include "zuk/pretty.hpp"

namespace zuk {

namespace {

bool is_punct(const TokenTree* t, char c) { return t && t->is_punct(c); }

// A `-`, `!`, `&` or `*` that starts an operand (nothing or an operator
// before it) binds to what follows.
bool is_prefix_operator(const TokenTree* before, const TokenTree& t) {
  const Punct* p = t.punct();
  if (!p || (p->ch != '-' && p->ch != '!' && p->ch != '&' && p->ch != '*')) return false;
  return before == nullptr || before->punct() != nullptr;
}

void write(const TokenStream& s, std::string& out) {
  const TokenTree* before = nullptr;
  bool glue = true;  // no space before the next token
  int generics = 0;  // open `::<` of a turbofish
  for (const TokenTree& t : s) {
    // `Vec::<u8>::new`: a `<` after `::` opens generic arguments (inside
    // them, one after a name does too), and its `>` closes them, both
    // without spaces.
    bool nested = t.is_punct('<') && generics > 0 && before->ident();
    bool opens = (t.is_punct('<') && is_punct(before, ':')) || nested;
    bool closes = t.is_punct('>') && generics > 0;
    generics += opens - closes;
    const Group* call = t.group();
    bool call_args = call && call->delimiter != Delimiter::Brace && before &&
                     (before->ident() || before->group() || is_punct(before, '!'));
    bool macro_bang = t.is_punct('!') && before && before->ident();
    bool attribute = call && call->delimiter == Delimiter::Bracket && is_punct(before, '#');
    // `a.b`, `x?.y`; a range after an operator or a comma stands apart.
    bool member_dot = t.is_punct('.') && before && (!before->punct() || is_punct(before, '?'));
    bool tight = t.is_punct(',') || t.is_punct(';') || member_dot || t.is_punct('?') ||
                 t.is_punct(':') || call_args || macro_bang || attribute || closes || nested;
    const Punct* joint = t.punct();
    bool path_start = joint && joint->ch == ':' && joint->spacing == Spacing::Joint;
    if (!glue && !tight && !path_start) out += ' ';
    if (const Group* g = t.group()) {
      write_group(*g, out, write);
    } else if (const Ident* i = t.ident()) {
      out += i->text.view();
    } else if (joint) {
      out += joint->ch;
    } else {
      out += t.literal()->text.view();
    }
    glue = (joint && joint->spacing == Spacing::Joint) || t.is_punct('.') ||
           (t.is_punct(':') && is_punct(before, ':')) || is_prefix_operator(before, t) || opens;
    before = &t;
  }
}

}  // namespace

std::string pretty(const TokenStream& tokens) {
  std::string out;
  write(tokens, out);
  return out;
}

}  // namespace zuk
