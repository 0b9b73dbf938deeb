/*
 * Renders queued sound entries into the device's buffers. Each fill first honours a cut, then
 * plays tone after tone, taking the next entry when one ends, and leaves silence once the queue is
 * empty.
 */
#include "platform/sound_stream.h"

#include <algorithm>

#include "platform/sound_queue.h"
#include "platform/square_wave.h"

namespace platform {

bool SoundStream::begin_next_entry(std::int64_t at) {
  const std::optional<SoundEntry> entry = take_sound_entry();
  if (!entry) {
    in_run_ = false;  // idle: the next entry starts a run of its own
    return false;
  }
  if (!in_run_) {
    in_run_ = true;
    run_first_ = at;
    run_length_ = 0;
  }
  // Both ends come from the run's total, so rounding never adds up: entries of 2048 counts each
  // end at samples 75, 151 and 227 of the run.
  const std::int64_t first = run_first_ + sample_at(run_length_);
  run_length_ += entry->length * counts_per_player_tick;
  tone_ = Tone{entry->frequency, first, run_first_ + sample_at(run_length_)};
  return true;
}

void SoundStream::fill(std::span<std::int16_t> out) {
  if (take_sound_cut()) {
    tone_.reset();
    in_run_ = false;
  }
  const std::int64_t end = position_ + static_cast<std::int64_t>(out.size());
  std::int64_t at = position_;
  while (at < end && (tone_ || begin_next_entry(at))) {
    const std::int64_t until = std::min(end, tone_->end);
    render_square_wave(tone_->frequency, at - tone_->first, out.subspan(at - position_, until - at));
    at = until;
    if (at == tone_->end) tone_.reset();
  }
  std::fill(out.begin() + (at - position_), out.end(), std::int16_t{0});
  position_ = end;
}

}  // namespace platform
