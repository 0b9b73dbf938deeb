// The page's host in network play: the stepped clock (platform/script/
// stepped_host.h) driven by the room's stream (platform/net/
// stream_follower.h) on the page's real clock (PageHost). Keys reach the
// game only as the stream hands them over, at their ticks; the game never
// reaches a tick the server has not confirmed, and waits there for more (real
// time stands still meanwhile). It keeps its pace by the room's marks
// (net::pace_to): at full speed when behind (a late join, a reload, a
// stopped tab), else in real time.
//
// The person's game keys go to the room (NetSession::press), never into the
// local queue. Every digest the room sends is checked against the game's own
// as its tick is reached, before that tick's keys; the keys as the game took
// them and its own digests are kept, for a report when they differ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/game.h"
#include "platform/script/stepped_host.h"
#include "platform/web/net_session.h"
#include "platform/web/page_host.h"

namespace platform::web {

class PageNetHost final : public SteppedHost {
 public:
  // `desync_at`: a test hook, the tick whose local digest is made to differ.
  PageNetHost(PageHost& page, NetSession& session, const Game& game, TimerCount start_time_of_day,
              std::optional<std::int64_t> desync_at);

  void present(const Screen& screen) override { page_.present(screen); }
  const Frame& frame() const { return page_.frame(); }

  void press_from_page(const std::string& key) { session_.press(key); }

 private:
  void reach_tick(std::int64_t tick) override;
  std::optional<TimerCount> hand_over_keys(TimerCount) override { return std::nullopt; }
  void pass_until(TimerCount until) override;

  void check_digest(std::int64_t tick);
  // Gives the page a moment (its events, the canvas) while running at full speed.
  void let_the_page_run();

  PageHost& page_;
  NetSession& session_;
  const Game& game_;
  const std::optional<std::int64_t> desync_at_;
  TimerCount behind_ = 0;      // the page's clock less the game's
  TimerCount last_yield_ = 0;  // on the page's clock
  std::string local_recording_;
};

}  // namespace platform::web
