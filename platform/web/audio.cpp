#include "platform/web/audio.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <span>

#include "platform/sound/sound_queue.h"
#include "platform/sound/sound_stream.h"

namespace {

// The script processor's buffer: 256 samples, about 6 ms, as the window's
// device; the stream's lag covers it and the game's wake-up.
constexpr int sound_buffer_samples = 256;
// The page's audio is filled on the game's thread, between its steps, and a
// browser may ask for several buffers at once: the stream plays the
// timeline about 46 ms behind, so that the next tone of a sweep is queued in
// time for its place, right after the last.
constexpr std::int64_t page_lag_samples = 2048;

platform::SoundStream stream{page_lag_samples};
std::array<std::int16_t, sound_buffer_samples> samples;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void turfwick_attach_sound(int attached) {
  stream = platform::SoundStream{page_lag_samples};
  platform::attach_sound_device(attached != 0);
}

EMSCRIPTEN_KEEPALIVE const std::int16_t* turfwick_fill_sound(int count) {
  stream.fill(std::span(samples).first(static_cast<std::size_t>(std::clamp(count, 0, sound_buffer_samples))));
  return samples.data();
}

EMSCRIPTEN_KEEPALIVE int turfwick_sound_waiting() { return platform::sound_entries_waiting() ? 1 : 0; }

}
