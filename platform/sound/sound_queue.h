// The sound queue and its player.
//
// The game thread queues entries; the player sounds them one after the other,
// each for exactly its length. The player keeps its time as a timeline in
// timer counts: an entry that reaches an idle player starts when the player
// is started, one queued behind others starts where the previous one ends.
// Every wait of the game thread for the player is a wait_until the start or
// end of an entry, so it runs on the virtual clock headless, and a request to
// quit ends it at once in the window.
//
// An audio device (platform/sdl/audio.cpp) sounds the same entries, at their
// places on the timeline, through a SoundStream, taking them from a small
// feed: the one piece of state shared with another thread. Without a device the timeline alone is
// the player, and the timing is the same.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host.h"

namespace platform {

// Entries waiting to be played; the one sounding is no longer in the queue.
constexpr int sound_queue_capacity = 38;

struct SoundEntry {
  int frequency = 0;        // hertz; 0 is silence
  std::int32_t length = 0;  // player ticks
};

// Tones and notes are measured in units of 1.5 player ticks.
constexpr std::int32_t player_ticks(std::int32_t units) { return std::min(units + units / 2, 65'535); }

// The game thread's side.
void queue_sound(SoundEntry entry);  // waits while the queue is full
void start_sound_player();           // sets off what was queued while the player was idle
void wait_until_sound_played();      // until the last entry queued has ended
void stop_sound();                   // cuts the entry sounding and empties the queue

// An entry as the player schedules it; end falls short of start + length
// when the entry was cut.
struct ScheduledEntry {
  SoundEntry entry;
  TimerCount start = 0, end = 0;
};

// From now on, every entry the player starts is kept, in order, for the
// recording (platform/sound/sound_recording.cpp).
void keep_played_entries();
const std::vector<ScheduledEntry>& played_entries();

// The audio device's side, called from its own thread.
void attach_sound_device(bool attached);
// True once after stop_sound: the device drops the entry it is sounding.
bool take_sound_cut();
// Blocks the device's thread for at most `longest`, until an entry is set off,
// a cut comes, the device is detached or held off; true when one of them came.
// Lets a device in silence sleep instead of asking for silence every buffer.
bool wait_for_sound_entry(std::chrono::milliseconds longest);
// While held off, the device does not wait: hold it off before any call that
// must take the device's own lock, which it keeps while it waits.
void hold_off_sound_device(bool hold);
// The next entry the player set off, in order, with its place on the timeline.
std::optional<ScheduledEntry> take_sound_entry();
// True while the player has set off entries the device has not taken yet.
bool sound_entries_waiting();

// Forgets everything queued, played and recorded and resets the music
// settings, as at the start of a program run (for tests).
void reset_sound();

}  // namespace platform
