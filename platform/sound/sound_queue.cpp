#include "platform/sound/sound_queue.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/pacing.h"
#include "platform/sound/music_state.h"

namespace platform {

namespace {

// The game thread's own state.
std::deque<ScheduledEntry> timeline;  // started or due to start, not yet ended
std::vector<SoundEntry> held;         // queued while the player was idle; they start together
bool keeping_played = false;
std::vector<ScheduledEntry> played;

// The entries set off for an audio device, shared with its thread. A device
// that stalls falls no further behind than the ring holds.
struct DeviceFeed {
  std::mutex lock;
  std::condition_variable fed;  // the device waits on it in silence
  bool attached = false;
  bool cut = false;
  int held_off = 0;
  std::array<ScheduledEntry, 64> ring;
  std::size_t first = 0, count = 0;

  void push(ScheduledEntry entry) {
    if (count == ring.size()) {
      first = (first + 1) % ring.size();
      --count;
    }
    ring[(first + count++) % ring.size()] = entry;
  }
  void clear() { first = count = 0; }
};
DeviceFeed feed;

void forget_ended(TimerCount now) {
  while (!timeline.empty() && timeline.front().end <= now) timeline.pop_front();
}

bool waiting(const ScheduledEntry& scheduled, TimerCount now) { return scheduled.start > now; }

int waiting_count(TimerCount now) {
  const auto scheduled = std::count_if(timeline.begin(), timeline.end(),
                                       [&](const ScheduledEntry& entry) { return waiting(entry, now); });
  return static_cast<int>(held.size() + scheduled);
}

void schedule(SoundEntry entry, TimerCount start) {
  const ScheduledEntry scheduled{entry, start, start + entry.length * counts_per_player_tick};
  timeline.push_back(scheduled);
  if (keeping_played) played.push_back(scheduled);
  const std::lock_guard guard(feed.lock);
  if (!feed.attached) return;
  feed.push(scheduled);
  feed.fed.notify_all();
}

}  // namespace

void queue_sound(SoundEntry entry) {
  for (;;) {
    const TimerCount now = host().now();
    forget_ended(now);
    if (waiting_count(now) < sound_queue_capacity) break;
    if (!held.empty()) {
      start_sound_player();  // a full queue sets the player off
      continue;
    }
    const auto next = std::find_if(timeline.begin(), timeline.end(),
                                   [&](const ScheduledEntry& scheduled) { return waiting(scheduled, now); });
    wait_until(next->start, false);
  }
  if (timeline.empty())
    held.push_back(entry);
  else
    schedule(entry, timeline.back().end);
}

void start_sound_player() {
  if (held.empty()) return;
  // Entries are only held while the player is idle: the first starts now.
  TimerCount start = host().now();
  for (const SoundEntry& entry : held) {
    schedule(entry, start);
    start = timeline.back().end;
  }
  held.clear();
}

void wait_until_sound_played() {
  forget_ended(host().now());
  if (!timeline.empty()) wait_until(timeline.back().end, false);
}

void stop_sound() {
  const TimerCount now = host().now();
  held.clear();
  timeline.clear();
  while (!played.empty() && waiting(played.back(), now)) played.pop_back();
  if (!played.empty()) played.back().end = std::min(played.back().end, now);
  const std::lock_guard guard(feed.lock);
  feed.clear();
  feed.cut = true;
  feed.fed.notify_all();
}

void keep_played_entries() { keeping_played = true; }

const std::vector<ScheduledEntry>& played_entries() { return played; }

void attach_sound_device(bool attached) {
  const std::lock_guard guard(feed.lock);
  feed.attached = attached;
  feed.clear();
  feed.cut = false;
  feed.fed.notify_all();
}

bool wait_for_sound_entry(std::chrono::milliseconds longest) {
  std::unique_lock guard(feed.lock);
  return feed.fed.wait_for(guard, longest,
                           [] { return !feed.attached || feed.held_off > 0 || feed.count > 0 || feed.cut; });
}

void hold_off_sound_device(bool hold) {
  const std::lock_guard guard(feed.lock);
  feed.held_off += hold ? 1 : -1;
  feed.fed.notify_all();
}

bool take_sound_cut() {
  const std::lock_guard guard(feed.lock);
  return std::exchange(feed.cut, false);
}

std::optional<ScheduledEntry> take_sound_entry() {
  const std::lock_guard guard(feed.lock);
  // The device takes a new entry only once the last one has ended, so a cut
  // still pending has nothing left to cut: the feed was emptied with it.
  feed.cut = false;
  if (feed.count == 0) return std::nullopt;
  const ScheduledEntry entry = feed.ring[feed.first];
  feed.first = (feed.first + 1) % feed.ring.size();
  --feed.count;
  return entry;
}

bool sound_entries_waiting() {
  const std::lock_guard guard(feed.lock);
  return feed.count > 0;
}

void reset_sound() {
  timeline.clear();
  held.clear();
  keeping_played = false;
  played.clear();
  music_state = {};
  const std::lock_guard guard(feed.lock);
  feed.clear();
  feed.cut = false;
}

}  // namespace platform
