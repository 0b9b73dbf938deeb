// The characters print_number writes.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/draw/number_format.h"
#include "tests/drawing_support.h"

TEST(NumberFormat, SevenSignificantDigitsWithASignPlaceAndATrailingBlank) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {3, " 3 "},
      {56, " 56 "},
      {90, " 90 "},
      {0, " 0 "},
      {-0.0f, " 0 "},
      {-2, "-2 "},
      {12.5f, " 12.5 "},
      {0.5f, " .5 "},
      {0.05f, " .05 "},
      {0.1f, " .1 "},                   // the float is 0.100000001...
      {1.0f / 3, " .3333333 "},
      {2.0f / 3, " .6666667 "},
      {0.19999999f, " .2 "},            // rounding up carries through the nines
      {1234566.5f, " 1234567 "},        // a dropped 5 rounds up, not to even
      {123456.7f, " 123456.7 "},
      {100, " 100 "},
      {1234567, " 1234567 "},
      {9999999, " 9999999 "},
      {10000000, " 1E+07 "},
      {12345678, " 1.234568E+07 "},
      {-1.5e20f, "-1.5E+20 "},
      {0.0000001f, " .0000001 "},
      {0.00000001f, " 1E-08 "},
      {0.000000012f, " 1.2E-08 "},
      {1e-30f, " 1E-30 "},
      {std::numeric_limits<float>::max(), " 3.402823E+38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.value;
}

TEST(NumberFormat, InfinityAndNotANumberAreAnOverflow) {
  using testing_support::stop_message;
  EXPECT_EQ(stop_message([] { format_number(std::numeric_limits<float>::infinity()); }), "Overflow");
  EXPECT_EQ(stop_message([] { format_number(std::numeric_limits<float>::quiet_NaN()); }), "Overflow");
}

// The exact digits come from the C library's printf, which the browser's C++
// library also has; they must be std::to_chars's, digit for digit.
TEST(NumberFormat, TheCLibraryPrintsAFloatsExactDigitsAsToCharsDoes) {
  const auto check = [](float value) {
    char printed[160], converted[160];
    std::snprintf(printed, sizeof printed, "%.120e", static_cast<double>(value));
    const auto end = std::to_chars(converted, converted + sizeof converted, value, std::chars_format::scientific, 120);
    ASSERT_EQ(std::string(printed), std::string(converted, end.ptr)) << value;
  };
  // Every 4099th bit pattern of the positive floats, subnormals included.
  for (std::uint64_t bits = 1; bits < 0x7F80'0000u; bits += 4099) check(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  for (float value : {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                      std::numeric_limits<float>::max(), 0.1f, 0.5f, 1.0f / 3, 1234566.5f, 9999999.5f})
    check(value);
}
