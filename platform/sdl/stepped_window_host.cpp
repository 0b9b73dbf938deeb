/*
 * Runs the stepped clock against the monotonic clock, either recording or replaying. Recording,
 * press() fills the inbox, and reach_tick() or hand_over_keys() moves it into the game's queue and
 * writes down what was taken. Replaying, the same two methods play the schedule's keys instead.
 * Both wait through wait_for_moment(), which a key, a quit or a change of pause wakes by way of
 * wake_.
 */
#include "platform/sdl/stepped_window_host.h"

#include "platform/sdl/real_host.h"
#include "platform/services.h"

namespace platform::sdl {

using std::chrono::steady_clock;

namespace {

constexpr TimerCount noon = 12 * 3600 * timer_hz;
constexpr std::size_t inbox_capacity = 256;

}  // namespace

SteppedWindowHost::SteppedWindowHost(RecordingFile& recording, TimerCount start_time_of_day)
    : SteppedHost(start_time_of_day), start_(steady_clock::now()), recording_(&recording) {}

SteppedWindowHost::SteppedWindowHost(const Script& script)
    : SteppedHost(script.start.value_or(noon)), start_(steady_clock::now()), schedule_(script.commands) {}

// During a pause its first moment stands in for the clock, so the result holds still. Paused from
// 10 s to 15 s after the start, it gives 10 s at 12 s, and 20 - 5 = 15 s at 20 s.
TimerCount SteppedWindowHost::counts_now() const {
  const auto at = paused_ ? paused_at_ : steady_clock::now();
  return counts_in(std::chrono::duration_cast<std::chrono::nanoseconds>(at - start_ - paused_total_));
}

// The moment is worked out again in each round, because a pause that has ended meanwhile has moved
// it by its length. woken() is asked first, so a quit ends the wait even during a pause.
template <typename Woken>
bool SteppedWindowHost::wait_for_moment(TimerCount counts, Woken woken) {
  for (;;) {
    if (woken()) return true;
    if (paused_) {
      wake_.wait_until(steady_clock::now() + std::chrono::hours(1));  // until the pause ends
      continue;
    }
    const auto moment = start_ + paused_total_ + time_of_counts(counts);
    if (steady_clock::now() >= moment) return false;
    wake_.wait_until(moment);
  }
}

void SteppedWindowHost::set_paused(bool paused) {
  std::lock_guard lock(wake_);
  // A repeated pause must not move paused_at_, or the time already paused would count as played.
  if (paused == paused_) return;
  const auto at = steady_clock::now();
  if (paused)
    paused_at_ = at;
  else
    paused_total_ += at - paused_at_;
  paused_ = paused;
  wake_.wake_all();
}

void SteppedWindowHost::press(std::string key, bool repeat) {
  if (schedule_) {
    // request_quit() takes the lock itself, so it is called before this method would.
    if (key == esc_key) request_quit();
    return;
  }
  std::lock_guard lock(wake_);
  // Presses wait here a tick at most; a window that floods it loses the rest.
  if (inbox_.size() >= inbox_capacity) return;
  inbox_.push_back({std::move(key), repeat});
  wake_.wake_all();
}

void SteppedWindowHost::request_quit() {
  std::lock_guard lock(wake_);
  quit_ = true;
  wake_.wake_all();
}

std::vector<std::string> SteppedWindowHost::hand_over_inbox() {
  std::vector<std::string> taken;
  for (auto& press : inbox_) {
    // A press the game's queue refuses is lost, and so not recorded.
    if (SteppedHost::press(press.key, press.repeat)) taken.push_back(std::move(press.key));
  }
  inbox_.clear();
  return taken;
}

void SteppedWindowHost::play_keys(const ScriptCommand& command) {
  for (const auto& key : command.keys) SteppedHost::press(key);
}

void SteppedWindowHost::reach_tick(std::int64_t tick) {
  std::lock_guard lock(wake_);
  if (quit_) {
    if (recording_) recording_->stop(tick);
    throw ProgramEnd{0, {}};
  }
  if (recording_) {
    const auto taken = hand_over_inbox();
    if (!taken.empty()) recording_->keys(tick, std::nullopt, taken);
    return;
  }
  // Each constructor sets either the recording or the schedule, so without a recording there is a
  // schedule here.
  for (const ScriptCommand* command : schedule_->due_at_tick(tick)) {
    if (command->kind == ScriptCommand::Kind::keys) play_keys(*command);
    // The window replays what the game is given; the script's files are the
    // runner's to write.
    if (command->kind == ScriptCommand::Kind::stop) throw ProgramEnd{0, {}};
  }
}

std::optional<TimerCount> SteppedWindowHost::hand_over_keys(TimerCount until) {
  // The moment of the last tick. The schedule and the recording both count a key's moment from it,
  // so a replay keeps the distance that was recorded.
  const TimerCount tick_moment = now() - since_tick();
  std::lock_guard lock(wake_);
  if (schedule_) {
    const ScriptCommand* command = schedule_->keys_within(ticks(), until - tick_moment);
    if (!command) return std::nullopt;
    const TimerCount moment = tick_moment + *command->within_tick;
    wait_for_moment(moment, [&] { return quit_; });
    play_keys(*command);
    return moment;
  }
  if (!wait_for_moment(until, [&] { return quit_ || (!paused_ && !inbox_.empty()); }) || quit_)
    return std::nullopt;
  // A key that comes only as the tick is due goes over with the tick.
  const TimerCount moment = std::max(now(), counts_now());
  if (moment >= until) return std::nullopt;
  const auto taken = hand_over_inbox();
  if (taken.empty()) return std::nullopt;
  recording_->keys(ticks(), moment - tick_moment, taken);
  return moment;
}

void SteppedWindowHost::pass_until(TimerCount until) {
  std::lock_guard lock(wake_);
  wait_for_moment(until, [&] { return quit_; });
}

}  // namespace platform::sdl
