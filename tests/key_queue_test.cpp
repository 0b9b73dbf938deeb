// The key queue: as many presses as the PC keyboard buffer holds, and a held
// key's auto-repeat only when nothing waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_queue.h"

namespace {

struct Press {
  std::string key;
  bool repeat = false;
};

std::vector<std::string> drained(platform::KeyQueue& queue) {
  std::vector<std::string> keys;
  while (auto key = queue.pop()) keys.push_back(*key);
  return keys;
}

}  // namespace

TEST(KeyQueue, HoldsFifteenPressesAndARepeatOnlyWhenNothingWaits) {
  std::vector<Press> burst;
  for (int i = 0; i < 3000; ++i) burst.push_back({std::string(1, static_cast<char>('a' + i % 26))});
  std::vector<std::string> first_fifteen;
  for (int i = 0; i < 15; ++i) first_fifteen.push_back(burst[i].key);
  const struct {
    const char* name;
    std::vector<Press> presses;
    std::vector<std::string> kept;
  } cases[] = {
      {"a burst of 3,000", burst, first_fifteen},
      {"a repeat into an empty queue", {{"x", true}}, {"x"}},
      {"repeats behind a waiting press", {{"x"}, {"x", true}, {"x", true}}, {"x"}},
      {"a new press behind a waiting repeat", {{"x", true}, {"\x1b"}}, {"x", "\x1b"}},
  };
  for (const auto& c : cases) {
    platform::KeyQueue queue;
    for (const auto& press : c.presses) queue.push(press.key, press.repeat);
    EXPECT_EQ(drained(queue), c.kept) << c.name;
  }
}

TEST(KeyQueue, AHeldKeyGivesOnePressEachTimeTheGameTakesOne) {
  platform::KeyQueue queue;
  int taken = 0;
  queue.push("x");
  for (int repeat = 0; repeat < 100; ++repeat) {
    queue.push("x", true);
    if (repeat % 10 == 9) taken += queue.pop().has_value();  // the game takes a key now and then
  }
  EXPECT_EQ(taken, 10);
  EXPECT_TRUE(queue.empty());  // no backlog of repeats behind the last one taken
}
