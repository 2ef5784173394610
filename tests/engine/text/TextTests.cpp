/*
 * Pins the exact text and values that number formatting, number reading, decimal rounding and the
 * HSV colour conversions return. Most tests walk a table whose rows hold an input and its expected
 * result, with a SCOPED_TRACE that names the failing row. One test joins two functions: it formats
 * random integers with random patterns and reads them back. Formatting and RoundToDecimals treat
 * halves differently, so an expectation from one must not be copied to the other.
 */
#include "engine/text/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace engine {
namespace {

// One row: formatting value with pattern must give expected to the character. A whole value below
// 1e15 in size also runs through the integer overloads, so expected has to hold for those too.
struct PatternCase {
  double value;
  const char* pattern;
  const char* expected;
};

// Labels as the HUD, results panel and lobby write them.
const PatternCase kPatternCases[] = {
    {1234567.891, "$0 000.00", "$1234 567.89"},  // overflow digits all before the first slot
    {1000, "$0 000.00", "$1 000.00"},
    {1234.5, "$0 000.00", "$1 234.50"},
    {12345.678, "$0 000.00", "$12 345.68"},
    {999.5, "$0.00", "$999.50"},
    {-25.5, "$0.00", "-$25.50"},  // sign in front of the whole text
    {0, "$0.00", "$0.00"},
    {-0.001, "$0.00", "$0.00"},  // no "-0"
    {365, "### ### ##0", "  365"},
    {250, "### ##0", " 250"},
    {1234, "### ##0", "1 234"},
    {1200, "Cost: ### ###", "Cost: 1 200"},
    {1200, "-### ##0", "-1 200"},
    {365, "### ### ### ##0", "   365"},
    {0, "### ### ##0 Meter", "  0 Meter"},
    {25, "### ### ##0 Meter", "  25 Meter"},
    {25, "### ### ### Meter", "  25 Meter"},
    {4, "### ###", " 4"},
    {0, "### ###", " "},
    {3, "0", "3"},
    {-7, "0", "-7"},
    {5, "#0#", "05"},  // the leftmost '0' forces every digit right of it
    // Rounding: 15 significant digits first, then half away from zero.
    {0.125, "0.00", "0.13"},
    {2.675, "0.00", "2.68"},
    {1.005, "0.00", "1.01"},
    {-2.5, "0", "-3"},
    {9.995, "0.00", "10.00"},
    {0.4, "#", ""},
    {123456789012345678.0, "0", "123456789012346000"},
    {1e15, "### ##0.00", "1000000000000 000.00"},
    // Optional decimals and odd patterns.
    {1.5, "#.##", "1.5"},
    {1, "#.##", "1"},
    {1.05, "0.0#", "1.05"},
    {0.5, "#.00", ".50"},
    {2.5, ".0", "2.5"},
    {0.25, "0.00 m", "0.25 m"},
    {1, "0.## m", "1 m"},
    {1.25, "0.0.0", "1.2.5"},  // later points are literals
    {42, "Meter", "Meter"},
    {-42, "", ""},
};

// Slots fill from the right, and text between them stays. For 1234567.891 in "$0 000.00" the last
// three slots take 567 and the first takes 4; the left-over 123 goes directly before that 4,
// behind the "$", giving "$1234 567.89". Spaces in a pattern are text as well, so 365 in "### ###
// ##0" keeps two leading spaces.
TEST(FormatNumber, Patterns) {
  for (const auto& c : kPatternCases) {
    SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.value));
    EXPECT_EQ(FormatNumber(c.value, c.pattern), c.expected);
    // Whole numbers must come out the same through the integer overloads.
    if (std::trunc(c.value) == c.value && std::fabs(c.value) < 1e15) {
      EXPECT_EQ(FormatNumber(static_cast<std::int64_t>(c.value), c.pattern), c.expected);
      // The cast relies on whole rows fitting in an int; the largest that gets here is 1234.
      EXPECT_EQ(FormatNumber(static_cast<int>(c.value), c.pattern), c.expected);
    }
  }
  EXPECT_EQ("Points: 250*1=" + FormatNumber(250, "### ##0"), "Points: 250*1= 250");
}

// A float is formatted from its value rounded to seven significant digits, not from the longer
// digits that show once it is widened to double. The first two lines format the same 0.1f both
// ways to show the difference.
TEST(FormatNumber, FloatTakesSevenSignificantDigits) {
  EXPECT_EQ(FormatNumber(0.1f, "0.000000000"), "0.100000000");
  EXPECT_EQ(FormatNumber(static_cast<double>(0.1f), "0.000000000"), "0.100000001");
  // 16777216 has eight digits: rounding to seven leaves 1677722, and a zero fills the last place.
  EXPECT_EQ(FormatNumber(16777216.0f, "0"), "16777220");
  EXPECT_EQ(FormatNumber(2.675f, "0.00"), "2.68");  // stored as 2.67499995...
  EXPECT_EQ(FormatNumber(-0.0001f, "0.00"), "0.00");
  EXPECT_EQ(FormatNumber(1.5f, "### ##0.0 m"), " 1.5 m");
}

TEST(FormatNumber, ExtremeValues) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // The lowest int64 has no positive counterpart in its own type, so code that simply negates it
  // before writing digits would overflow.
  EXPECT_EQ(FormatNumber(kMin, "0"), "-9223372036854775808");
  EXPECT_EQ(FormatNumber(kMin, "### ##0"), "-9223372036854775 808");
  EXPECT_EQ(FormatNumber(kMax, "### ##0"), "9223372036854775 807");
  EXPECT_EQ(PlainInteger(kMin), "-9223372036854775808");
  EXPECT_EQ(PlainInteger(kMax), "9223372036854775807");
  EXPECT_EQ(PlainInteger(0), "0");
  EXPECT_EQ(PlainInteger(-7), "-7");

  constexpr double kInf = std::numeric_limits<double>::infinity();
  // A value that is not finite replaces the whole text, so the pattern's "$" is gone as well.
  EXPECT_EQ(FormatNumber(std::nan(""), "$0.00"), "NaN");
  EXPECT_EQ(FormatNumber(kInf, "$0.00"), "Infinity");
  EXPECT_EQ(FormatNumber(-kInf, "$0.00"), "-Infinity");
  EXPECT_EQ(FormatNumber(std::numeric_limits<float>::quiet_NaN(), "0"), "NaN");
  EXPECT_EQ(FormatNumber(-std::numeric_limits<float>::infinity(), "0"), "-Infinity");

  // The largest double is about 1.797693134862316e308, which makes 309 digits. Only 15 significant
  // ones are kept, 179769313486232, and zeros follow from index 15 on.
  const std::string huge = FormatNumber(std::numeric_limits<double>::max(), "0");
  EXPECT_EQ(huge.size(), 309u);
  EXPECT_EQ(huge.substr(0, 16), "1797693134862320");
  EXPECT_EQ(huge.find_first_not_of('0', 15), std::string::npos);
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::denorm_min(), "0.00"), "0.00");
  // The smallest double is about 4.940656458e-324, so 323 zeros follow the point before its first
  // digit. The pattern's 330 decimals leave room for seven digits, 4940656. At two decimals, as in
  // the line before, it is plain zero.
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::denorm_min(), std::string("0.").append(330, '0')),
            std::string("-0.").append(323, '0').append("4940656"));
}

TEST(FormatNumber, LongPatterns) {
  EXPECT_EQ(FormatNumber(1.5, std::string("0.").append(2000, '0')), std::string("1.5").append(1999, '0'));
  EXPECT_EQ(FormatNumber(7, std::string(3000, '#')), "7");
  EXPECT_EQ(FormatNumber(7, std::string(3000, '0')), std::string(2999, '0').append("7"));
  // The first point is the decimal point and, with no decimals after it, disappears. The other 999
  // are literal text behind the digit.
  EXPECT_EQ(FormatNumber(1, std::string(1000, '.')), std::string("1").append(999, '.'));
  // With no digit slot only the pattern's text comes out, and the minus sign is dropped too.
  EXPECT_EQ(FormatNumber(-1.0, std::string(1000, 'x')), std::string(1000, 'x'));
}

// Whatever the grouping, the digits must survive: format, then read back.
TEST(FormatNumber, RandomPatternsRoundTripThroughReadNumber) {
  // The fixed seed makes each run draw the same patterns and values, so a failure can be repeated.
  std::mt19937_64 rng(20240611);
  const char kSlots[] = {'0', '#', ' '};
  for (int round = 0; round < 2000; ++round) {
    std::string pattern;
    const int wholeLen = static_cast<int>(rng() % 12);
    for (int i = 0; i < wholeLen; ++i) pattern.push_back(kSlots[rng() % 3]);
    // An empty or all-space whole part gets a '0'. A pattern without slots prints only its own
    // text, as 42 with "Meter" does, and nothing could be read back.
    if (pattern.find_first_of("0#") == std::string::npos) pattern.push_back('0');
    if (rng() % 2) {
      pattern.push_back('.');
      const int fracLen = static_cast<int>(rng() % 5);
      for (int i = 0; i < fracLen; ++i) pattern.push_back(kSlots[rng() % 3]);
    }
    // The random shift spreads the values over many lengths, from one digit to sixteen. The
    // remainder keeps them below 2^53 in size, where a double holds each integer exactly, so the
    // comparison at the end can be exact.
    std::int64_t value = static_cast<std::int64_t>(rng() >> (rng() % 64)) % (std::int64_t{1} << 53);
    if (rng() % 2) value = -value;
    // Zero in a pattern of '#' slots gives no digits at all, and ReadNumber refuses a text without
    // digits.
    if (value == 0) value = 1;

    // The value stays an int64 here: the double overload keeps 15 significant digits, too few for
    // values near 2^53, which have 16.
    const std::string text = FormatNumber(value, pattern);
    SCOPED_TRACE(pattern + " -> " + text);
    const auto back = ReadNumber(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, static_cast<double>(value));
  }
}

// The whole text must be a number: an optional leading minus, digits with spaces between or before
// them, and at most one point. At least one digit is required, so "-" and "." give nullopt, while
// ".50" is 0.5.
TEST(ReadNumber, Texts) {
  const struct {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"  25", 25.0},
      {"1 000", 1000.0},
      {"-1 234.50", -1234.5},
      {"1234 567.89", 1234567.89},
      {".50", 0.5},
      {"007", 7.0},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"abc", std::nullopt},
      {"  25 Meter", std::nullopt},
      {"$1.00", std::nullopt},
      {"12a", std::nullopt},
      {"1.2.3", std::nullopt},
      {"--5", std::nullopt},
      {"5-", std::nullopt},
      {"1e5", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"+5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(ReadNumber(c.text), c.expected);
  }
  EXPECT_EQ(ReadNumber(std::string(400, '9')), std::nullopt);  // beyond any double
  // A value too small for a double reads as 0.0, whereas one too large is refused.
  EXPECT_EQ(ReadNumber(std::string("0.").append(400, '0').append("1")), 0.0);
}

// Ties go to the even neighbour: 0.125 at two decimals is 12.5 hundredths and becomes 0.12, where
// FormatNumber writes 0.13. Negative decimals round left of the point, so 125 at -1 is 12.5 tens
// and becomes 120. Extreme counts must not break the scaling: a huge one leaves the value alone,
// and a hugely negative one gives 0.
TEST(RoundToDecimals, HalfGoesToEven) {
  const struct {
    double value;
    int decimals;
    double expected;
  } cases[] = {
      {0.0625, 2, 0.06}, {0.0675, 2, 0.07}, {0.125, 2, 0.12}, {0.375, 2, 0.38}, {-0.625, 2, -0.62},
      {2.5, 0, 2.0},     {3.5, 0, 4.0},     {-2.5, 0, -2.0},  {1.26, 1, 1.3},   {125, -1, 120},
      {135, -1, 140},    {1.0, 400, 1.0},   {1e300, 20, 1e300}, {5.0, -400, 0.0}, {5.0, INT_MIN, 0.0},
      {7.25, INT_MAX, 7.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.decimals));
    EXPECT_EQ(RoundToDecimals(c.value, c.decimals), c.expected);
  }
  // NaN compares unequal even to itself, so it cannot be a table row.
  EXPECT_TRUE(std::isnan(RoundToDecimals(std::nan(""), 2)));
}

// Hue is a fraction of a full turn, so green is 1/3. Red with 0.25 blue lies 0.25/6 short of the
// turn, at about 0.958. Greys have no hue and report 0.
TEST(Hsv, FromRgb) {
  const struct {
    Color rgb;
    Hsv expected;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 1}},
      {{0, 1, 0}, {1.0f / 3, 1, 1}},
      {{0, 0, 1}, {2.0f / 3, 1, 1}},
      {{1, 0, 1}, {5.0f / 6, 1, 1}},
      {{1, 0, 0.25f}, {1 - 0.25f / 6, 1, 1}},  // hue just below a full turn
      {{0.5f, 0.5f, 0.5f, 0.2f}, {0, 0, 0.5f}},
      {{0, 0, 0}, {0, 0, 0}},
      {{0.5f, 0.25f, 0.25f}, {0, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rgb.r) + "," + std::to_string(c.rgb.g) + "," + std::to_string(c.rgb.b));
    const Hsv got = RgbToHsv(c.rgb);
    EXPECT_NEAR(got.h, c.expected.h, 1e-6f);
    EXPECT_NEAR(got.s, c.expected.s, 1e-6f);
    EXPECT_NEAR(got.v, c.expected.v, 1e-6f);
  }
}

// Hue times six picks the sector: 0.4875 * 6 = 2.925 is in sector 2, where green is full and blue
// has risen to 0.925.
TEST(Hsv, ToRgb) {
  const struct {
    Hsv hsv;
    Color expected;
  } cases[] = {
      {{0, 1, 1}, {1, 0, 0}},
      {{1, 1, 1}, {1, 0, 0}},  // a full turn is red again
      {{0.5f, 1, 1}, {0, 1, 1}},
      {{0.4875f, 1, 1}, {0, 1, 0.925f}},
      {{1.0f / 6, 1, 1}, {1, 1, 0}},
      {{0.75f, 0.5f, 0.8f}, {0.6f, 0.4f, 0.8f}},
      {{0.3f, 0, 0.5f}, {0.5f, 0.5f, 0.5f}},
      {{-0.25f, 1, 1}, {0.5f, 0, 1}},  // wraps like 0.75
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hsv.h) + "," + std::to_string(c.hsv.s) + "," + std::to_string(c.hsv.v));
    const Color got = HsvToRgb(c.hsv.h, c.hsv.s, c.hsv.v);
    EXPECT_NEAR(got.r, c.expected.r, 1e-6f);
    EXPECT_NEAR(got.g, c.expected.g, 1e-6f);
    EXPECT_NEAR(got.b, c.expected.b, 1e-6f);
    EXPECT_EQ(got.a, 1.0f);
  }
  // A NaN hue must still give a defined colour, the same red as hue 0.
  const Color fromNan = HsvToRgb(std::nanf(""), 1, 1);
  EXPECT_EQ(fromNan, Color(1, 0, 0));
}

// Steps of 1/8 are exact in a float, so differences come from the conversions alone. Alpha is not
// compared, because HsvToRgb returns 1 whatever went in.
TEST(Hsv, RoundTripOverColourGrid) {
  for (int r = 0; r <= 8; ++r) {
    for (int g = 0; g <= 8; ++g) {
      for (int b = 0; b <= 8; ++b) {
        const Color c(r / 8.0f, g / 8.0f, b / 8.0f, 0.5f);
        const Hsv hsv = RgbToHsv(c);
        ASSERT_GE(hsv.h, 0.0f);
        // The bound is strict: a full turn must come back as hue 0, not 1.
        ASSERT_LT(hsv.h, 1.0f);
        const Color back = HsvToRgb(hsv.h, hsv.s, hsv.v);
        EXPECT_NEAR(back.r, c.r, 1e-5f);
        EXPECT_NEAR(back.g, c.g, 1e-5f);
        EXPECT_NEAR(back.b, c.b, 1e-5f);
      }
    }
  }
}

}  // namespace
}  // namespace engine
