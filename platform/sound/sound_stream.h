// The sound queue as one continuous stream of samples, for an audio device.
//
// The stream follows the player's timeline a fixed lag behind it: an entry
// plays at its place on the timeline, shifted by the lag, for exactly its
// length, and entries that follow each other on the timeline follow each
// other in the samples with no gap. The lag is what lets the game queue the
// next tone of a sweep when the last one ends on the timeline and still be in
// time for the device, which fills its buffers ahead of what it plays. The
// mapping from timeline to samples is set when a tone reaches an idle stream
// and kept while the sound goes on, so lengths never drift. Runs on the
// device's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/host.h"

namespace platform {

// About 12 ms at 44,100 Hz: more than a device buffer plus the game's wake-up.
constexpr std::int64_t stream_lag_samples = 512;

// After this much silence (a second) the stream is idle: its device may wait
// for the next entry instead of filling silence in real time.
constexpr std::int64_t idle_after_samples = 44'100;

class SoundStream {
 public:
  // A device whose buffers are filled less regularly (the page's, on the
  // game's own thread) takes a longer lag.
  explicit SoundStream(std::int64_t lag_samples = stream_lag_samples) : lag_(lag_samples) {}

  void fill(std::span<std::int16_t> out);
  // Nothing sounding or waiting in the stream, and a second of silence filled.
  bool idle() const { return !tone_ && position_ - silent_from_ >= idle_after_samples; }

 private:
  struct Tone {
    int frequency = 0;
    std::int64_t first = 0, end = 0;  // samples
  };

  bool take_next_tone(std::int64_t at);

  std::int64_t lag_;
  std::int64_t position_ = 0;     // samples filled so far
  std::int64_t silent_from_ = 0;  // the end of the last tone filled
  std::optional<Tone> tone_;   // sounding, or waiting for its first sample
  // The sample at which the timeline's anchor time falls.
  bool anchored_ = false;
  std::int64_t anchor_sample_ = 0;
  TimerCount anchor_time_ = 0;
};

}  // namespace platform
