#include "platform/sdl/network_window_host.h"

#include <algorithm>

#include "platform/net/digest.h"
#include "platform/net/stream_lines.h"
#include "platform/script/recording_lines.h"
#include "platform/script/script.h"
#include "platform/sdl/overlay.h"
#include "platform/sdl/real_host.h"
#include "platform/services.h"

namespace platform::sdl {

using std::chrono::steady_clock;

namespace {

constexpr auto flash_time = std::chrono::seconds(3);
// A game thread waiting for the room looks up this often (a flash running
// out, the end of a quit the room has made).
constexpr auto longest_wait = std::chrono::milliseconds(500);
// Once the room has ended its game, the local one has this long to end too.
constexpr std::int64_t ticks_to_end = 10 * 18;

std::string player(int seat) { return "PLAYER " + std::to_string(seat); }

// The address to give the friend, whole on a card whose lines are cut: a
// long one in pieces, the room's code after the last cut.
std::vector<std::string> address_lines(const std::string& address) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (address.size() - at > overlay_columns) {
    const std::size_t slash = address.rfind('/', at + overlay_columns);
    const std::size_t cut = slash != std::string::npos && slash > at ? slash : at + overlay_columns;
    lines.push_back(address.substr(at, cut - at));
    at = cut;
  }
  lines.push_back(address.substr(at));
  return lines;
}

}  // namespace

NetworkWindowHost::NetworkWindowHost(const Game& game, TimerCount start_time_of_day, NetworkSeat seat,
                                     std::function<void(const std::string&)> send, RecordingFile* recording,
                                     std::optional<std::int64_t> desync_at)
    : SteppedHost(start_time_of_day),
      game_(game),
      seat_(std::move(seat)),
      send_(std::move(send)),
      recording_(recording),
      desync_at_(desync_at),
      room_(seat_.seat, seat_.room),
      anchor_(steady_clock::now()) {
  local_recording_ = "start " + time_of_day_text(start_time_of_day) + "\n";
  if (seat_.seat == 0) flash({"WATCHING"});
  else if (seat_.invite.empty()) flash({"YOU PLAY AS " + player(seat_.seat)});
}

void NetworkWindowHost::card_changed() {
  if (on_card) on_card();
}

void NetworkWindowHost::flash(std::vector<std::string> lines) {
  flash_ = std::move(lines);
  flash_until_ = steady_clock::now() + flash_time;
}

std::vector<std::string> NetworkWindowHost::card() {
  std::lock_guard lock(wake_);
  // The session's end is said in the picture's last line: a card left over
  // it (trying again, after giving up) would say otherwise.
  if (end_) return {};
  if (!flash_.empty() && steady_clock::now() < flash_until_) return flash_;
  const auto shown = room_.card();
  switch (shown.kind) {
    case net::RoomCard::Kind::connection_lost:
      return {"CONNECTION LOST", "TRYING AGAIN (" + std::to_string(shown.number) + ")"};
    case net::RoomCard::Kind::seat_away:
      return {player(shown.number) + " HAS GONE", "THE SEAT IS KEPT FOR 60 SECONDS"};
    case net::RoomCard::Kind::paused:
      return {shown.number == seat_.seat ? "PAUSED" : "PAUSED BY " + player(shown.number), "PAUSE GOES ON"};
    case net::RoomCard::Kind::waiting_for_the_other:
      // A seat taken back by its token has no invite to give.
      if (seat_.invite.empty()) return {};
    {
      std::vector<std::string> lines = {"WAITING FOR YOUR FRIEND", "THEY JOIN WITH"};
      for (auto& line : address_lines(seat_.invite)) lines.push_back(std::move(line));
      return lines;
    }
    case net::RoomCard::Kind::connecting:  // the window opens only once seated
    case net::RoomCard::Kind::none:
      return {};
  }
  return {};
}

std::vector<std::string> NetworkWindowHost::help_lines() {
  if (seat_.invite.empty()) return {};
  // One line fits under the keys: the word goes before the address does.
  const std::string line = "Join " + seat_.invite;
  return {line.size() <= overlay_columns ? line : seat_.invite};
}

void NetworkWindowHost::end_session(int status, std::string line) {
  if (end_) return;
  end_ = SessionEnd{status, std::move(line)};
  wake_.wake_all();
}

std::optional<SessionEnd> NetworkWindowHost::end() const {
  std::lock_guard lock(wake_);
  if (end_) return end_;
  if (room_.ended_by_quit()) return SessionEnd{0, "the session is over: QUIT in the menu"};
  return std::nullopt;
}

void NetworkWindowHost::wait_for_the_rooms_end(std::chrono::milliseconds longest) {
  const auto until = steady_clock::now() + longest;
  std::lock_guard lock(wake_);
  while (!room_.ended_by_quit() && !end_ && steady_clock::now() < until) wake_.wait_until(until);
}

std::optional<OutOfStep> NetworkWindowHost::out_of_step() const {
  std::lock_guard lock(wake_);
  return out_of_step_;
}

std::string NetworkWindowHost::server_stream() const {
  std::lock_guard lock(wake_);
  return server_stream_;
}

std::string NetworkWindowHost::local_recording() const {
  std::lock_guard lock(wake_);
  return local_recording_;
}

void NetworkWindowHost::keep_local(const std::string& line) { local_recording_ += line + "\n"; }

void NetworkWindowHost::tell(const net::RoomNews& news) {
  switch (news.kind) {
    case net::RoomNews::Kind::joined:
      flash({seat_.invite.empty() ? player(news.seat) + " JOINED" : "YOUR FRIEND JOINED"});
      break;
    case net::RoomNews::Kind::back:
      flash({player(news.seat) + " IS BACK"});
      break;
    case net::RoomNews::Kind::seated:  // told as the host is made
      break;
  }
}

void NetworkWindowHost::end_with(const net::RoomEnd& end) {
  switch (end.kind) {
    case net::RoomEnd::Kind::gone:
      return end_session(1, player(end.seat) + " did not come back within 60 seconds: the session is over");
    case net::RoomEnd::Kind::server_stopped:
      return end_session(1, "the server has stopped: the session is over");
    case net::RoomEnd::Kind::refused:
      return end_session(1, "the server refused: " + end.why);
    case net::RoomEnd::Kind::another_seat:
      return end_session(1, "the server gave another seat on coming back: the session is over");
    case net::RoomEnd::Kind::stream_before_seat:
      return end_session(1, "the server sent the stream before a seat: the session is over");
    case net::RoomEnd::Kind::broken_stream:
      return end_session(1, "the server sent a stream that cannot be followed (" + end.why + "): the session is over");
  }
}

void NetworkWindowHost::line(const net::ServerLine& line) {
  using Kind = net::ServerLine::Kind;
  bool card_may_change = true;
  {
    std::lock_guard lock(wake_);
    const auto change = room_.take(line);
    // What a report of a desync shows of the room: its stream, once, and
    // the players' comings and goings and its end.
    if (change.is_new || line.kind == Kind::peer || line.kind == Kind::end)
      server_stream_ += net::server_line_text(line) + "\n";
    if (change.news) tell(*change.news);
    if (change.end) end_with(*change.end);
    // The stream's own lines (a few each tick) leave the card as it is: the
    // window is not woken for them.
    card_may_change = !net::is_stream_line(line.kind) || change.end.has_value();
    wake_.wake_all();
  }
  if (card_may_change) card_changed();
}

void NetworkWindowHost::malformed(const std::string& why) {
  {
    std::lock_guard lock(wake_);
    end_session(1, "the server sent a malformed line (" + why + "): the session is over");
  }
  card_changed();
}

void NetworkWindowHost::connection_lost(int attempt) {
  {
    std::lock_guard lock(wake_);
    room_.connection_lost(attempt);
  }
  card_changed();
}

void NetworkWindowHost::connection_back() {
  {
    std::lock_guard lock(wake_);
    if (room_.connection_back()) flash({"CONNECTED AGAIN"});
  }
  card_changed();
}

void NetworkWindowHost::connection_given_up(const std::string& why) {
  {
    std::lock_guard lock(wake_);
    end_session(1, "the connection to the server is lost (" + why + "): the session is over");
  }
  card_changed();
}

void NetworkWindowHost::press(std::string key, bool repeat) {
  // A held key does not repeat over the network: the room would queue every
  // repeat as a move of its own.
  if (seat_.seat == 0 || repeat) return;
  send_("key " + name_of_key(key));
}

void NetworkWindowHost::pause_pressed() {
  if (seat_.seat == 0) return;
  bool paused = false;
  {
    std::lock_guard lock(wake_);
    paused = room_.paused();
  }
  send_(paused ? "resume" : "pause");
}

void NetworkWindowHost::request_quit() {
  std::lock_guard lock(wake_);
  quit_ = true;
  wake_.wake_all();
}

void NetworkWindowHost::check_digest(std::int64_t tick) {
  if (tick % net::digest_interval != 0) return;
  std::uint64_t local = net::game_digest(screen, game_.state_json());
  if (desync_at_ && tick == *desync_at_) local ^= 1;  // the test hook
  keep_local(net::digest_line_text(tick, local));
  const auto server = room_.stream().digest_at(tick);
  if (!server || *server == local) return;
  out_of_step_ = OutOfStep{tick, net::digest_hex(local), net::digest_hex(*server)};
  // The game ends here, and the recordings with it, as at any other end:
  // their replays stop on the moment whose digest differed.
  if (recording_) recording_->stop(tick);
  local_recording_ += recording_stop_line(tick);
  throw ProgramEnd{1, "out of step with the room at tick " + std::to_string(tick)};
}

void NetworkWindowHost::reach_tick(std::int64_t tick) {
  std::lock_guard lock(wake_);
  auto stop_here = [&](ProgramEnd end) {
    if (recording_) recording_->stop(tick);
    local_recording_ += recording_stop_line(tick);
    throw end;
  };
  if (quit_) stop_here({0, "you have left the session"});
  if (end_) stop_here({end_->status, end_->line});
  if (room_.ended_by_quit() && tick > room_.stream().known() + ticks_to_end)
    stop_here({1, "the game went on after the room's ended: the session is over"});
  check_digest(tick);
  const auto keys = room_.stream().take_keys_at(tick);
  if (keys.empty()) return;
  // A press the game's queue refuses is lost here as in the room.
  for (const auto& key : keys) SteppedHost::press(key);
  if (recording_) recording_->keys(tick, std::nullopt, keys);
  local_recording_ += recording_keys_line(tick, std::nullopt, keys);
}

void NetworkWindowHost::pass_until(TimerCount until) {
  const bool to_tick = until == next_tick_after(start_time_of_day(), now());
  const std::int64_t tick = ticks() + 1;
  std::lock_guard lock(wake_);
  for (;;) {
    if (quit_ || end_) break;
    const auto real_now = steady_clock::now();
    if (!flash_.empty() && real_now >= flash_until_) {
      flash_.clear();
      card_changed();
    }
    net::Pace pace = net::pace_to(tick, room_.stream().known(), room_.seat() > 0);
    // A wait within a tick goes in real time, unless catching up (the
    // intro's music would hold a replay of the stream for seconds).
    if (!to_tick && pace == net::Pace::wait_for_known) pace = net::Pace::real_time;
    // Past the room's end there is nothing more to wait for.
    if (pace == net::Pace::wait_for_known && room_.ended_by_quit()) pace = net::Pace::real_time;
    if (pace == net::Pace::full_speed) {
      // Real time goes on from wherever full speed stops, also when it ran
      // ahead of real time (a room clock faster than ours): else the next
      // wait within a tick (a tone) would wait for real time to catch up.
      anchor_ = real_now - time_of_counts(until);
      return;
    }
    if (pace == net::Pace::wait_for_known) {
      wake_.wait_until(real_now + longest_wait);
      continue;
    }
    const auto moment = anchor_ + time_of_counts(until);
    if (real_now >= moment) break;
    wake_.wait_until(std::min(moment, real_now + longest_wait));
  }
  // Late (a stall, a catch-up) is forgiven: real time goes on from here.
  anchor_ = std::max(anchor_, steady_clock::now() - time_of_counts(until));
}

}  // namespace platform::sdl
