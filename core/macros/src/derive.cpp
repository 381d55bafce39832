// The derive protocol: the other way to reach zuk_map! and zuk_set! (and
// their fast twins). A declarative macro in the caller's crate packs the body
// into an item with a derive of `_expr_shim_zuk_map` (or `_set`, `_fast_map`,
// `_fast_set`), then calls the macro that the derive defines:
//
//   #[derive(zuk::_expr_shim_zuk_map)]
//   #[allow(dead_code)]
//   enum ZukInput {
//       Value = (stringify!(BODY), 0).1,
//   }
//   proc_macro_call!()
//
// The derive receives the item without its derive attribute and reads it by
// position, at three levels, testing only what it needs:
//
//   level 1, the item            tree 5 is a group (here the enum's braces)
//   level 2, inside that group   tree 1 is the name token, tree 3 a group
//   level 3, inside that group   tree 3 is a group: its contents are the body
//
// A tree at any other position may be anything, and whatever follows the last
// position read is ignored. A missing tree panics with "called
// `Option::unwrap()` on a `None` value" and a non-group where a group must be
// with "not implemented", the standard library's own messages.
//
// The answer is `macro_rules! NAME { () => { OUTPUT } }`, where OUTPUT is
// exactly what the macro returns for the body (compile errors
// included) and every token around it carries the call-site span. NAME is
// "proc_macro_call" unless the name token's text begins with "Nested": a
// caller that nests packed calls names the variant `Nested` or `NestedN`, and
// the macro is then "proc_macro_call_" followed by N (0 if absent) plus the
// number of `!` punctuation tokens in the body, modulo 2^64. An N that is no
// decimal number panics like the standard library's integer parse; the name
// is formed after the expansion, so that an expansion panic wins.
#include "zuk/derive.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "decimal.hpp"
#include "zuk/expand.hpp"

namespace zuk {

namespace {

// Messages of the standard library's unwraps, which users of the derive
// protocol already know.
constexpr const char* kNone = "called `Option::unwrap()` on a `None` value";
constexpr const char* kNotImplemented = "not implemented";

const TokenTree& tree_at(const TokenStream& s, size_t position) {
  if (s.size() < position) throw Panic{kNone};
  return s[position - 1];
}

const Group& group_at(const TokenStream& s, size_t position) {
  const Group* g = tree_at(s, position).group();
  if (!g) throw Panic{kNotImplemented};
  return *g;
}

// u64 parse of the text after "Nested": optional `+`, decimal digits only.
uint64_t parse_base(std::string_view rest) {
  auto fail = [](const char* kind) {
    return Panic{
        std::string("called `Result::unwrap()` on an `Err` value: ParseIntError { kind: ") + kind +
        " }"};
  };
  if (rest.empty()) throw fail("Empty");
  std::string_view digits = rest[0] == '+' ? rest.substr(1) : rest;
  if (digits.empty()) throw fail("InvalidDigit");
  Decimal<uint64_t> d = parse_decimal(digits, UINT64_MAX);
  if (d.fault == DecimalFault::Overflow) throw fail("PosOverflow");
  if (d.fault != DecimalFault::None) throw fail("InvalidDigit");
  return d.value;
}

// The `!` punctuation at any depth: `a != b` counts one, a `!` inside a
// literal none.
uint64_t count_bangs(const TokenStream& stream) {
  uint64_t n = 0;
  for (const TokenTree& t : stream) {
    if (const Group* g = t.group()) {
      n += count_bangs(g->stream);
    } else if (t.is_punct('!')) {
      ++n;
    }
  }
  return n;
}

}  // namespace

DeriveInput unpack_derive(const TokenStream& input) {
  const Group& level2 = group_at(input, 5);
  std::string name = tree_at(level2.stream, 1).to_string();
  const Group& level3 = group_at(level2.stream, 3);
  const Group& real = group_at(level3.stream, 3);
  return DeriveInput{std::move(name), real.stream};
}

std::string generated_name(const DeriveInput& input) {
  std::string_view name = input.name;
  if (name.substr(0, 6) != "Nested") return "proc_macro_call";
  uint64_t base = name.size() == 6 ? 0 : parse_base(name.substr(6));
  return "proc_macro_call_" + std::to_string(base + count_bangs(input.body));
}

TokenStream macro_rules(const std::string& name, TokenStream output) {
  TokenStream rule;
  rule.push(make_group(Delimiter::Parenthesis, TokenStream{}));
  rule.push(make_punct('=', Spacing::Joint));
  rule.push(make_punct('>', Spacing::Alone));
  rule.push(make_group(Delimiter::Brace, std::move(output)));
  TokenStream out;
  out.push(make_ident("macro_rules"));
  out.push(make_punct('!', Spacing::Alone));
  out.push(make_ident(name));
  out.push(make_group(Delimiter::Brace, std::move(rule)));
  return out;
}

TokenStream derive_wrapper(const TokenStream& input, bool set, Family family) {
  DeriveInput unpacked = unpack_derive(input);
  TokenStream output = expand_table(unpacked.body, family, set);
  // The name is formed after the expansion, so an expansion panic wins.
  return macro_rules(generated_name(unpacked), std::move(output));
}

}  // namespace zuk
