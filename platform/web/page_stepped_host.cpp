#include "platform/web/page_stepped_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "platform/script/recording_lines.h"
#include "platform/services.h"

namespace platform::web {

namespace {

constexpr TimerCount noon = 12 * 3600 * timer_hz;
constexpr TimerCount an_hour = 3600 * timer_hz;

// The local date and time as the window's recordings give it.
EM_JS(char*, local_date_and_time, (), {
  const now = new Date(), two = value => String(value).padStart(2, '0');
  const offset = -now.getTimezoneOffset(), hours = Math.floor(Math.abs(offset) / 60);
  const text = now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' + two(now.getDate()) + ' ' +
               two(now.getHours()) + ':' + two(now.getMinutes()) + ':' + two(now.getSeconds()) + ' ' +
               (offset < 0 ? '-' : '+') + two(hours) + two(Math.abs(offset) % 60);
  return allocateUTF8(text);
});

EM_JS(void, leave_the_replay, (), { Module.turfwickLeaveReplay(); });
EM_JS(void, say_the_replay_ended, (), { Module.turfwickReplayEnded(); });

// Until Module.turfwickScriptGrew() is called.
EM_ASYNC_JS(void, wait_for_more_script, (), {
  await new Promise(resolve => { Module.turfwickScriptGrew = resolve; });
  Module.turfwickScriptGrew = null;
});
EM_JS(void, tell_the_script_grew, (), {
  if (Module.turfwickScriptGrew) Module.turfwickScriptGrew();
});

std::string page_date() {
  char* text = local_date_and_time();
  std::string date = text;
  std::free(text);
  return date;
}

}  // namespace

PageSteppedHost::PageSteppedHost(PageHost& page, const std::string& made_by)
    : SteppedHost(page.start_time_of_day()),
      page_(page),
      recording_(recording_head(made_by, page_date(), page.start_time_of_day())) {}

PageSteppedHost::PageSteppedHost(PageHost& page, Script script, std::int64_t known_through)
    : SteppedHost(script.start.value_or(noon)),
      page_(page),
      script_(std::move(script)),
      schedule_(script_.commands),
      known_through_(known_through) {}

void PageSteppedHost::wait(TimerCount deadline, bool wake_on_key) {
  wait_deadline_ = deadline;
  SteppedHost::wait(deadline, wake_on_key);
}

void PageSteppedHost::press_from_page(std::string key) {
  if (replaying()) {
    if (key == esc_key) leave_the_replay();
    return;
  }
  page_.press(std::move(key));
}

std::string PageSteppedHost::recording() const {
  return replaying() ? std::string{} : recording_ + recording_stop_line(ticks() + 1);
}

void PageSteppedHost::extend(std::vector<ScriptCommand> commands, std::int64_t known_through) {
  for (auto& command : commands) script_.commands.push_back(std::move(command));
  known_through_ = std::max(known_through_, known_through);
  tell_the_script_grew();
}

std::vector<std::string> PageSteppedHost::hand_over_presses() {
  std::vector<std::string> taken;
  while (auto key = page_.take_key()) {
    // A press the game's queue refuses is lost, and so not recorded.
    if (SteppedHost::press(*key)) taken.push_back(std::move(*key));
  }
  return taken;
}

void PageSteppedHost::play_keys(const ScriptCommand& command) {
  for (const auto& key : command.keys) SteppedHost::press(key);
}

void PageSteppedHost::hold_at_the_end() {
  replay_ended_ = true;
  say_the_replay_ended();
  // The last picture stays; Esc leaves from the page's key handler.
  for (;;) sleep_until(real_now() + an_hour, false);
}

void PageSteppedHost::reach_tick(std::int64_t tick) {
  if (!replaying()) {
    const auto taken = hand_over_presses();
    if (!taken.empty()) recording_ += recording_keys_line(tick, std::nullopt, taken);
    return;
  }
  for (const ScriptCommand* command : schedule_->due_at_tick(tick)) {
    if (command->kind == ScriptCommand::Kind::keys) play_keys(*command);
    // The page replays what the game is given; the script's files are the
    // runner's to write.
    if (command->kind == ScriptCommand::Kind::stop) hold_at_the_end();
  }
}

std::optional<TimerCount> PageSteppedHost::hand_over_keys(TimerCount until) {
  const TimerCount tick_moment = now() - since_tick();
  if (replaying()) {
    const ScriptCommand* command = schedule_->keys_within(ticks(), until - tick_moment);
    if (!command) return std::nullopt;
    const TimerCount moment = tick_moment + *command->within_tick;
    sleep_until(moment, false);
    play_keys(*command);
    return moment;
  }
  sleep_until(until, true);
  // A press that comes only as the tick is due goes over with the tick.
  const TimerCount moment = std::max(now(), real_now());
  if (moment >= until) return std::nullopt;
  const auto taken = hand_over_presses();
  if (taken.empty()) return std::nullopt;
  recording_ += recording_keys_line(ticks(), moment - tick_moment, taken);
  return moment;
}

void PageSteppedHost::pass_until(TimerCount until) {
  // Not past the last tick known: real time stands still meanwhile.
  if (until == next_tick_after(start_time_of_day(), now())) {
    while (ticks() + 1 > known_through_) {
      const TimerCount stalled_at = real_now();
      wait_for_more_script();
      stalled_ += real_now() - stalled_at;
    }
  }
  // Each sleep costs a timer, which browsers may hold back by a few
  // milliseconds: a tick at which nothing happens is slept through, on to the
  // wait's end, unless a press comes meanwhile, which must go over at the tick.
  if (real_now() < until && until < wait_deadline_ && !next_tick_acts()) {
    sleep_until(wait_deadline_, !replaying());
    if (real_now() >= until) return;
  }
  sleep_until(until, false);
}

bool PageSteppedHost::next_tick_acts() {
  if (!replaying()) return page_.keys_waiting();
  const auto tick = schedule_->next_tick();
  return tick && *tick <= ticks() + 1;
}

}  // namespace platform::web
