// A room on the server: its game in a room process, its two seats and its
// watchers, and its stream, kept whole for whoever joins late or comes back.
// The server's tick timer moves its clock; the room asks its process for the
// ticks that need it (keys, digests) and sends what it answers, then
// "# known T", to everyone in order.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/network/connection.h"
#include "platform/network/room_process.h"

namespace platform::network {

class Room {
 public:
  // `on_over` runs once the room has ended (its game, a seat gone, the
  // server), after its last line went out; the server then drops it.
  // `tick_length`: one tick of the server's clock in real time. A process
  // that has not answered an advance within `answer_limit` ends the room.
  Room(boost::asio::io_context& io, std::string code, const std::string& room_program,
       std::chrono::nanoseconds tick_length, std::chrono::milliseconds seat_kept,
       std::chrono::milliseconds answer_limit, std::function<void(Room&)> on_over);
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  const std::string& code() const { return code_; }
  std::size_t watcher_count() const { return watchers_.size(); }
  bool over() const { return over_; }

  // Seat 1 (the host) or the next free seat: its token. 0 when none is free.
  int free_seat() const;
  // Seats `connection` on seat `seat` (new, or taken back); sends it the
  // stream so far.
  void seat(const std::shared_ptr<Connection>& connection, int seat);
  bool token_matches(int seat, const std::string& token) const;
  int seat_of_token(const std::string& token) const;
  void watch(const std::shared_ptr<Connection>& connection);

  void key(const Connection& from, const std::string& name);
  void pause(const Connection& from);
  void resume(const Connection& from);
  void left(const Connection& connection);

  // The room's turn on the server's clock, every ticks_a_turn ticks: the
  // clock moves on that many, unless it stands. The marks come every other
  // tick, so a turn between them would have nothing to do.
  static constexpr int ticks_a_turn = 2;
  void tick(int ticks);
  // The server stops: "# end server" to everyone.
  void end_by_server();

 private:
  struct Seat {
    std::string token;
    std::shared_ptr<Connection> connection;
    bool taken = false;  // it has had a player
    bool away = false;   // its player left; the seat is kept
    std::unique_ptr<boost::asio::steady_timer> kept;
  };

  bool running() const;
  void answer(const std::string& line);
  void catch_up();
  void land_keys();
  void ask(std::int64_t tick);
  void send_stream(Connection& connection);
  void tell_known();
  void tell_watchers_known();
  void broadcast(const std::string& line);
  void end(const std::string& line);

  boost::asio::io_context& io_;
  std::string code_;
  std::chrono::nanoseconds tick_length_;
  std::chrono::milliseconds seat_kept_;
  std::chrono::milliseconds answer_limit_;
  std::function<void(Room&)> on_over_;
  std::shared_ptr<RoomProcess> process_;
  Seat seats_[2];
  std::vector<std::shared_ptr<Connection>> watchers_;
  // The start, keys and digests so far; shared with the connections still
  // being sent them.
  std::shared_ptr<KeptLines> stream_ = std::make_shared<KeptLines>();
  std::vector<std::string> answers_;  // of the tick asked for, not yet sent
  std::int64_t clock_ = 0;   // ticks the room's clock has had
  std::int64_t asked_ = 0;   // the tick asked of the process
  std::int64_t known_ = -1;  // the tick the players have been told is complete
  std::int64_t watchers_known_ = -1;  // and the watchers
  bool waiting_ = false;     // an advance is out
  std::chrono::steady_clock::time_point asked_at_;  // when it went
  bool keys_sent_ = false;   // keys went to the process since the last advance
  int keys_waiting_ = 0;     // keys the process held at the last advance
  std::optional<std::chrono::steady_clock::time_point> turned_at_;  // the last turn, while the room runs
  boost::asio::steady_timer landing_;  // until a key sent may be landed
  bool landing_set_ = false;
  int paused_by_ = 0;
  bool over_ = false;
  // A seat's wait that had already come due when the room went finds this gone.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace platform::network
