// Decimal digits to an unsigned integer below a bound: integer keys, the
// derive wrapper's name suffix and the literals that the bridge writes as
// integer records are all read this way.
#pragma once

#include <cstdint>
#include <string_view>

namespace zuk {

enum class DecimalFault : uint8_t { None, Empty, InvalidDigit, Overflow };

template <class T>
struct Decimal {
  T value = 0;
  DecimalFault fault = DecimalFault::None;
};

// Reads left to right and stops at the first fault, as the standard library's
// integer parse does: "99999999999999999999x" overflows before it meets the x.
template <class T>
constexpr Decimal<T> parse_decimal(std::string_view digits, T max) {
  if (digits.empty()) return {0, DecimalFault::Empty};
  T v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return {v, DecimalFault::InvalidDigit};
    const auto d = static_cast<T>(c - '0');
    if (v > (max - d) / 10) return {v, DecimalFault::Overflow};
    v = static_cast<T>(v * 10 + d);
  }
  return {v, DecimalFault::None};
}

}  // namespace zuk
