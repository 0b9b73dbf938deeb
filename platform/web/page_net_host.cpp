#include "platform/web/page_net_host.h"

#include <emscripten.h>

#include "platform/frame/frame_buffer.h"
#include "platform/net/digest.h"
#include "platform/net/stream_lines.h"
#include "platform/script/recording_lines.h"
#include "platform/script/script.h"

namespace platform::web {

namespace {

// The page's events run, then the game goes on.
EM_ASYNC_JS(void, yield_to_the_page, (), { await new Promise(resolve => setTimeout(resolve, 0)); });

// At full speed the page is given its turn this often (timer counts, 20 ms).
constexpr TimerCount yield_every = timer_hz / 50;
// Once the room has ended its game, the local one has this long to end too.
constexpr std::int64_t ticks_to_end = 10 * 18;

}  // namespace

PageNetHost::PageNetHost(PageHost& page, NetSession& session, const Game& game, TimerCount start_time_of_day,
                         std::optional<std::int64_t> desync_at)
    : SteppedHost(start_time_of_day),
      page_(page),
      session_(session),
      game_(game),
      desync_at_(desync_at),
      behind_(page.now()),
      last_yield_(page.now()),
      local_recording_("start " + time_of_day_text(start_time_of_day) + "\n") {}

void PageNetHost::reach_tick(std::int64_t tick) {
  check_digest(tick);
  const auto keys = session_.follower().take_keys_at(tick);
  if (keys.empty()) return;
  for (const auto& key : keys) SteppedHost::press(key);
  local_recording_ += recording_keys_line(tick, std::nullopt, keys);
}

void PageNetHost::check_digest(std::int64_t tick) {
  const auto server = session_.follower().digest_at(tick);
  if (!server) return;
  std::uint64_t local = net::game_digest(screen, game_.state_json());
  if (desync_at_ && *desync_at_ == tick) local ^= 1;
  local_recording_ += net::digest_line_text(tick, local) + "\n";
  if (local == *server) return;
  // The game ends here for this page: the report's replay stops on the
  // moment whose digest differed.
  local_recording_ += recording_stop_line(tick);
  session_.out_of_step(tick, local, *server, local_recording_);
}

void PageNetHost::pass_until(TimerCount until) {
  session_.check();
  const bool to_a_tick = until == next_tick_after(start_time_of_day(), now());
  if (to_a_tick) {
    while (ticks() + 1 > session_.follower().known()) {
      // The room's QUIT comes without the mark of its tick: the game plays
      // on to it, as the room's did and the window's does.
      if (session_.room_ended_by_quit() && ticks() + 1 <= session_.follower().known() + ticks_to_end) break;
      const TimerCount stalled_at = page_.now();
      session_.wait_for_more();
      behind_ += page_.now() - stalled_at;
    }
  }
  const auto pace = net::pace_to(ticks() + 1, session_.follower().known(), session_.seat() > 0);
  if (pace == net::Pace::full_speed) {
    // Real time goes on from wherever full speed stops.
    behind_ = page_.now() - until;
    if (page_.now() - last_yield_ >= yield_every) let_the_page_run();
    return;
  }
  page_.wait(until + behind_, false);
  last_yield_ = page_.now();
}

void PageNetHost::let_the_page_run() {
  yield_to_the_page();
  last_yield_ = page_.now();
  session_.check();
}

}  // namespace platform::web
