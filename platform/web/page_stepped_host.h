// The page's host: the stepped clock (platform/script/stepped_host.h) run on
// the page's real clock (PageHost), so that the game sees time and keys only
// at moments a script names, as the window's host when it records.
//
// Recording (always, unless the page replays): the page's key presses wait
// in PageHost's queue and reach the game at the next of those moments, as a
// tick is reached or, in a wait a key may end, at once; each handing over is
// a line of the session's recording, which the page can share.
//
// Replaying: the script's keys reach the game at their moments, in real
// time; the person's keys do nothing but Esc, which leaves the replay. At the
// script's stop the picture stays as it is. The script may grow while it
// plays: the game never reaches a tick beyond the last one known whole, and
// waits there until more comes (real time then stands still for it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/script/script.h"
#include "platform/script/script_schedule.h"
#include "platform/script/stepped_host.h"
#include "platform/web/page_host.h"

namespace platform::web {

class PageSteppedHost final : public SteppedHost {
 public:
  // Records the session from now, at the page's time of day; the recording's
  // header names `made_by`.
  PageSteppedHost(PageHost& page, const std::string& made_by);
  // Replays `script` from its start time (noon when it names none), every
  // tick up to `known_through` known.
  PageSteppedHost(PageHost& page, Script script, std::int64_t known_through = largest_tick);

  void wait(TimerCount deadline, bool wake_on_key) override;
  void present(const Screen& screen) override { page_.present(screen); }
  const Frame& frame() const { return page_.frame(); }

  // A key press on the page.
  void press_from_page(std::string key);
  // The page's clock stands still while paused, and so does the game's.
  void set_paused(bool paused) { page_.set_paused(paused); }

  bool replaying() const { return schedule_.has_value(); }
  bool replay_ended() const { return replay_ended_; }
  // The session's recording so far, ending with a stop at the next tick.
  std::string recording() const;

  // More of a growing script: its next commands, in order, none before a
  // tick already reached, and the last tick now known whole.
  void extend(std::vector<ScriptCommand> commands, std::int64_t known_through);

 private:
  void reach_tick(std::int64_t tick) override;
  std::optional<TimerCount> hand_over_keys(TimerCount until) override;
  void pass_until(TimerCount until) override;

  // The page's clock less the time spent waiting for a growing script.
  TimerCount real_now() { return page_.now() - stalled_; }
  void sleep_until(TimerCount moment, bool wake_on_key) { page_.wait(moment + stalled_, wake_on_key); }
  std::vector<std::string> hand_over_presses();
  void play_keys(const ScriptCommand& command);
  [[noreturn]] void hold_at_the_end();
  // Whether something happens as the next tick is reached.
  bool next_tick_acts();

  PageHost& page_;
  std::string recording_;
  Script script_;
  std::optional<ScriptSchedule> schedule_;
  std::int64_t known_through_ = largest_tick;
  TimerCount stalled_ = 0;
  TimerCount wait_deadline_ = 0;
  bool replay_ended_ = false;
};

}  // namespace platform::web
