#include "platform/network/room.h"

#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <iostream>

#include "platform/net/codes.h"
#include "platform/net/digest.h"
#include "platform/net/room_lines.h"
#include "platform/net/stream_follower.h"
#include "platform/script/script.h"
#include "platform/timer.h"

namespace platform::network {

namespace {

// The server's time of day now, as the start line of a room's stream.
std::string start_now() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const TimerCount seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const TimerCount counts = seconds * timer_hz + static_cast<TimerCount>(now.tv_usec) * timer_hz / 1'000'000;
  return time_of_day_text(counts);
}

}  // namespace

Room::Room(boost::asio::io_context& io, std::string code, const std::string& room_program,
           std::chrono::nanoseconds tick_length, std::chrono::milliseconds seat_kept,
           std::chrono::milliseconds answer_limit, std::function<void(Room&)> on_over)
    : io_(io),
      code_(std::move(code)),
      tick_length_(tick_length),
      seat_kept_(seat_kept),
      answer_limit_(answer_limit),
      on_over_(std::move(on_over)),
      landing_(io) {
  process_ = std::make_shared<RoomProcess>(
      io, room_program, [this](const std::string& line) { answer(line); },
      [this] {
        std::cerr << "turfwick-server: the game of room " << code_ << " stopped\n";
        end("# end server");
      });
  process_->start();
  const std::string start = start_now();
  stream_->push_back("start " + start);
  process_->send("start " + start);
  ask(0);
}

Room::~Room() {
  process_->stop();
  landing_.cancel();
  for (Seat& seat : seats_)
    if (seat.kept) seat.kept->cancel();
}

int Room::free_seat() const {
  for (int seat = 1; seat <= 2; ++seat)
    if (!seats_[seat - 1].taken) return seat;
  return 0;
}

bool Room::token_matches(int seat, const std::string& token) const {
  return seats_[seat - 1].taken && seats_[seat - 1].token == token;
}

int Room::seat_of_token(const std::string& token) const {
  for (int seat = 1; seat <= 2; ++seat)
    if (token_matches(seat, token)) return seat;
  return 0;
}

void Room::seat(const std::shared_ptr<Connection>& connection, int number) {
  Seat& seat = seats_[number - 1];
  const bool back = seat.taken;
  if (seat.connection && seat.connection != connection) {
    // The seat taken back while its old connection still seemed open: told
    // so, that program ends instead of taking the seat back in turn.
    seat.connection->room.clear();
    seat.connection->refuse("the seat was taken back with its link");
  }
  if (!seat.taken) seat.token = net::new_seat_token();
  seat.taken = true;
  seat.away = false;
  if (seat.kept) seat.kept->cancel();
  seat.connection = connection;
  connection->room = code_;
  connection->seat = number;
  connection->decided = true;
  connection->send("# seat " + std::to_string(number) + ' ' + code_ + ' ' + seat.token);
  send_stream(*connection);
  const std::string event = "# peer " + std::to_string(number) + (back ? " back" : " joined");
  for (const Seat& other : seats_)
    if (other.connection && other.connection != connection) other.connection->send(event);
  for (const auto& watcher : watchers_) watcher->send(event);
  if (running() && !waiting_) catch_up();
}

void Room::watch(const std::shared_ptr<Connection>& connection) {
  connection->room = code_;
  connection->seat = 0;
  connection->decided = true;
  connection->send("# watcher " + code_);
  watchers_.push_back(connection);
  send_stream(*connection);
  broadcast("# watchers " + std::to_string(watchers_.size()));
}

// The stream so far, then where the room stands.
void Room::send_stream(Connection& connection) {
  connection.send_kept(stream_, stream_->size());
  if (known_ >= 0) connection.send("# known " + std::to_string(known_));
  for (int number = 1; number <= 2; ++number) {
    const Seat& seat = seats_[number - 1];
    if (seat.connection.get() == &connection || !seat.taken) continue;
    connection.send("# peer " + std::to_string(number) + (seat.away ? " left" : " joined"));
  }
  if (!watchers_.empty()) connection.send("# watchers " + std::to_string(watchers_.size()));
  if (paused_by_) connection.send("# paused " + std::to_string(paused_by_));
}

void Room::key(const Connection& from, const std::string& name) {
  // Watchers' keys never reach the game, and nobody's while the room stands.
  if (from.seat == 0 || !running()) return;
  // The process left behind first reaches what everyone has been told is
  // complete, so that the key lands on a later tick.
  if (!waiting_ && asked_ < known_) ask(known_);
  // The name the script language writes for it: a name as long as a
  // message may hold (char:000...65) would make a line past the room's limit.
  process_->send("key " + std::to_string(from.seat) + ' ' + name_of_key(*key_from_name(name)));
  keys_sent_ = true;
  land_keys();
}

void Room::pause(const Connection& from) {
  if (from.seat == 0 || paused_by_ || over_) return;
  paused_by_ = from.seat;
  tell_watchers_known();
  broadcast("# paused " + std::to_string(from.seat));
}

void Room::resume(const Connection& from) {
  if (from.seat == 0 || !paused_by_ || over_) return;
  paused_by_ = 0;
  broadcast("# resumed " + std::to_string(from.seat));
}

void Room::left(const Connection& connection) {
  if (over_) return;
  if (connection.seat == 0) {
    std::erase_if(watchers_, [&](const auto& watcher) { return watcher.get() == &connection; });
    broadcast("# watchers " + std::to_string(watchers_.size()));
    return;
  }
  const int number = connection.seat;
  Seat& seat = seats_[number - 1];
  if (seat.connection.get() != &connection) return;
  seat.connection.reset();
  seat.away = true;
  tell_watchers_known();
  broadcast("# peer " + std::to_string(number) + " left");
  seat.kept = std::make_unique<boost::asio::steady_timer>(io_, seat_kept_);
  const std::weak_ptr<const bool> alive = alive_;
  seat.kept->async_wait([this, number, alive](const boost::system::error_code& cancelled) {
    if (cancelled || alive.expired()) return;
    if (seats_[number - 1].away) end("# end gone " + std::to_string(number));
  });
}

bool Room::running() const {
  return !over_ && paused_by_ == 0 && !seats_[0].away && !seats_[1].away;
}

void Room::tick(int ticks) {
  // Looked at on the turns, paused or not: a game that hangs would stand the
  // room for ever, its players waiting at a mark that never comes.
  if (waiting_ && std::chrono::steady_clock::now() - asked_at_ > answer_limit_) {
    std::cerr << "turfwick-server: the game of room " << code_ << " did not answer within "
              << answer_limit_.count() / 1000.0 << " s\n";
    return end("# end server");
  }
  if (!running()) {
    turned_at_.reset();  // its clock stands: the turns say when it goes on
    return;
  }
  clock_ += ticks;
  turned_at_ = std::chrono::steady_clock::now();
  if (!waiting_) catch_up();
}

// The room tells everyone the ticks are complete up to one tick ahead of its
// clock, and so only every other tick: half the lines to send, and a client
// never waits at a tick already due. A key that comes meanwhile lands on the
// tick after, at most one later than it would. A tick at which no key can be
// handed over and no digest is due is told complete without the process:
// most ticks of most rooms cost the server one line to each client, and the
// process is asked only for what it alone can answer.
void Room::catch_up() {
  if (known_ > clock_) return;
  const std::int64_t target = clock_ + 1;
  // What the process has answered is complete (a key's tick asked for early).
  std::int64_t complete = std::max(known_, asked_);
  while (complete < target && !keys_sent_ && keys_waiting_ == 0 && (complete + 1) % net::digest_interval != 0)
    ++complete;
  // Short of the target, the process's answer brings the one mark.
  if (complete < target) return ask(target);
  known_ = target;
  tell_known();
}

// A key sent to the process lands on the tick after the last one told
// complete or answered. Once the clock has reached that one, no key sent
// later could land earlier than it would without the room's lead, so the
// key's tick is asked for then, not at the next turn: its answer is in before
// that turn, which tells the tick complete with the rest without waiting on
// the process.
void Room::land_keys() {
  if (!keys_sent_ || waiting_ || !running() || !turned_at_ || landing_set_) return;
  // The process may have answered a tick not yet told (the last key's).
  const std::int64_t last = std::max(known_, asked_);
  const auto due = *turned_at_ + tick_length_ * (last - clock_);
  if (std::chrono::steady_clock::now() >= due) return ask(last + 1);
  landing_set_ = true;
  landing_.expires_at(due);
  landing_.async_wait([this, alive = std::weak_ptr<const bool>(alive_)](const boost::system::error_code& error) {
    if (error || alive.expired()) return;
    landing_set_ = false;
    land_keys();
  });
}

void Room::ask(std::int64_t tick) {
  asked_ = tick;
  waiting_ = true;
  asked_at_ = std::chrono::steady_clock::now();
  keys_sent_ = false;
  process_->send("advance " + std::to_string(tick));
}

void Room::answer(const std::string& line) {
  if (over_) return;
  const auto parsed = net::parse_room_answer(line);
  if (std::holds_alternative<net::Malformed>(parsed)) {
    std::cerr << "turfwick-server: room " << code_ << " answered " << line.substr(0, 80) << '\n';
    return end("# end server");
  }
  const net::RoomAnswer& answer = std::get<net::RoomAnswer>(parsed);
  switch (answer.kind) {
    case net::RoomAnswer::Kind::stream:
      answers_.push_back(line);
      return;
    case net::RoomAnswer::Kind::reached:
      for (const auto& kept : answers_) {
        stream_->push_back(kept);
        broadcast(kept);
      }
      answers_.clear();
      // Told at once unless asked for ahead of the turn (a key's tick).
      if (answer.tick > known_ && answer.tick <= clock_ + 1) {
        known_ = answer.tick;
        tell_known();
      }
      keys_waiting_ = answer.keys_waiting;
      waiting_ = false;
      if (running()) catch_up();
      land_keys();
      return;
    case net::RoomAnswer::Kind::ended:
      for (const auto& kept : answers_) broadcast(kept);
      // QUIT ends the game with 0; any other status is the game failing.
      if (answer.status == 0) return end("# end quit");
      std::cerr << "turfwick-server: the game of room " << code_ << " ended with status " << answer.status << '\n';
      return end("# end server");
    case net::RoomAnswer::Kind::error:
      std::cerr << "turfwick-server: room " << code_ << ": " << answer.reason << '\n';
      return end("# end server");
  }
}

// The players are told every mark; watchers, whose keys never count, every
// other one: they settle a few ticks further behind, where the marks come
// before they are needed, and the room sends a quarter fewer lines. Once the
// room stands, watchers are told where it stands, and so of every mark after:
// the answer to an advance already out when a pause came still moves it.
void Room::tell_known() {
  const std::string line = "# known " + std::to_string(known_);
  for (const Seat& seat : seats_)
    if (seat.connection) seat.connection->send(line);
  if (!running() || known_ >= watchers_known_ + net::watcher_mark_ticks) tell_watchers_known();
}

void Room::tell_watchers_known() {
  if (watchers_known_ == known_) return;
  watchers_known_ = known_;
  const std::string line = "# known " + std::to_string(known_);
  for (const auto& watcher : watchers_) watcher->send(line);
}

void Room::broadcast(const std::string& line) {
  for (const Seat& seat : seats_)
    if (seat.connection) seat.connection->send(line);
  for (const auto& watcher : watchers_) watcher->send(line);
}

void Room::end_by_server() { end("# end server"); }

void Room::end(const std::string& line) {
  if (over_) return;
  broadcast(line);
  over_ = true;
  const auto close_all = [](const std::shared_ptr<Connection>& connection) {
    connection->room.clear();
    connection->close(boost::beast::websocket::close_code::normal, "the room ended");
  };
  for (Seat& seat : seats_) {
    if (seat.connection) close_all(seat.connection);
    seat.connection.reset();
    if (seat.kept) seat.kept->cancel();
  }
  for (const auto& watcher : watchers_) close_all(watcher);
  watchers_.clear();
  process_->stop();
  on_over_(*this);
}

}  // namespace platform::network
