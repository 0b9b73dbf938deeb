// The sound queue as one continuous stream of samples, for an audio device.
//
// Entries that follow each other play back to back, each for exactly its
// length: sample boundaries are worked out from the run's start in timer
// counts, so lengths never drift. An entry that reaches an idle stream starts
// at the next sample asked for. Runs on the device's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/host.h"

namespace platform {

class SoundStream {
 public:
  void fill(std::span<std::int16_t> out);

 private:
  struct Tone {
    int frequency = 0;
    std::int64_t first = 0, end = 0;  // samples
  };

  bool begin_next_entry(std::int64_t at);

  std::int64_t position_ = 0;  // samples filled so far
  std::optional<Tone> tone_;
  // Back-to-back entries: the sample where the run began, and the timer
  // counts from there to the end of its latest entry.
  bool in_run_ = false;
  std::int64_t run_first_ = 0;
  TimerCount run_length_ = 0;
};

}  // namespace platform
