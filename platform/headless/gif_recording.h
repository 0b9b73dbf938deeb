// An animated GIF of a run, made as it goes: the screen at every tick
// reached (what a snapshot at that tick shows), a frame each time it changed.
//
// Each frame holds only the rectangle that changed since the frame before,
// in the game's own 256 colours; a change of the palette starts a frame of
// the whole screen with its own colour table. A frame shows for its exact
// length on the 18.2 Hz clock: GIF delays are hundredths of a second, so
// each frame ends at the hundredth nearest to its true end and the rounding
// never adds up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <memory>

#include "platform/frame/frame_buffer.h"
#include "platform/timer.h"

namespace platform {

struct GifOptions {
  int scale = 1;            // each pixel as scale x scale
  std::int64_t from = 0;    // the first tick shown
  std::optional<std::int64_t> to;  // the tick it ends at, else the run's end
  bool loop = true;         // forever, or once
};

class GifRecording {
 public:
  explicit GifRecording(const GifOptions& options);
  ~GifRecording();
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;

  // The screen as tick `tick` is reached, at timer count `moment`.
  void see(std::int64_t tick, TimerCount moment, const Screen& screen);

  // The GIF's bytes, the last frame shown until `end` (the run's end) or
  // the tick `to` if it came; empty when no tick from `from` on was seen.
  std::string finish(TimerCount end);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
