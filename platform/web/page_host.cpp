#include "platform/web/page_host.h"

#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/frame/display_colour.h"
#include "platform/sound/sound_queue.h"

namespace platform::web {

namespace {

// The local time of day in hundredths of a second.
EM_JS(double, local_centiseconds_of_day, (), {
  const now = new Date();
  const seconds = (now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds();
  return seconds * 100 + Math.floor(now.getMilliseconds() / 10);
});

// Sleeps for about ms milliseconds (a negative ms: with no timer), or until
// the page wakes the game when wakeable is set: at a key press, or at the end
// of a pause (both call Module.turfwickWake).
EM_ASYNC_JS(void, sleep_on_page, (double ms, int wakeable), {
  await new Promise(resolve => {
    const done = () => {
      clearTimeout(timer);
      Module.turfwickWake = null;
      resolve();
    };
    const timer = ms >= 0 ? setTimeout(done, ms) : undefined;
    if (wakeable) Module.turfwickWake = done;
  });
});

EM_JS(void, show_on_canvas, (const std::uint8_t* rgba), { Module.turfwickShow(rgba); });

// The page's audio sleeps through long silences; new entries wake it.
EM_JS(void, wake_the_sound, (), {
  if (Module.turfwickWakeSound) Module.turfwickWakeSound();
});

EM_JS(void, wake_the_game, (), {
  if (Module.turfwickWake) Module.turfwickWake();
});

TimerCount time_of_day_at_start() {
  const auto centiseconds = static_cast<TimerCount>(local_centiseconds_of_day());
  return centiseconds / 100 * timer_hz + centiseconds % 100 * timer_hz / 100;
}

double ms_of_counts(TimerCount counts) { return static_cast<double>(counts) * 1000.0 / timer_hz; }

// The picture as the canvas takes it: 320 x 200 RGBA.
std::array<std::uint8_t, screen_width * screen_height * 4> rgba;

}  // namespace

PageHost::PageHost() : start_ms_(emscripten_get_now()), start_time_of_day_(time_of_day_at_start()) {}

double PageHost::game_ms() const {
  return (paused_ ? paused_at_ms_ : emscripten_get_now()) - start_ms_ - paused_total_ms_;
}

TimerCount PageHost::now() {
  // Microseconds apart, so that nothing overflows in a long run.
  const auto us = static_cast<std::int64_t>(game_ms() * 1000.0);
  return us / 1'000'000 * timer_hz + us % 1'000'000 * timer_hz / 1'000'000;
}

void PageHost::wait(TimerCount deadline, bool wake_on_key) {
  if (sound_entries_waiting()) wake_the_sound();
  // A timer may fire a little early: sleep again for the rest.
  for (;;) {
    if (wake_on_key && !keys_.empty()) return;
    if (paused_) {
      sleep_on_page(-1, true);
      continue;
    }
    const TimerCount left = deadline - now();
    if (left <= 0) return;
    sleep_on_page(std::ceil(ms_of_counts(left)), wake_on_key);
  }
}

void PageHost::set_paused(bool paused) {
  if (paused == paused_) return;
  const double at = emscripten_get_now();
  if (paused)
    paused_at_ms_ = at;
  else
    paused_total_ms_ += at - paused_at_ms_;
  paused_ = paused;
  // A wait that began before the pause sleeps to a deadline that has moved.
  wake_the_game();
}

void PageHost::present(const Screen& screen) {
  // The game often draws what is already there (the match clock, every
  // frame): the canvas is drawn only when the picture changes.
  if (screen.pixels == frame_.pixels && screen.palette == frame_.palette && shown_once_) return;
  shown_once_ = true;
  frame_.pixels = screen.pixels;
  frame_.palette = screen.palette;
  std::array<std::array<std::uint8_t, 4>, 256> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb6& entry = screen.palette[i];
    colours[i] = {displayed_component(entry.red), displayed_component(entry.green),
                  displayed_component(entry.blue), 255};
  }
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
    const auto& colour = colours[screen.pixels[i]];
    std::copy(colour.begin(), colour.end(), rgba.begin() + 4 * i);
  }
  show_on_canvas(rgba.data());
}

void PageHost::press(std::string key) {
  keys_.push(std::move(key));
  wake_the_game();
}

}  // namespace platform::web
