// The text and number functions.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "platform/services.h"
#include "tests/drawing_support.h"

using testing_support::stop_message;

// Positions count from 1. In this title the T of TURFWICK is character 8, so a part from 8 with a
// count of 100 gives the 13 characters that are left: counts past the end are cut, not refused.
TEST(TextFunctions, Parts) {
  const Text title = "KORVAL TURFWICK ZETA";
  ASSERT_EQ(text_length(title), 20);
  EXPECT_EQ(middle_part(title, 1, 7), "KORVAL ");
  EXPECT_EQ(middle_part(title, 8, 100), "TURFWICK ZETA");
  EXPECT_EQ(middle_part(title, 20, 1), "A");
  // Starting one past the last character is allowed and gives an empty text, while a start of 0 is
  // a misuse that stops the program.
  EXPECT_EQ(middle_part(title, 21, 1), "");
  EXPECT_EQ(middle_part(title, 3, 0), "");
  EXPECT_EQ(left_part(title, 6), "KORVAL");
  EXPECT_EQ(left_part(title, 99), title);
  EXPECT_EQ(left_part(title, 0), "");
  EXPECT_EQ(right_part("12:34:56", 2), "56");
  EXPECT_EQ(right_part("56", 9), "56");
  EXPECT_EQ(right_part("56", 0), "");
  EXPECT_EQ(text_length(""), 0);
}

TEST(TextFunctions, CharTextCoversAllCodes) {
  EXPECT_EQ(char_text(0), std::string(1, '\0'));
  EXPECT_EQ(char_text(13), "\r");
  EXPECT_EQ(char_text(255), "\xFF");
  // The explicit length 2 is needed: built from the literal alone, the string would end at its
  // leading zero byte.
  EXPECT_EQ(char_text(0) + char_text(72), std::string("\0H", 2));
}

TEST(TextFunctions, MisusesStop) {
  // Each lambda has a type of its own; std::function gives them one type so that they can share an
  // array.
  const std::function<void()> misuses[] = {
      [] { char_text(256); },         [] { char_text(-1); },
      [] { left_part("AB", -1); },    [] { right_part("AB", -1); },
      [] { middle_part("AB", 0, 1); }, [] { middle_part("AB", 1, -1); },
  };
  for (const auto& misuse : misuses) EXPECT_EQ(stop_message(misuse), "Illegal function call");
}

// Blanks are skipped even between digits, D marks an exponent as E does, and an exponent without
// digits is dropped, so "1E" is 1. A text that does not start with a number gives 0. The
// comparison is exact, so "0.1" must give the double nearest to 0.1.
TEST(TextFunctions, TextValueReadsTheNumberAtTheStart) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"56", 56},     {"07", 7},         {"  12", 12},     {"1 2", 12},     {"-3.5", -3.5}, {"+4", 4},
      {"1E3", 1000},  {"2.5D-1", 0.25},  {"1e+2", 100},    {"1E", 1},       {"3E+", 3},     {"12AB", 12},
      {"", 0},        {"ABC", 0},        {".", 0},         {"-", 0},        {".5", 0.5},    {"1.2.3", 1.2},
      {"--5", 0},     {"5-3", 5},        {"1e-999", 0},    {"0.1", 0.1},    {"12:34", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(text_value(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(stop_message([] { text_value("1E999"); }), "Overflow");
  // This exponent has more digits than an integer type holds, and must still end as an overflow
  // and not wrap round to some smaller exponent.
  EXPECT_EQ(stop_message([] { text_value("-99999999999999999999E999999999999999999999"); }), "Overflow");
}

// Floors go towards minus infinity, so -2.5 gives -3 where cutting off the fraction would give -2.
TEST(TextFunctions, WholePartFloors) {
  const float cases[][2] = {{2.7f, 2}, {3, 3}, {-2.5f, -3}, {-0.1f, -1}, {0.99f, 0}};
  for (const auto& c : cases) EXPECT_EQ(whole_part(c[0]), c[1]) << c[0];
}

// text_value reads with strtod, which the browser's C++ library has; it must
// read every number as std::from_chars does, out of range included.
TEST(TextFunctions, TextValueReadsAsFromCharsDoes) {
  std::mt19937 random(12);
  const auto digits = [&](int most) {
    // A length of 0 is possible, so some numbers lack the digits before the point, after it, or
    // both.
    std::string text(std::uniform_int_distribution<int>(0, most)(random), '0');
    for (char& c : text) c = static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int i = 0; i < 200'000; ++i) {
    std::string number = random() % 3 == 0 ? "-" : "";
    number.append(digits(25));
    if (random() % 2) number.append(".").append(digits(25));
    if (random() % 2) {
      const char* signs[] = {"", "+", "-"};
      // Exponents run to 699 either way, well past the range of a double at both ends.
      number.append("e").append(signs[random() % 3]).append(std::to_string(random() % 700));
    }
    double expected = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), expected);
    (void)end;
    if (error == std::errc::result_out_of_range) {
      // from_chars reports too large and too small with the same error. The long double tells them
      // apart: "1e400" reads as something huge or infinite, "1e-400" as something near 0.
      const bool too_large = std::fabs(std::strtold(number.c_str(), nullptr)) > 1;
      if (too_large) {
        ASSERT_EQ(stop_message([&] { text_value(number); }), "Overflow") << number;
        continue;
      }
      // A number too small for a double counts as plain 0 without its sign, so "-1e-400" must give
      // +0.
      expected = 0;
    } else if (error != std::errc()) {
      expected = 0;
    }
    const double value = text_value(number);
    // The signs are compared apart because -0.0 == 0.0 holds, and the next check would miss a lost
    // or added minus.
    ASSERT_EQ(std::signbit(value), std::signbit(expected)) << number;
    ASSERT_TRUE(value == expected) << number << ": " << value << ", not " << expected;
  }
}
