// The window's backend under the services: the host's monotonic clock, key
// presses from the window, and the picture handed over to the window.
//
// The game thread calls now(), wait(), take_key(), present() and check_quit();
// the window's thread calls press(), request_quit(), set_paused() and
// take_frame(). They share only the key queue, the quit request, the pause
// and the last presented frame.
//
// While paused the game's time stands still: now() gives the moment of the
// pause until the pause ends, and the game's waits last until then. The
// paused time is simply absent from the game's clock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/key_queue.h"
#include "platform/sdl/window_link.h"

namespace platform::sdl {

// Exact conversions between the host's nanoseconds and timer counts.
TimerCount counts_in(std::chrono::nanoseconds elapsed);             // rounded down
std::chrono::nanoseconds time_of_counts(TimerCount counts);         // rounded up
TimerCount time_of_day_counts(const std::tm& local, std::chrono::nanoseconds subsecond);
// The time of day now, in timer counts since midnight, local time.
TimerCount time_of_day_now();

class RealHost final : public Host, public WindowLink {
 public:
  // The time of day is read once, here; from then on it runs on the
  // monotonic clock, so a stepped system clock cannot stall the game.
  RealHost();

  TimerCount now() override;  // any thread
  TimerCount start_time_of_day() override { return start_time_of_day_; }
  void wait(TimerCount deadline, bool wake_on_key) override;
  std::optional<std::string> take_key() override { return keys_.pop(); }
  void present(const Screen& screen) override { hand_over(screen); }
  void check_quit() override;

  // The window's side.
  // A key's auto-repeat is dropped while a press waits (see KeyQueue).
  void press(std::string key, bool repeat = false) override;
  void request_quit() override;
  void set_paused(bool paused) override;

 private:
  const std::chrono::steady_clock::time_point start_;
  const TimerCount start_time_of_day_;

  // The game's time: since the start, less the time spent paused.
  std::chrono::nanoseconds game_elapsed(std::chrono::steady_clock::time_point at) const;

  KeyQueue keys_;
  std::atomic<bool> quit_{false};
  mutable std::mutex wake_mutex_;  // also guards the pause
  std::condition_variable wake_;
  bool paused_ = false;
  std::chrono::steady_clock::time_point paused_at_;
  std::chrono::nanoseconds paused_total_{0};
};

}  // namespace platform::sdl
