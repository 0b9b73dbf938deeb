// The window's host when it records a session or replays one: the stepped
// clock (platform/script/stepped_host.h) run on the host's clock, so that the game
// sees time and keys only at moments a script names.
//
// Recording, the window's key presses wait in an inbox and reach the game at
// the next of those moments: as a tick is reached or, in a wait a key may end,
// at once; each handing over is a line of the recording. A quit (close,
// SIGTERM) takes effect as the next tick is reached and is recorded as a stop
// there, so the recording ends where the game did.
//
// Replaying, the script's keys reach the game at their moments, in real time;
// the person's keys do nothing but Esc, which ends the replay like a close.
//
// A pause stops the game's time in both, as the window's own host does.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/recording_file.h"
#include "platform/script/script.h"
#include "platform/script/script_schedule.h"
#include "platform/script/stepped_host.h"
#include "platform/sdl/timed_wake.h"
#include "platform/sdl/window_link.h"

namespace platform::sdl {

class SteppedWindowHost final : public SteppedHost, public WindowLink {
 public:
  // Records into `recording`, starting now at the host's time of day.
  explicit SteppedWindowHost(RecordingFile& recording, TimerCount start_time_of_day);
  // Replays the script, which must outlive the host, from its start time
  // (noon when it names none).
  explicit SteppedWindowHost(const Script& script);

  void present(const Screen& screen) override { hand_over(screen); }

  void press(std::string key, bool repeat) override;
  void request_quit() override;
  void set_paused(bool paused) override;

 private:
  void reach_tick(std::int64_t tick) override;
  std::optional<TimerCount> hand_over_keys(TimerCount until) override;
  void pass_until(TimerCount until) override;

  // With the lock held: the game's time now (the paused time left out), and
  // a wait until it comes to `counts` or until `woken()` holds (what it says
  // at the end).
  TimerCount counts_now() const;
  template <typename Woken>
  bool wait_for_moment(TimerCount counts, Woken woken);
  // With the lock held: the inbox, all of it, into the game's queue; the
  // presses it took.
  std::vector<std::string> hand_over_inbox();
  void play_keys(const ScriptCommand& command);

  const std::chrono::steady_clock::time_point start_;
  RecordingFile* recording_ = nullptr;
  std::optional<ScriptSchedule> schedule_;

  TimedWake wake_;  // guards the inbox and the quit request
  struct Press {
    std::string key;
    bool repeat;
  };
  std::deque<Press> inbox_;
  bool quit_ = false;
  bool paused_ = false;
  std::chrono::steady_clock::time_point paused_at_;
  std::chrono::steady_clock::duration paused_total_{};
};

}  // namespace platform::sdl
