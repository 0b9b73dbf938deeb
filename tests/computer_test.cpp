// The computer's choice: its plans, its weighted draws and its corner rule,
// seen through the probes it reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "match/computer.h"
#include "match/state.h"
#include "platform/random_state.h"
#include "platform/services.h"
#include "tests/play_fixture.h"

using namespace play_fixture;

namespace {

constexpr float X = side1;  // a blocked probe
constexpr float o = 191;    // a free one

// Sets the generator so that its next random_unit returns numerator / 2^24.
void next_random_is(std::uint32_t numerator) {
  constexpr std::uint32_t multiplier = 16'598'013u, increment = 12'820'163u, mask = 0xFF'FFFFu;
  std::uint32_t inverse = multiplier;  // Newton's iteration for the inverse modulo 2^24
  for (int i = 0; i < 5; ++i) inverse *= 2 - multiplier * inverse;
  platform::random_state = ((numerator - increment) * inverse) & mask;
}

float choice(const NearProbes& probes, float far_left = o, float far_right = o) {
  set_near_probes(probes);
  probe_far_left = far_left;
  probe_far_right = far_right;
  move_direction = 0;
  choose_computer_move();
  return move_direction;
}

// How often each direction comes out as the first move after seeding, over
// many seeds taken from the tick clock as the game takes its own.
std::map<float, double> shares(const NearProbes& probes, int moves = 8000) {
  std::map<float, int> counts;
  for (int i = 0; i < moves; ++i) {
    seed_random(static_cast<float>(30000 + i * 0.0549));
    ++counts[choice(probes)];
  }
  std::map<float, double> result;
  for (const auto& [direction, count] : counts) result[direction] = static_cast<double>(count) / moves;
  return result;
}

TEST(ComputerMove, AtAFreshPointItGoesUpLeftUpRightOrUpByOneHalfOneQuarter) {
  const auto got = shares(fresh_point);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NEAR(got.at(5), 0.25, 0.03);
  EXPECT_NEAR(got.at(6), 0.50, 0.03);
  EXPECT_NEAR(got.at(2), 0.25, 0.03);
  EXPECT_EQ(computer_plan, 1);
}

TEST(ComputerMove, BlockedDirectionsDropOutAndTheOthersKeepTheirWeights) {
  const auto forward = shares({o, o, o, X, o, o, o, o});  // up-right blocked
  ASSERT_EQ(forward.size(), 2u);
  EXPECT_NEAR(forward.at(5), 0.5, 0.03);
  EXPECT_NEAR(forward.at(2), 0.5, 0.03);

  const auto backward = shares({X, X, X, X, X, o, o, o});  // nothing up or sideways
  ASSERT_EQ(backward.size(), 3u);
  EXPECT_NEAR(backward.at(4), 0.25, 0.03);
  EXPECT_NEAR(backward.at(7), 0.50, 0.03);
  EXPECT_NEAR(backward.at(8), 0.25, 0.03);

  const auto sideways = shares({o, X, X, X, o, o, o, o});
  ASSERT_EQ(sideways.size(), 2u);
  EXPECT_NEAR(sideways.at(1), 0.5, 0.03);
  EXPECT_NEAR(sideways.at(3), 0.5, 0.03);
}

TEST(ComputerMove, DrawsRoundHalvesToTheEvenNeighbour) {
  struct Case {
    std::uint32_t numerator;  // of the first random value, over 2^24
    NearProbes probes;
    float direction, draw;
  };
  const Case cases[] = {
      {0, fresh_point, 5, 1},
      {1u << 22, fresh_point, 5, 1},        // r = 1/4: r x 2 = 0.5 rounds to 0
      {(1u << 22) + 1, fresh_point, 6, 2},  // just above
      {(3u << 22) - 1, fresh_point, 6, 2},  // just below
      {3u << 22, fresh_point, 2, 3},        // r = 3/4: r x 2 = 1.5 rounds to 2
      {1u << 23, {o, X, X, X, o, o, o, o}, 1, 1},        // r = 1/2: r x 1 = 0.5 rounds to 0
      {(1u << 23) + 1, {o, X, X, X, o, o, o, o}, 3, 2},  // just above
      {1u << 22, {X, X, X, X, X, o, o, o}, 4, 1},
      {(1u << 22) + 1, {X, X, X, X, X, o, o, o}, 7, 2},
      {3u << 22, {X, X, X, X, X, o, o, o}, 8, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numerator);
    next_random_is(c.numerator);
    EXPECT_EQ(choice(c.probes), c.direction);
    EXPECT_EQ(computer_draw, c.draw);
  }
}

TEST(ComputerMove, PlansAndTheCornerRule) {
  struct Case {
    const char* what;
    NearProbes probes;  // left, up-left, up, up-right, right, down-right, down, down-left
    float far_left, far_right;
    float plan, direction;
  };
  const Case cases[] = {
      {"only up free", {X, X, o, X, X, X, X, X}, o, o, 1, 2},
      {"only up-left free", {X, o, X, X, X, X, X, X}, o, o, 1, 5},
      {"up before sideways and down", {o, X, X, o, o, o, o, o}, o, o, 1, 6},
      {"only left free", {o, X, X, X, X, X, X, X}, o, o, 2, 1},
      {"left, with down open, away from the touchline", {o, X, X, X, X, o, o, o}, o, o, 2, 1},
      {"left at x = 20 turns to down", {o, X, X, X, X, X, o, X}, surround, o, 3, 4},
      {"left at x = 20 with no way down", {o, X, X, X, X, X, X, X}, surround, o, 2, 1},
      {"right at x = 180 turns to down-left", {X, X, X, X, o, X, X, o}, o, surround, 3, 8},
      {"right at x = 180 with no way down", {X, X, X, X, o, X, X, X}, o, surround, 2, 3},
      {"far left of another colour", {o, X, X, X, X, X, o, X}, white, o, 2, 1},
      {"the far probe on the other side does not count", {o, X, X, X, X, X, o, X}, o, surround, 2, 1},
      {"only down-left free", {X, X, X, X, X, X, X, o}, o, o, 3, 8},
      {"only down-right free", {X, X, X, X, X, o, X, X}, o, o, 3, 7},
  };
  platform::random_state = 0x13579B;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(choice(c.probes, c.far_left, c.far_right), c.direction);
    EXPECT_EQ(computer_plan, c.plan);
  }
}

TEST(ComputerMove, TheCornerRuleNeedsTheOtherSideBlocked) {
  // Both sides open at x = 20: a left draw stays a left move.
  platform::random_state = 0x0BEEF1;
  for (int i = 0; i < 200; ++i) {
    const float direction = choice({o, X, X, X, o, o, o, o}, surround, o);
    EXPECT_TRUE(direction == 1 || direction == 3) << direction;
  }
}

}  // namespace
