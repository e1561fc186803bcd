/*
 * Runs tables of texts and doubles through the number reader, its integer accessors, the two
 * rounding functions and the decimal writer, and compares each result with a value written beside
 * it. The integer cases pass through the whole chain of TextValue, RoundHalfEven and the clamp in
 * TextNumber, while later tests take the reader and the rounding alone. Very long digit strings
 * are included to reach the overflow and underflow branches of the reader. The tests share only
 * the limits below and can run in any order.
 */
#include "platform/system/text_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

// The 10,000-digit texts part the range cases: the tiny fraction underflows to 0, leading zeros
// still leave 7, and the nines become an infinity that the clamp turns into the limit.
TEST(TextNumberTest, ReadsTheNumberAtTheStartRoundedHalfToEven) {
  struct {
    std::string text;
    std::int32_t value;
  } const cases[] = {
      {"45", 45},
      {" 45", 45},
      {"   45 WORDS", 45},
      {"\t9", 9},
      {"WORDS 45", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+", 0},
      {".", 0},
      {"-.", 0},
      {"- 5", 0},  // the sign belongs to the digits
      {"+7", 7},
      {"-12abc", -12},
      {"007", 7},
      {".5", 0},
      {"1.", 1},
      {"1.5", 2},
      {"2.5", 2},
      {"3.5", 4},
      {"0.51", 1},
      {"2.49999", 2},
      {"-2.5", -2},
      {"-3.5", -4},
      {"-0.4", 0},
      {"1E3", 1},  // no exponent
      {"1D3", 1},
      {"12.5.7", 12},
      {"2147483647", kMax32},
      {"2147483648", kMax32},
      {"-2147483648", kMin32},
      {"-99999999999", kMin32},
      {"0." + std::string(10'000, '0') + "1", 0},
      {std::string(10'000, '0') + "7", 7},
      {std::string(10'000, '9'), kMax32},
      {"-" + std::string(10'000, '9') + ".5", kMin32},
  };
  for (const auto& c : cases) {
    // The trace is cut to 40 characters, since some texts are thousands of characters long.
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(ToInt32(c.text), c.value);
  }
}

// Rounding comes before narrowing: 32767.5 goes to the even 32768 as an int64 and only then is
// clamped to 32767.
TEST(TextNumberTest, ClampsToTheFieldsRange) {
  struct {
    std::string text;
    std::int16_t value;
  } const cases[] = {
      {"32767", 32767},   {"32767.5", 32767}, {"40000", 32767},
      {"-32768", -32768}, {"-40000", -32768}, {std::string(10'000, '8'), 32767},
  };
  for (const auto& c : cases) EXPECT_EQ(ToInt16(c.text), c.value) << c.text.substr(0, 40);
  // 400 nines lie beyond the largest double, about 1.8e308, so this takes the infinity path even
  // for the widest type.
  EXPECT_EQ(TextNumber<std::int64_t>(std::string(400, '9')), kMax64);
  EXPECT_EQ(TextNumber<std::int64_t>("-9223372036854775808"), kMin64);
  // A plain cast of -300 to eight bits would wrap to -44; the clamp gives -128.
  EXPECT_EQ(TextNumber<std::int8_t>("-300"), -128);
}

TEST(TextNumberTest, ValueKeepsTheFraction) {
  EXPECT_DOUBLE_EQ(TextValue("12.25 points"), 12.25);
  EXPECT_DOUBLE_EQ(TextValue("  -0.5x"), -0.5);
  EXPECT_DOUBLE_EQ(TextValue("none"), 0.0);
  // TextValue itself does not clamp: the infinity must reach its caller.
  EXPECT_TRUE(std::isinf(TextValue(std::string(500, '1'))));
}

// For -2.5 the floor is -3 and the fraction 0.5; -3 is odd, so the result is -3 + 1 = -2.
TEST(TextNumberTest, RoundHalfEvenAndSaturates) {
  struct {
    double value;
    std::int64_t rounded;
  } const cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.5000001, 3},
      {-2.6, -3},
      {1e15 + 0.5, 1'000'000'000'000'000},
      {1e30, kMax64},
      {-1e30, kMin64},
      {HUGE_VAL, kMax64},
      {-HUGE_VAL, kMin64},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// The door's own lround: halves away from zero, the same as the C library's for every case.
TEST(TextNumberTest, RoundHalfAwayAsTheCLibraryDoes) {
  // The values next to 0.5 and just above 2^52 catch rounding done by adding 0.5 and truncating,
  // where the sum itself rounds up: 0.49999999999999994 would give 1 instead of 0.
  const double cases[] = {0.5,
                          1.5,
                          2.5,
                          -0.5,
                          -1.5,
                          -2.5,
                          0.49999999999999994,
                          -0.49999999999999994,
                          2.4999999,
                          1e15 + 0.5,
                          4503599627370497.0,
                          -4503599627370497.0,
                          65'535.5,
                          1'193'182.0 / 7040.0,
                          0.0,
                          -0.0};
  for (double value : cases) EXPECT_EQ(RoundHalfAway(value), std::llround(value)) << value;
  // These are checked against fixed values because llround's result is unspecified when it does
  // not fit or the input is NaN.
  EXPECT_EQ(RoundHalfAway(1e30), kMax64);
  EXPECT_EQ(RoundHalfAway(-1e30), kMin64);
  EXPECT_EQ(RoundHalfAway(std::nan("")), 0);
}

// Zero counts as non-negative and gets the blank; the lowest int64 shows that no step negates the
// value, which would overflow.
TEST(TextNumberTest, WritesDecimalWithoutPlus) {
  struct {
    std::int64_t value;
    bool leadingBlank;
    const char* text;
  } const cases[] = {
      {0, false, "0"},
      {0, true, " 0"},
      {42, false, "42"},
      {42, true, " 42"},
      {-42, false, "-42"},
      {-42, true, "-42"},
      {kMin64, true, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value, c.leadingBlank), c.text);
}

}  // namespace
}  // namespace platform
