// The conversion of reals at the services' whole-number arguments: halves to
// even, and "Overflow" exactly where the rounded value leaves the range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <array>

#include "platform/host.h"
#include "platform/screen.h"

namespace {

// Neither below nor above any bound, so a range check written the wrong way round would let it
// through.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// Gives the converted number, or an empty optional when the conversion stops the program. A stop
// with a message other than "Overflow" also gives the empty optional, but fails the test on the
// way.
template <typename Convert>
std::optional<long long> converted(Convert convert) {
  try {
    return convert();
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.message, "Overflow");
    return std::nullopt;
  }
}

// The rule as it reads: round halves to even, then the range.
std::optional<long long> by_the_rule(double value, double low, double high) {
  // std::rint follows the current rounding mode, which by default takes halves to the even
  // neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::rint(value);
  // Written as a negated "inside" so that not-a-number, for which both comparisons are false, is
  // refused before the cast, where it would be undefined behaviour.
  if (!(rounded >= low && rounded <= high)) return std::nullopt;
  return static_cast<long long>(rounded);
}

}  // namespace

// An empty expected value stands for "Overflow". The two ends differ: 2147483647.5 rounds to the
// even 2147483648 and is out, while -2147483648.5 rounds to the even -2147483648 and is still in.
TEST(Whole, ToIntRoundsHalvesToEvenAndStopsOutside32Bits) {
  const struct {
    double value;
    std::optional<long long> expected;
  } cases[] = {
      {0.5, 0},          {1.5, 2},           {2.5, 2},           {-0.5, 0},     {-1.5, -2},       {-2.5, -2},
      {0.49999999, 0},   {2.5000001, 3},     {2147483647.0, 2147483647},        {2147483647.4999, 2147483647},
      {2147483647.5, {}}, {-2147483648.5, -2147483648LL},      {-2147483648.5000005, {}},        {1e300, {}},
      {-infinite, {}},   {infinite, {}},     {not_a_number, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(converted([&] { return to_int(c.value); }), c.expected) << c.value;
}

TEST(Whole, RealsRoundHalvesToEvenAndStopOutside16Bits) {
  const struct {
    double value;
    std::optional<long long> expected;
  } cases[] = {
      {32767.0, 32767}, {32767.4999, 32767}, {32767.5, {}},  {32766.5, 32766}, {-32768.5, -32768},
      {-32768.5001, {}}, {-32767.5, -32768}, {3.5, 4},      {-3.5, -4},       {70000.0, {}},
      {4e9, {}},         {not_a_number, {}},          {infinite, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(converted([&] { return Whole(c.value).value(); }), c.expected) << c.value;
    // The float can lie on the other side of a limit than the double, so its result is worked out
    // anew. Near 32767 floats are 1/512 apart: 32767.4999 becomes 32767.5, which rounds to 32768
    // and overflows.
    const auto as_float = static_cast<float>(c.value);
    EXPECT_EQ(converted([&] { return Whole(as_float).value(); }), by_the_rule(as_float, -32768, 32767)) << as_float;
  }
  EXPECT_EQ(converted([] { return Whole(32767).value(); }), 32767);
  // Whole numbers are not rounded but must pass the same range check.
  EXPECT_EQ(converted([] { return Whole(-32769).value(); }), std::nullopt);
}

TEST(Whole, AgreesWithTheRuleOnRandomReals) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> near_ends(-3, 3);
  for (int i = 0; i < 20000; ++i) {
    // Around the ends and halves of both ranges, and anywhere.
    const double centre = std::array{0.0, 32767.5, -32768.5, 2147483647.5, -2147483648.5}[i % 5];
    // Every seventh value is scaled by up to 2 to the 79th, far beyond both ranges. The others lie
    // within 1.5 of a centre in steps of 1/8, which often hits a half exactly; near 0 and the
    // 16-bit ends the added 1e-9 then moves it just off the half.
    const double value = i % 7 == 0 ? std::ldexp(near_ends(random), static_cast<int>(random() % 80))
                                    : centre + std::round(near_ends(random) * 4) / 8 + (i % 3 == 0 ? 1e-9 : 0);
    ASSERT_EQ(converted([&] { return to_int(value); }), by_the_rule(value, -2147483648.0, 2147483647.0)) << value;
    ASSERT_EQ(converted([&] { return Whole(value).value(); }), by_the_rule(value, -32768, 32767)) << value;
    const auto single = static_cast<float>(value);
    ASSERT_EQ(converted([&] { return Whole(single).value(); }), by_the_rule(single, -32768, 32767)) << single;
  }
}
