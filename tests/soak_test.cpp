// The soak in the suite: whole program runs with a random player and random
// start times, every rule of tests/soak/invariants.h checked at each tick.
// turfwick-soak runs many more by hand (see the README).
#include <gtest/gtest.h>

#include "tests/soak/whole_run.h"

namespace {

constexpr int runs_per_batch = 32;

class SoakBatch : public testing::TestWithParam<int> {};

}  // namespace

TEST_P(SoakBatch, EveryRunKeepsTheRulesAndEndsByQuit) {
  soak::RunCounts all;
  for (int i = 0; i < runs_per_batch; ++i) {
    const auto seed = static_cast<std::uint64_t>(GetParam() * runs_per_batch + i);
    const soak::RunFigures run = soak::run_whole_program(seed);
    EXPECT_EQ(run.failure, "") << "seed " << seed;
    all += run.counts;
  }
  // The batch went through what the soak is for.
  EXPECT_GT(all.full_times, 0);
  EXPECT_GT(all.midnights, 0);
  EXPECT_GT(all.keys_lost, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakBatch, testing::Range(0, 8));

TEST(Soak, TheSameSeedGivesTheSameRun) {
  const soak::RunFigures first = soak::run_whole_program(5);
  soak::run_whole_program(6);
  const soak::RunFigures again = soak::run_whole_program(5);
  EXPECT_EQ(again.digest, first.digest);
  EXPECT_EQ(again.counts.ticks, first.counts.ticks);
  EXPECT_EQ(again.counts.keys_pressed, first.counts.keys_pressed);
  EXPECT_NE(soak::run_whole_program(6).digest, first.digest);
}
