// The window's own wait on the X connection: what another thread pushes ends
// it, the time ends it, and an event Xlib read while the window drew is not
// left behind until something else comes. It needs an X server:
// script.event_wait runs these under its own Xvfb (elsewhere they skip).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>

#include "platform/sdl/event_wait.h"

using namespace std::chrono_literals;
using platform::sdl::EventWait;
using platform::sdl::XConnection;
using std::chrono::steady_clock;

namespace {

class EventWaitOnX : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("TURFWICK_X_TESTS")) GTEST_SKIP() << "needs an X server: run by script.event_wait";
    // The window's surface as the game's window has it: X11's own, not OpenGL's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A loaded X server was seen to refuse a new connection for a moment,
    // right after the test before closed its own: try again a few times.
    int initialised = -1;
    for (int attempt = 0; attempt < 5 && initialised != 0; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(200ms);
      initialised = SDL_Init(SDL_INIT_VIDEO);
    }
    ASSERT_EQ(initialised, 0) << SDL_GetError();
    window_ = SDL_CreateWindow("wait", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    ASSERT_NE(SDL_GetWindowSurface(window_), nullptr) << SDL_GetError();
    const auto connection = XConnection::of(window_);
    ASSERT_TRUE(connection) << "not on X11";
    events_.emplace(connection);
    user_event_ = SDL_RegisterEvents(1);
    SDL_Event event;
    while (events_->wait_until(steady_clock::now() + 200ms, event)) {
    }  // the window's own first events
  }

  void TearDown() override {
    events_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void push_user_event() {
    SDL_Event event{};
    event.type = user_event_;
    ASSERT_TRUE(events_->push(event));
  }

  SDL_Window* window_ = nullptr;
  std::optional<EventWait> events_;
  Uint32 user_event_ = 0;
};

TEST_F(EventWaitOnX, EachPushFromAnotherThreadEndsTheWait) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const auto delay = std::chrono::microseconds(random() % 2000);
    std::thread pusher([&] {
      std::this_thread::sleep_for(delay);
      push_user_event();
    });
    SDL_Event event;
    const bool woken = events_->wait_until(steady_clock::now() + 10s, event);
    pusher.join();
    ASSERT_TRUE(woken) << "round " << round << ": the push did not end the wait";
    ASSERT_EQ(event.type, user_event_) << "round " << round;
  }
}

TEST_F(EventWaitOnX, TheTimeEndsAWaitWithNothingToTake) {
  const auto until = steady_clock::now() + 150ms;
  SDL_Event event;
  EXPECT_FALSE(events_->wait_until(until, event));
  EXPECT_GE(steady_clock::now(), until);
}

TEST_F(EventWaitOnX, AnEventXlibReadWhileTheWindowDrewIsTakenAtOnce) {
  // As a frame handed over does: a push wakes the waiting window, which
  // pumps, takes the event and draws.
  std::thread pusher([&] {
    std::this_thread::sleep_for(100ms);
    push_user_event();
  });
  SDL_Event event;
  const bool woken = events_->wait_until(steady_clock::now() + 10s, event);
  pusher.join();
  ASSERT_TRUE(woken);
  ASSERT_EQ(event.type, user_event_);

  // Another client resizes the window: the X server tells the window's
  // connection. Drawing then waits for a reply, and Xlib reads that news on
  // the way, leaving nothing on the connection to wake a wait.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XResizeWindow(other, info.info.x11.window, 400, 300);
  XSync(other, False);
  XCloseDisplay(other);
  SDL_UpdateWindowSurface(window_);

  bool resized = false;
  const auto until = steady_clock::now() + 2s;
  while (!resized && events_->wait_until(until, event)) {
    resized = event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
  }
  EXPECT_TRUE(resized) << "the resize waited on the connection, unseen";
}

}  // namespace
