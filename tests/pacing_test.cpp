#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/random_state.h"
#include "platform/services.h"

TEST(Random, FirstDrawFromTheStartState) {
  platform::random_state = platform::initial_random_state;
  EXPECT_FLOAT_EQ(random_unit(), 11837123.0f / 16777216.0f);
  EXPECT_EQ(platform::random_state, 11837123u);
}
