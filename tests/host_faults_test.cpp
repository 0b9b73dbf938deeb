// Faults of the host: SIGTERM on every screen of the program in a window, and
// a match that runs across midnight. (tests/scripts/host_faults_window.sh
// closes a real window, takes the audio device away and steps the system
// clock back.)
//
// The window cases run the whole program in a child process on SDL's
// offscreen driver; a helper thread watches the presented picture for the
// screen it wants, pressing keys on the way, and sends SIGTERM there.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/main_program.h"
#include "frontend/palette_setup.h"
#include "match/frame.h"
#include "match/state.h"
#include "platform/host.h"
#include "platform/sdl/real_host.h"
#include "platform/sdl/window_runner.h"
#include "tests/support.h"

namespace {

using platform::sdl::Frame;

int pixel(const Frame& frame, int x, int y) { return frame.pixels[static_cast<std::size_t>(y * 320 + x)]; }

// What each screen shows first.
bool intro_shown(const Frame& f) { return pixel(f, 54, 44) == 4; }                  // the banner's plate
bool title_shown(const Frame& f) { return pixel(f, 54, 44) == 0; }                  // the banner cleared away
bool menu_shown(const Frame& f) { return pixel(f, 0, 35) == 44 && pixel(f, 1, 36) == 210; }  // its frames
bool pitch_shown(const Frame& f) { return pixel(f, 5, 5) == 15; }                   // the outer white line
bool move_halfway(const Frame& f) {                                                 // a line up from the centre
  const int colour = pixel(f, 100, 96);
  return colour == 44 || colour == 53;
}
bool full_time_shown(const Frame& f) { return pixel(f, 47, 87) == 202 && pixel(f, 52, 92) == 0; }  // the box

struct Step {
  bool (*shown)(const Frame&);
  std::vector<std::string> then_press;
};

const std::string enter = "\r", down{'\0', 80}, up{'\0', 72};

// Waits for each step's picture and presses its keys; SIGTERM after the last.
void watch(platform::sdl::RealHost& host, const std::vector<Step>& steps) {
  Frame frame;
  std::uint64_t serial = 0;
  for (const Step& step : steps) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(host.take_frame(frame, serial) && step.shown(frame))) {
      if (std::chrono::steady_clock::now() > give_up) _exit(3);  // the screen never came
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (const auto& key : step.then_press) host.press(key);
  }
  kill(getpid(), SIGTERM);
}

// The program in a window (the game as given) with the watcher beside it; a
// hang ends the child by SIGALRM.
[[noreturn]] void run_and_terminate(const std::function<void()>& game, const std::vector<Step>& steps) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("XDG_CONFIG_HOME", "/dev/null/no-settings", 1);  // no settings of the person's
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  alarm(30);
  // The child runs one case: the game and its steps as the window's game.
  static const std::function<void()>* case_game;
  static const std::vector<Step>* case_steps;
  case_game = &game;
  case_steps = &steps;
  const platform::Game watched = {"test", "0",
                                  [] {
                                    auto& host = dynamic_cast<platform::sdl::RealHost&>(platform::host());
                                    std::thread(watch, std::ref(host), std::cref(*case_steps)).detach();
                                    (*case_game)();
                                  },
                                  nullptr, nullptr};
  char name[] = "turfwick";
  char* argv[] = {name, nullptr};
  std::exit(platform::sdl::run_window(1, argv, watched));
}

// The match clock at 90:00, so that full time comes within two seconds.
void match_near_full_time() {
  set_screen_mode();
  set_palette_colours();
  one_player = 0;
  side1_score = side2_score = 0;
  match_minutes = 90;
  match_seconds = 0;
  play_match();
}

}  // namespace

TEST(HostFaults, SigtermEndsEveryScreenWithStatus0) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* screen;
    std::function<void()> game;
    std::vector<Step> steps;
  } cases[] = {
      {"intro, in a music pause", main_program, {{intro_shown, {}}}},
      {"title", main_program, {{intro_shown, {enter}}, {title_shown, {}}}},
      {"menu", main_program, {{intro_shown, {enter, enter}}, {menu_shown, {}}}},
      {"match", main_program, {{intro_shown, {enter, enter, down, enter}}, {pitch_shown, {}}}},
      {"match, during a move", main_program,
       {{intro_shown, {enter, enter, down, enter}}, {pitch_shown, {up}}, {move_halfway, {}}}},
      {"full time", match_near_full_time, {{full_time_shown, {}}}},
  };
  for (const auto& c : cases)
    EXPECT_EXIT(run_and_terminate(c.game, c.steps), testing::ExitedWithCode(0), "^$") << c.screen;
}

TEST(HostFaults, AMatchRunsOnAcrossMidnightAndEndsAtFullTime) {
  testing_support::TempDir dir;
  // Kick-off at about 23:55:14; midnight is at tick 5461 of the run.
  const auto result = testing_support::run_headless(dir,
                                                    "at 100 key enter\n"
                                                    "at 250 key enter\n"
                                                    "at 260 key down enter\n"
                                                    "at 5400 state before.json\n"
                                                    "at 5520 state after.json\n"
                                                    "at 13300 state not_yet.json\n"
                                                    "at 13500 state full_time.json\n"
                                                    "at 13500 stop\n",
                                                    {"--start", "23:55:00.00"});
  ASSERT_EQ(result.status, 0) << result.err;
  // In steps of the clock: eight to a match minute.
  const auto clock_of = [&](const char* file) {
    const std::string state = testing_support::read_file(dir / file);
    const auto number = [&](const std::string& name) {
      return std::stoi(state.substr(state.find("\"" + name + "\": ") + name.size() + 4));
    };
    return number("match_minutes") * 8 + number("match_seconds") / 8;
  };
  // 120 ticks are 6.6 wall-clock seconds: six or seven steps.
  const int across = clock_of("after.json") - clock_of("before.json");
  EXPECT_TRUE(across == 6 || across == 7) << across;
  const int full_time = 90 * 8 + 1;
  EXPECT_LT(clock_of("not_yet.json"), full_time);
  EXPECT_NE(testing_support::read_file(dir / "full_time.json").find("\"screen\": \"full_time\""), std::string::npos);
  EXPECT_EQ(clock_of("full_time.json"), full_time);
}
