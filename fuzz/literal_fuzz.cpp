// Literal decoding on arbitrary text, as the compiler may hand any literal
// token to a macro (escapes it has already complained about, unknown
// suffixes, digits of any length). The kind and the value decoders must
// agree, and the decimal digits of an integer in any radix must be its value.
#include <optional>

#include "test_support.hpp"

using namespace zuk;
using namespace zuk::fuzz;

namespace {

using u128 = unsigned __int128;

// The value of the digits (underscores skipped) in `base`, if it fits 128 bits.
std::optional<u128> direct_value(std::string_view digits, unsigned base) {
  u128 v = 0;
  for (char c : digits) {
    if (c == '_') continue;
    unsigned d =
        c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
    if (v > (~u128{0} - d) / base) return std::nullopt;
    v = v * base + d;
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Token text is UTF-8: the lexer and the bridge decoder both insist.
  if (!is_utf8(text)) return 0;
  LiteralKind kind = literal_kind(text);
  auto s = string_value(text);
  auto bs = byte_string_value(text);
  auto c = char_value(text);
  auto b = byte_value(text);
  auto i = int_literal(text);
  check(s.has_value() == (kind == LiteralKind::Str), "string_value disagrees with the kind");
  check(bs.has_value() == (kind == LiteralKind::ByteStr), "byte_string_value disagrees");
  check(c.has_value() == (kind == LiteralKind::Char), "char_value disagrees");
  check(b.has_value() == (kind == LiteralKind::Byte), "byte_value disagrees");
  if (i) check(kind == LiteralKind::Int, "int_literal for a literal that is no integer");
  if (s) check(is_utf8(*s), "string value not UTF-8");
  if (c) check(*c <= 0x10FFFF && (*c < 0xD800 || *c > 0xDFFF), "char value not a scalar");
  if (!i) return 0;

  const std::string& d = i->digits;
  if (d.empty()) return 0;  // more than 2^18 bits: not converted, fits no width
  check(d == "0" || d[0] != '0', "digits not canonical", d);
  for (char ch : d) check(ch >= '0' && ch <= '9', "digits not decimal", d);
  // Widths nest: what fits a narrow type fits every wider one.
  bool fits = false;
  for (unsigned bits : {8u, 16u, 32u, 64u, 128u}) {
    bool now = parse_unsigned(d, bits).has_value();
    check(!fits || now, "a number fits a narrower type but not a wider one", d);
    fits = now;
  }
  // The conversion from another radix agrees with reading the digits there.
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0') {
    base = text[1] == 'x' ? 16 : text[1] == 'o' ? 8 : text[1] == 'b' ? 2 : 10;
  }
  std::string_view written = text.substr(base == 10 ? 0 : 2);
  written = written.substr(0, written.size() - i->suffix.size());
  std::optional<u128> want = direct_value(written, base);
  std::optional<u128> got = parse_unsigned(d, 128);
  check(want.has_value() == got.has_value() && (!want || *want == *got),
        "decimal digits differ from the written value", d);
  return 0;
}
