// The operator tables: multi-character operators by longest match, binary
// operators with their precedence, the operators that begin an expression.
#include "operators.hpp"

#include <array>

namespace zuk::detail {

namespace {

// Reads operators off the token stream, where each punctuation character is a tree of its own and
// Joint spacing ties it to the next. op_at glues up to three of them and picks the longest known
// operator; binop_at and op_begins_expr then judge that result. Callers advance the cursor
// themselves, by the returned length. The texts handed out point to static storage, which is why
// single characters come from a table here.
std::string_view one_char(char ch) {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<char>(i);
    return t;
  }();
  return {&table[static_cast<unsigned char>(ch)], 1};
}

}  // namespace

Op op_at(Cursor& c, uint32_t k) {
  const TokenTree* t0 = c.peek(k);
  const Punct* p0 = t0 ? t0->punct() : nullptr;
  if (!p0) return {};
  if (p0->spacing == Spacing::Alone) return {one_char(p0->ch), 1};
  char buf[3] = {p0->ch, 0, 0};
  uint32_t n = 1;
  // A Joint character pulls in the next one whatever that one's spacing; an Alone one ends the run
  // after it has been added.
  for (const Punct* p = p0; n < 3 && p->spacing == Spacing::Joint;) {
    const TokenTree* t = c.peek(k + n);
    const Punct* q = t ? t->punct() : nullptr;
    if (!q) break;
    buf[n++] = q->ch;
    p = q;
  }
  static constexpr std::string_view k3[] = {"<<=", ">>=", "...", "..="};
  static constexpr std::string_view k2[] = {"::", "->", "=>", "==", "!=", "<=", ">=",
                                            "&&", "||", "+=", "-=", "*=", "/=", "%=",
                                            "^=", "&=", "|=", "<<", ">>", ".."};
  if (n == 3)
    for (std::string_view s : k3)
      if (s[0] == buf[0] && s == std::string_view(buf, 3)) return {s, 3};
  // A three-character run that matched nothing is tried by its first two: `<<-` gives `<<` and
  // leaves the `-` for the next call.
  if (n >= 2)
    for (std::string_view s : k2)
      if (s[0] == buf[0] && s[1] == buf[1]) return {s, 2};
  return {one_char(p0->ch), 1};
}

std::optional<BinOp> binop_at(Cursor& c) {
  Op o = op_at(c);
  // Length zero means the tree is not punctuation, and `as` is the one binary operator spelled as
  // a word.
  if (o.len == 0) {
    const TokenTree* t = c.peek();
    if (t && t->is_ident("as")) return BinOp{kCast, ExprKind::Cast, 1};
    return std::nullopt;
  }
  struct Entry {
    std::string_view text;
    int prec;
    ExprKind kind;
  };
  static constexpr Entry kOps[] = {
      {"=", kAssign, ExprKind::Assign},     {"+=", kAssign, ExprKind::AssignOp},
      {"-=", kAssign, ExprKind::AssignOp},  {"*=", kAssign, ExprKind::AssignOp},
      {"/=", kAssign, ExprKind::AssignOp},  {"%=", kAssign, ExprKind::AssignOp},
      {"^=", kAssign, ExprKind::AssignOp},  {"&=", kAssign, ExprKind::AssignOp},
      {"|=", kAssign, ExprKind::AssignOp},  {"<<=", kAssign, ExprKind::AssignOp},
      {">>=", kAssign, ExprKind::AssignOp}, {"..", kRange, ExprKind::Range},
      {"..=", kRange, ExprKind::Range},     {"||", kOr, ExprKind::Binary},
      {"&&", kAnd, ExprKind::Binary},       {"==", kCompare, ExprKind::Binary},
      {"!=", kCompare, ExprKind::Binary},   {"<", kCompare, ExprKind::Binary},
      {">", kCompare, ExprKind::Binary},    {"<=", kCompare, ExprKind::Binary},
      {">=", kCompare, ExprKind::Binary},   {"|", kBitOr, ExprKind::Binary},
      {"^", kBitXor, ExprKind::Binary},     {"&", kBitAnd, ExprKind::Binary},
      {"<<", kShift, ExprKind::Binary},     {">>", kShift, ExprKind::Binary},
      {"+", kSum, ExprKind::Binary},        {"-", kSum, ExprKind::Binary},
      {"*", kProduct, ExprKind::Binary},    {"/", kProduct, ExprKind::Binary},
      {"%", kProduct, ExprKind::Binary},
  };
  // One-character operators by their character (0: none), the row plus one.
  static constexpr auto kSingle = [] {
    std::array<uint8_t, 256> t{};
    // Storing the index plus one keeps row 0, the `=`, apart from characters without a row.
    for (size_t i = 0; i < std::size(kOps); ++i)
      if (kOps[i].text.size() == 1)
        t[static_cast<unsigned char>(kOps[i].text[0])] = static_cast<uint8_t>(i + 1);
    return t;
  }();
  if (o.len == 1) {
    uint8_t row = kSingle[static_cast<unsigned char>(o.text[0])];
    if (!row) return std::nullopt;
    return BinOp{kOps[row - 1].prec, kOps[row - 1].kind, 1};
  }
  // The first character rules out most rows without a string comparison.
  for (const Entry& e : kOps)
    if (e.text[0] == o.text[0] && e.text == o.text) return BinOp{e.prec, e.kind, o.len};
  // `=>`, `->` and `::` are operators to op_at but have no row, so an expression ends in front of
  // a match arm's arrow.
  return std::nullopt;
}

bool op_begins_expr(std::string_view op) {
  // `&&`, `||` and `<<` are listed because op_at glues them, though they begin a double reference,
  // a closure without parameters and a nested qualified path.
  static constexpr std::string_view kStarters[] = {"!", "-", "*",  "&", "&&", "|",  "||",
                                                   "<", "<<", "#", "::", "..", "..="};
  for (std::string_view s : kStarters)
    if (op == s) return true;
  return false;
}

}  // namespace zuk::detail
