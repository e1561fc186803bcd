// VAL-style reading of a number at the start of a text line, half-to-even rounding, and the
// STR$-style decimal writer.
#include "platform/system/text_number.h"

#include <charconv>
#include <cmath>

namespace platform {

namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

double TextValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::size_t integerEnd = i;
  bool nonZeroInteger = false;
  for (std::size_t k = start; k < integerEnd; ++k) nonZeroInteger |= text[k] != '0';
  std::size_t fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++fractionDigits;
  }
  if (integerEnd == start && fractionDigits == 0) return 0;  // "", "-", ".", "-."

  double value = 0;
  auto [end, error] =
      std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Beyond a double: huge if any integer digit is not 0, otherwise a vanishing fraction.
    value = nonZeroInteger ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

std::int64_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  const double below = std::floor(value);
  const double fraction = value - below;
  double rounded = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded += 1.0;
  return static_cast<std::int64_t>(rounded);
}

std::string NumberText(std::int64_t value, bool leadingBlank) {
  std::string digits = std::to_string(value);
  if (leadingBlank && value >= 0) digits.insert(digits.begin(), ' ');
  return digits;
}

}  // namespace platform
