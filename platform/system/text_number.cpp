// VAL-style reading of a number at the start of a text line, half-to-even rounding, and the
// STR$-style decimal writer.
#include "platform/system/text_number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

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

  // Digits and a fraction only, in the C locale the door never leaves: strtod reads them
  // correctly rounded, as the C++ run-time's from_chars would, without a maths library.
  const std::string digits(text.substr(start, i - start));
  errno = 0;
  double value = std::strtod(digits.c_str(), nullptr);
  if (errno == ERANGE) {
    // Beyond a double: huge if any integer digit is not 0, otherwise a vanishing fraction.
    value = nonZeroInteger ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

namespace {
constexpr double kTwoTo63 = 9223372036854775808.0;
}  // namespace

std::int64_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  const double below = std::floor(value);
  const double fraction = value - below;
  // `below` is a whole number inside the 64-bit range, so its parity is its integer's.
  const auto whole = static_cast<std::int64_t>(below);
  const bool odd = whole % 2 != 0;
  if (fraction > 0.5 || (fraction == 0.5 && odd)) return whole + 1;
  return whole;
}

std::int64_t RoundHalfAway(double value) {
  if (std::isnan(value)) return 0;
  if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  // Truncation toward zero; what is left is exact, whatever the magnitude.
  const auto whole = static_cast<std::int64_t>(value);
  const double rest = value - static_cast<double>(whole);
  if (rest >= 0.5) return whole + 1;
  if (rest <= -0.5) return whole - 1;
  return whole;
}

std::string NumberText(std::int64_t value, bool leadingBlank) {
  std::string digits = std::to_string(value);
  if (leadingBlank && value >= 0) digits.insert(digits.begin(), ' ');
  return digits;
}

}  // namespace platform
