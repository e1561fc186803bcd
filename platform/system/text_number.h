// Numbers read from and written to text lines, the way BASIC's VAL and STR$ do it, used for
// every number a drop file, a configuration line or an environment variable carries. Reading
// skips leading blanks and takes the longest decimal number at the start (sign, digits,
// point, fraction; no exponent, so "1E3" reads as 1); anything else reads as 0. Whole
// numbers are rounded to the nearest, a half going to the even neighbour, and clamped to
// the range of the field they land in.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace platform {

// The decimal number at the start of `text`; 0 when there is none. Too many digits for a
// double give an infinity, which the integer accessors clamp.
double TextValue(std::string_view text);

// Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); clamped to the
// int64 range, NaN gives 0.
std::int64_t RoundHalfEven(double value);
// Rounds to the nearest whole number, halves away from zero, as C's lround does (done here so
// the door needs no maths library: a node's memory counts).
std::int64_t RoundHalfAway(double value);

// The one accessor for a whole number from text: VAL, rounded, clamped to T's range.
template <std::signed_integral T>
T TextNumber(std::string_view text) {
  const std::int64_t value = RoundHalfEven(TextValue(text));
  return static_cast<T>(std::clamp<std::int64_t>(value, std::numeric_limits<T>::min(),
                                                 std::numeric_limits<T>::max()));
}
inline std::int16_t ToInt16(std::string_view text) {
  return TextNumber<std::int16_t>(text);
}
inline std::int32_t ToInt32(std::string_view text) {
  return TextNumber<std::int32_t>(text);
}

// Decimal, no "+"; a negative number starts with "-". With `leadingBlank` a non-negative
// number gets the blank STR$ puts where the sign would be.
std::string NumberText(std::int64_t value, bool leadingBlank = false);

}  // namespace platform
