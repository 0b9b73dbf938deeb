#include "platform/web/page_host.h"

#include <emscripten.h>

#include <algorithm>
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

// Only the rectangle that changed is drawn again: the canvas is enlarged
// many times over, and drawing all of it at every frame is most of what the
// page costs.
EM_JS(void, show_on_canvas, (const std::uint8_t* rgba, int x, int y, int width, int height),
      { Module.turfwickShow(rgba, x, y, width, height); });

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

// The smallest rectangle holding every pixel that differs, empty when none.
struct Changed {
  int x = 0, y = 0, width = 0, height = 0;
};
Changed changed_between(const decltype(Screen::pixels)& before, const decltype(Screen::pixels)& after) {
  int left = screen_width, right = -1, top = screen_height, bottom = -1;
  for (int y = 0; y < screen_height; ++y) {
    const auto row = static_cast<std::size_t>(y * screen_width);
    int first = 0;
    while (first < screen_width && before[row + first] == after[row + first]) ++first;
    if (first == screen_width) continue;
    int last = screen_width - 1;
    while (before[row + last] == after[row + last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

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
  // frame): the canvas is drawn only where the picture changes, and all of
  // it when the palette does.
  const bool whole = !shown_once_ || screen.palette != frame_.palette;
  const Changed changed = whole ? Changed{0, 0, screen_width, screen_height} : changed_between(frame_.pixels, screen.pixels);
  if (changed.width == 0) return;
  shown_once_ = true;
  frame_.pixels = screen.pixels;
  frame_.palette = screen.palette;
  std::array<std::array<std::uint8_t, 4>, 256> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb6& entry = screen.palette[i];
    colours[i] = {displayed_component(entry.red), displayed_component(entry.green),
                  displayed_component(entry.blue), 255};
  }
  for (int y = changed.y; y < changed.y + changed.height; ++y) {
    for (int x = changed.x; x < changed.x + changed.width; ++x) {
      const auto at = static_cast<std::size_t>(y * screen_width + x);
      const auto& colour = colours[screen.pixels[at]];
      std::copy(colour.begin(), colour.end(), rgba.begin() + 4 * at);
    }
  }
  show_on_canvas(rgba.data(), changed.x, changed.y, changed.width, changed.height);
}

void PageHost::press(std::string key) {
  keys_.push(std::move(key));
  wake_the_game();
}

}  // namespace platform::web
