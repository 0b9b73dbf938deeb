// The window's writes beside it: each after the ones asked for before it, on
// a thread other than the one asking; finish() and the end wait for them all.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sdl/background_writes.h"

using platform::sdl::BackgroundWrites;

namespace {

struct Done {
  std::mutex mutex;
  std::vector<int> order;
  void add(int number) {
    const std::lock_guard lock(mutex);
    order.push_back(number);
  }
  std::vector<int> seen() {
    const std::lock_guard lock(mutex);
    return order;
  }
};

TEST(BackgroundWrites, AHeldWriteHoldsOnlyTheWritesAfterItAndFinishWaitsForAll) {
  Done done;
  std::promise<void> let_go;
  std::shared_future<void> held = let_go.get_future().share();
  const auto asking = std::this_thread::get_id();
  BackgroundWrites writes;
  writes.add([&, held] {
    EXPECT_NE(std::this_thread::get_id(), asking);
    held.wait();
    done.add(1);
  });
  for (int number = 2; number <= 4; ++number) writes.add([&, number] { done.add(number); });
  EXPECT_TRUE(done.seen().empty());  // the asking thread went on
  let_go.set_value();
  writes.finish();
  EXPECT_EQ(done.seen(), (std::vector<int>{1, 2, 3, 4}));
}

TEST(BackgroundWrites, TheEndFinishesEveryWriteAskedFor) {
  Done done;
  {
    BackgroundWrites writes;
    for (int number = 1; number <= 50; ++number) writes.add([&, number] { done.add(number); });
  }
  ASSERT_EQ(done.seen().size(), 50u);
  EXPECT_EQ(done.seen().back(), 50);
}

}  // namespace
