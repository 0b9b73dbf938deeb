// sound_tone: one tone, or silence, for a number of clock ticks.
#include <algorithm>

#include "platform/pacing.h"
#include "platform/services.h"
#include "platform/sound/music_state.h"
#include "platform/sound/sound_queue.h"

void sound_tone(Whole frequency, float duration_ticks) {
  platform::count_call();
  // 0 is silence; above 32767 Whole has already stopped with "Overflow".
  const int hertz = frequency.value();
  if (hertz != 0 && hertz < 37) platform::stop("Illegal function call");
  // The duration must round to 0..65535 (65535.5 rounds up).
  if (!(duration_ticks >= 0.0f && duration_ticks < 65535.5f)) platform::stop("Illegal function call");
  if (duration_ticks == 0.0f) {
    platform::stop_sound();
    return;
  }
  if (music_state.mode == MusicMode::foreground) platform::wait_until_sound_played();
  const std::int32_t units = std::min(to_int(static_cast<double>(duration_ticks) * 22), 65'535);
  // A duration too short for one unit sounds nothing.
  if (units > 0) platform::queue_sound({hertz, platform::player_ticks(units)});
  platform::start_sound_player();
}
