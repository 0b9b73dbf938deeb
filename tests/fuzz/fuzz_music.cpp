// play_music on any text: it queues notes and pauses that a player can
// sound, or stops with "Illegal function call"; it never crashes or hangs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/services.h"
#include "platform/sound/sound_queue.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The lowest note is octave 0's C (66 Hz), the highest octave 6's B.
bool playable(const platform::ScheduledEntry& scheduled) {
  const auto& entry = scheduled.entry;
  const bool frequency = entry.frequency == 0 || (entry.frequency >= 66 && entry.frequency <= 7902);
  return frequency && entry.length >= 1 && entry.length <= 65'535 && scheduled.end > scheduled.start;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::VirtualClock clock;
  platform::reset_sound();  // the settings of a program start
  platform::keep_played_entries();
  try {
    play_music(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const platform::ProgramEnd& end) {
    if (end.message != "Illegal function call") fuzz_support::fault();
    fuzz_support::expect_service_stop(end);
  }
  const auto& played = platform::played_entries();
  for (std::size_t i = 0; i < played.size(); ++i) {
    if (!playable(played[i])) fuzz_support::fault();
    if (i > 0 && played[i].start < played[i - 1].end) fuzz_support::fault();  // one voice: never two at once
  }
  return 0;
}
