// The page's backend under the services: the browser's monotonic clock, key
// presses from the page, and the picture drawn on its canvas.
//
// Everything runs on the page's one thread. The game's waits give it back to
// the browser (ASYNCIFY): a wait sleeps to its deadline, or until a key press
// when it may wake on one, and the page's events run meanwhile.
//
// While paused the game's time stands still, as in the window: now() gives
// the moment of the pause until it ends, and a wait sleeps until then.
#pragma once

#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/key_queue.h"

namespace platform::web {

// What the canvas shows: the pixels and the palette, taken together.
struct Frame {
  decltype(Screen::pixels) pixels{};
  Palette palette{};
};

class PageHost final : public Host {
 public:
  // The time of day is read once, here, from the browser's local clock; from
  // then on it runs on the monotonic clock, as in the window.
  PageHost();

  TimerCount now() override;
  TimerCount start_time_of_day() override { return start_time_of_day_; }
  void wait(TimerCount deadline, bool wake_on_key) override;
  std::optional<std::string> take_key() override { return keys_.pop(); }
  bool keys_waiting() const { return !keys_.empty(); }
  void present(const Screen& screen) override;

  // The page's side: a key press, from the page's key handler.
  void press(std::string key);
  void set_paused(bool paused);
  // The last frame presented.
  const Frame& frame() const { return frame_; }

 private:
  // The game's time in milliseconds: since the start, less the time paused.
  double game_ms() const;

  const double start_ms_;
  const TimerCount start_time_of_day_;
  KeyQueue keys_;
  Frame frame_;
  bool shown_once_ = false;
  bool paused_ = false;
  double paused_at_ms_ = 0, paused_total_ms_ = 0;
};

}  // namespace platform::web
