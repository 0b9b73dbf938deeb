// Following a room's stream as it grows: the start, the keys of each tick,
// how far the server has confirmed ("# known T") and its digests, and the
// pace a client plays at. Pure: whoever runs the game (the window, later the
// page) feeds it the lines and asks it at each tick.
//
// A connection that comes back is sent the whole stream again: after
// reconnected(), what was already taken is skipped, so nothing is played
// twice.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/stream_lines.h"
#include "platform/timer.h"

namespace platform::net {

// The room tells its players the ticks are complete one tick ahead of its
// clock, every other tick, and its watchers every this many ticks.
constexpr std::int64_t watcher_mark_ticks = 4;

enum class Pace { wait_for_known, real_time, full_speed };

// How to come to tick `tick` when the server has confirmed up to `known`. A
// player reaches every tick short of the newest known one at once and that
// one in real time, and so keeps to the room's clock: a key shows a round
// trip after its press. A watcher goes in real time while within
// watcher_mark_ticks of the newest, so that it does not stop between marks.
Pace pace_to(std::int64_t tick, std::int64_t known, bool player);

class StreamFollower {
 public:
  // Takes one line of the room's stream (start, keys, known, digest; other
  // lines are not its own and are ignored).
  struct Taken {
    bool is_new = false;  // not a line coming again after a new connection
    std::optional<std::string> broken;  // why the session cannot follow the stream
  };
  Taken take(const ServerLine& line);

  // The connection is new: the stream comes again from its start.
  void reconnected();

  std::optional<TimerCount> start() const { return start_; }
  const std::string& start_text() const { return start_text_; }
  // The last tick every key of which has come; -1 before the first.
  std::int64_t known() const { return known_; }

  // The keys (as key texts) handed over as `tick` is reached, taken.
  std::vector<std::string> take_keys_at(std::int64_t tick);
  // The server's digest at `tick`, when it has sent one.
  std::optional<std::uint64_t> digest_at(std::int64_t tick) const;

 private:
  std::optional<TimerCount> start_;
  std::string start_text_;
  std::int64_t known_ = -1;
  bool replaying_ = false;  // the stream comes again up to known_
  // Lines past known_ taken on this connection, and those of the last one
  // that come again first on a new one: taken again, but not new.
  int taken_past_known_ = 0;
  int coming_again_ = 0;
  std::map<std::int64_t, std::vector<std::string>> keys_;
  std::map<std::int64_t, std::uint64_t> digests_;
};

}  // namespace platform::net
