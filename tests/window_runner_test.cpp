// How the program in a window ends: the game's end, a stop of the services,
// SIGTERM while the game waits or while it is busy. Each case runs in a child
// process on SDL's offscreen driver, asked for by name.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "platform/host.h"
#include "platform/sdl/window_runner.h"
#include "platform/services.h"

namespace {

[[noreturn]] void run_offscreen(void (*main_program)()) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("XDG_CONFIG_HOME", "/dev/null/no-settings", 1);  // no settings of the person's
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const platform::Game game = {"test", "0", main_program, nullptr, nullptr};
  char name[] = "turfwick";
  char* argv[] = {name, nullptr};
  std::exit(platform::sdl::run_window(1, argv, game));
}

void wait_for_keys_forever() {
  for (;;) poll_key();
}

}  // namespace

class WindowRunner : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(WindowRunner, TheGamesEndIsStatus0) {
  EXPECT_EXIT(run_offscreen([] {
                set_screen_mode();
                end_program();
              }),
              testing::ExitedWithCode(0), "^$");
}

TEST_F(WindowRunner, SigtermEndsAWaitingGameWithStatus0) {
  EXPECT_EXIT(run_offscreen([] {
                set_screen_mode();
                kill(getpid(), SIGTERM);
                wait_for_keys_forever();
              }),
              testing::ExitedWithCode(0), "^$");
}

TEST_F(WindowRunner, SigintEndsABusyGameWithStatus0) {
  // The game never reaches a wait: the program ends without it.
  EXPECT_EXIT(run_offscreen([] {
                set_screen_mode();
                kill(getpid(), SIGINT);
                for (volatile bool busy = true; busy;) {
                }
              }),
              testing::ExitedWithCode(0), "^$");
}

TEST_F(WindowRunner, AStopPrintsItsMessageAndIsStatus1) {
  const struct {
    void (*game)();
    const char* message;
  } cases[] = {
      {[] {
         set_screen_mode();
         platform::stop("Illegal function call");
       },
       "^turfwick: Illegal function call\n$"},
      {[] {
         set_screen_mode();
         throw std::bad_alloc();
       },
       "^turfwick: Out of memory\n$"},
  };
  for (const auto& c : cases) EXPECT_EXIT(run_offscreen(c.game), testing::ExitedWithCode(1), c.message);
}
