/*
 * Fills the audio device's buffers from the entries the player sets off. An anchor pairs one
 * moment of the timeline with one sample of the stream, and tones are placed relative to it, so
 * their spacing survives buffer borders. A tone longer than a buffer stays in tone_ for the next
 * fill.
 */
#include "platform/sound/sound_stream.h"

#include <algorithm>

#include "platform/sound/sound_queue.h"
#include "platform/sound/square_wave.h"

namespace platform {

bool SoundStream::take_next_tone(std::int64_t at) {
  const std::optional<ScheduledEntry> entry = take_sound_entry();
  if (!entry) return false;
  auto place = [&](TimerCount time) { return anchor_sample_ + sample_at(time - anchor_time_); };
  // A tone too late for its place (or the device far behind) starts afresh,
  // the lag after the samples being filled now.
  if (!anchored_ || place(entry->start) < at || place(entry->start) > at + 2 * lag_) {
    anchored_ = true;
    anchor_time_ = entry->start;
    // With lag_ 1000 and at 5000 the tone starts at 6000; later tones keep this anchor while they
    // land within at to at + 2000.
    anchor_sample_ = at + lag_;
  }
  tone_ = Tone{entry->entry.frequency, place(entry->start), place(entry->end)};
  return true;
}

void SoundStream::fill(std::span<std::int16_t> out) {
  // Dropping the anchor too makes the next tone start afresh after the cut.
  if (take_sound_cut()) {
    tone_.reset();
    anchored_ = false;
  }
  const std::int64_t end = position_ + static_cast<std::int64_t>(out.size());
  std::int64_t at = position_;
  auto silence_until = [&](std::int64_t until) {
    std::fill(out.begin() + (at - position_), out.begin() + (until - position_), std::int16_t{0});
    at = until;
  };
  while (at < end && (tone_ || take_next_tone(at))) {
    if (tone_->first > at) {
      silence_until(std::min(end, tone_->first));
      continue;
    }
    const std::int64_t until = std::min(end, tone_->end);
    render_square_wave(tone_->frequency, at - tone_->first, out.subspan(at - position_, until - at));
    at = until;
    silent_from_ = at;
    if (at == tone_->end) tone_.reset();
  }
  silence_until(end);
  position_ = end;
}

}  // namespace platform
