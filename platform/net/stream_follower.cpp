#include "platform/net/stream_follower.h"

#include "platform/script/script.h"

namespace platform::net {

// With known 10, a player goes at full speed at tick 9, in real time at 10 and waits at 11; a
// watcher is in real time from 6 to 10.
Pace pace_to(std::int64_t tick, std::int64_t known, bool player) {
  if (tick > known) return Pace::wait_for_known;
  return known - tick > (player ? 0 : watcher_mark_ticks) ? Pace::full_speed : Pace::real_time;
}

void StreamFollower::reconnected() {
  replaying_ = start_.has_value();
  // Keys past the last known tick come again with it, in the same order.
  keys_.erase(keys_.upper_bound(known_), keys_.end());
  digests_.erase(digests_.upper_bound(known_), digests_.end());
  // Those of every earlier connection that have not come again yet are
  // still owed (a drop while the stream came again, or before it did).
  coming_again_ += taken_past_known_;
  taken_past_known_ = 0;
}

StreamFollower::Taken StreamFollower::take(const ServerLine& line) {
  using Kind = ServerLine::Kind;
  if (!is_stream_line(line.kind)) return {};
  if (line.kind == Kind::start) {
    if (start_ && line.text != start_text_) return {false, "the room's start changed"};
    if (start_ && !replaying_) return {false, "a second start"};
    const bool is_new = !start_;
    start_ = parse_time_of_day(line.text);
    start_text_ = line.text;
    return {is_new, std::nullopt};
  }
  if (!start_) return {false, "a tick before the start"};
  // The room may tell a watcher its newest mark again (one that joined
  // between the watchers' marks, at a pause or a player leaving): no news.
  if (line.kind == Kind::known && line.tick == known_) return {};
  if (line.tick <= known_) {
    // Coming again after a new connection: already taken.
    if (replaying_) return {};
    return {false, "tick " + std::to_string(line.tick) + " after known " + std::to_string(known_)};
  }
  switch (line.kind) {
    case Kind::keys: {
      auto& keys = keys_[line.tick];
      for (const auto& name : line.keys) keys.push_back(*key_from_name(name));
      break;
    }
    case Kind::digest:
      digests_[line.tick] = line.digest;
      break;
    case Kind::known:
      known_ = line.tick;
      replaying_ = false;
      taken_past_known_ = coming_again_ = 0;
      return {true, std::nullopt};
    default:
      break;
  }
  ++taken_past_known_;
  if (coming_again_ == 0) return {true, std::nullopt};
  --coming_again_;
  return {};
}

std::vector<std::string> StreamFollower::take_keys_at(std::int64_t tick) {
  std::vector<std::string> keys;
  // Keys of a tick never reached (there are none in a sound stream) go with
  // the next one reached, as a script's do.
  while (!keys_.empty() && keys_.begin()->first <= tick) {
    auto& first = keys_.begin()->second;
    keys.insert(keys.end(), first.begin(), first.end());
    keys_.erase(keys_.begin());
  }
  // Digests below this tick go; its own stays for digest_at().
  digests_.erase(digests_.begin(), digests_.lower_bound(tick));
  return keys;
}

std::optional<std::uint64_t> StreamFollower::digest_at(std::int64_t tick) const {
  const auto found = digests_.find(tick);
  if (found == digests_.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform::net
