/*
 * Tests the text-to-number conversions and the truth-word check against tables of inputs and
 * expected results, where an empty optional means the conversion must fail. Each output starts at
 * 7, so a test can tell whether a failed call touched it. The float test compares a large set of
 * random decimals with strtod bit for bit, once with a point and once with a comma as the
 * separator.
 */
#include "base/conversions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace zered {
namespace {

// Wraps TryStrToInt as an optional widened to int64_t, so one table can hold in-range results and
// failures alike; after a failure it also checks that the output was left at 7.
std::optional<int64_t> Int32(std::string_view text) {
  int32_t value = 7;
  if (!TryStrToInt(text, value)) {
    EXPECT_EQ(value, 7) << "failure changed the value for " << text;
    return std::nullopt;
  }
  return value;
}

// Does what Int32 does, for TryStrToInt64, but does not check the value after a failure.
std::optional<int64_t> Int64(std::string_view text) {
  int64_t value = 7;
  if (!TryStrToInt64(text, value)) return std::nullopt;
  return value;
}

TEST(TryStrToIntTest, AcceptsTheSystemsIntegerForms) {
  // The cases cover signs, leading blanks, the $ and x hex prefixes, trailing text and both edges
  // of the 32-bit range; "$7FFFFFFF" is accepted while "$80000000" fails, so hex text is
  // range-checked like decimal and is not taken as a negative bit pattern.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"42", 42},
      {"  -42", -42},
      {"+7", 7},
      {"007", 7},
      {"$1F", 31},
      {"x1f", 31},
      {"-0X10", -16},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"42 ", std::nullopt},
      {"4 2", std::nullopt},
      {"12A", std::nullopt},
      {"1.0", std::nullopt},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648LL},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Int32(text), expected) << text;
}

TEST(TryStrToInt64Test, CoversTheFullRange) {
  EXPECT_EQ(Int64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(Int64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(Int64("9223372036854775808"), std::nullopt);
  // A sign is accepted ahead of the $ prefix, and the negated hex magnitude lands exactly on
  // INT64_MIN instead of failing as too large.
  EXPECT_EQ(Int64("-$8000000000000000"), INT64_MIN);
  EXPECT_EQ(Int64("  -42"), -42);
}

TEST(TryStrToFloatTest, AcceptsOnlyTheGivenSeparator) {
  struct Case {
    const char* text;
    char separator;
    std::optional<double> value;
  };
  // The given separator is the only decimal mark accepted, and blanks may pad either side; hex,
  // inf, nan, grouping and overflow fail, while an underflow such as 1E-400 is accepted as 0.
  const Case cases[] = {
      {"1234.50", '.', 1234.5},
      {"     1234.50", '.', 1234.5},
      {"1234.50  ", '.', 1234.5},
      {"1,5", ',', 1.5},
      {"1,5", '.', std::nullopt},
      {"1.5", ',', std::nullopt},
      {"-2.5E3", '.', -2500},
      {"+2.5e-3", '.', 0.0025},
      {".5", '.', 0.5},
      {"5.", '.', 5},
      {".", '.', std::nullopt},
      {"", '.', std::nullopt},
      {"1E", '.', std::nullopt},
      {"E5", '.', std::nullopt},
      {"12A", '.', std::nullopt},
      {"1 000", '.', std::nullopt},
      {"1,000.5", '.', std::nullopt},
      {"0x10", '.', std::nullopt},
      {"inf", '.', std::nullopt},
      {"nan", '.', std::nullopt},
      {"1E400", '.', std::nullopt},
      {"-1E400", '.', std::nullopt},
      {"1E-400", '.', 0},
      {"  0000000000000000000000000000000000000000000000000000000000000000012.5  ", '.', 12.5},
  };
  for (const Case& c : cases) {
    // The value is read only when ok is true, so a failure shows as nullopt whatever the call left
    // in value.
    double value = 7;
    const bool ok = TryStrToFloat(c.text, c.separator, value);
    EXPECT_EQ(ok ? std::optional<double>(value) : std::nullopt, c.value)
        << c.text << " with " << c.separator;
  }
}

// Plain decimals, the amounts of the tables, are converted without strtod: the result must
// be strtod's to the last bit, on both sides of every rounding step.
TEST(TryStrToFloatTest, DecimalsGiveTheNearestDoubleAsStrtodDoes) {
  // strtod reads '.' as the decimal mark only in the C locale, so the bit comparison means
  // something only there.
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  // A fixed seed gives the same 200000 random texts on every run.
  std::mt19937_64 random(2017);
  // These hand-picked texts are ones where rounding to the nearest double is easy to get wrong,
  // plus negative zero, which memcmp tells apart from positive zero.
  std::vector<std::string> texts = {"9007199254740992",
                                    "9007199254740993",
                                    "9007199254740991.5",
                                    "0.1",
                                    "0.3",
                                    "2.675",
                                    "1.005",
                                    "1000000000000000.125",
                                    "-0",
                                    "-0.0",
                                    "0.000000000000000000001",
                                    "1234567890123456789",
                                    "12345678901234567890",
                                    "4503599627370496.5",
                                    "4503599627370497.5"};
  for (int i = 0; i < 200000; ++i) {
    // Each random text has 1 to 19 digits, a minus sign one time in five, and a point at one of
    // digits+1 places; point == digits inserts no point, so whole numbers are tested too. With
    // digits 3 and point 1, "123" becomes "12.3".
    const int digits = 1 + static_cast<int>(random() % 19);
    std::string text = random() % 5 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    const auto point = random() % (digits + 1);
    if (point < static_cast<uint64_t>(digits)) text.insert(text.size() - point, ".");
    texts.push_back(text);
  }
  int wrong = 0;
  for (const std::string& text : texts) {
    double ours = 7;
    ASSERT_TRUE(TryStrToFloat(text, '.', ours)) << text;
    const double theirs = std::strtod(text.c_str(), nullptr);
    // memcmp compares bit patterns, so -0 against 0 counts as wrong; every mismatch is counted in
    // wrong, but only the first nine are reported.
    if (std::memcmp(&ours, &theirs, sizeof ours) != 0 && ++wrong < 10) {
      ADD_FAILURE() << text << ": " << ours << " against strtod's " << theirs;
    }
    double comma = 7;
    std::string with_comma = text;
    // The same digits with a comma as the separator must give the same bits, so the point, when
    // there is one, is swapped for a comma.
    if (const size_t at = with_comma.find('.'); at != std::string::npos) with_comma[at] = ',';
    ASSERT_TRUE(TryStrToFloat(with_comma, ',', comma)) << with_comma;
    if (std::memcmp(&comma, &theirs, sizeof comma) != 0 && ++wrong < 10) {
      ADD_FAILURE() << with_comma << " with \",\": " << comma;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(IsTrueTextTest, KnowsTheTruthWords) {
  // The truth words are accepted in the letter cases shown, as is any nonzero integer in a form
  // TryStrToInt reads, $ hex and leading blanks included; a trailing blank, a zero or a decimal
  // point gives false.
  for (const char* text : {"Y", "yes", "t", "True", "1", "-1", "$10", " 5"}) {
    EXPECT_TRUE(IsTrueText(text)) << text;
  }
  for (const char* text : {"", "N", "no", "false", "0", "00", "YES ", "on", "ja", "1.0"}) {
    EXPECT_FALSE(IsTrueText(text)) << text;
  }
}

}  // namespace
}  // namespace zered
