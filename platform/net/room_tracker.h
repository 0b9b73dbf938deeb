// What the room's lines mean to the person following it, on every side that
// shows them (the window, the page): the seat the room gives, its stream
// (kept by a StreamFollower), the other seat's player coming, going and
// coming back, the pause, the connection dropping, and the room's end.
// Pure: the caller feeds it the parsed lines and turns what it says into
// its own words.
//
//   - News (a passing message) comes only once: a seat's first join, and
//     each coming back; the room's state sent again after a new connection
//     ("joined" or "left") is no news.
//   - The card that stands, first that applies: the connection lost, no seat
//     yet, the other seat's player gone (the seat is kept), the room paused,
//     seat 1 waiting for the other player.
//   - After "# end quit" the stream holds the rest of the game: a later end
//     is no news. Any other end, a refusal, another seat on coming back or a
//     stream that cannot be followed is the session's end; nothing after it
//     counts.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/net/stream_follower.h"
#include "platform/net/stream_lines.h"

namespace platform::net {

// A passing message for the person.
struct RoomNews {
  enum class Kind {
    seated,  // the room's first answer: seat `seat` (0: watching) in `room`
    joined,  // the other seat's player came for the first time
    back,    // ... came back
  };
  Kind kind = Kind::seated;
  int seat = 0;
  std::string room;
};

// The card that stands while nothing passing is shown.
struct RoomCard {
  enum class Kind { none, connection_lost, connecting, seat_away, paused, waiting_for_the_other };
  Kind kind = Kind::none;
  // connection_lost: the attempt; seat_away: the seat kept; paused: the
  // seat that paused.
  int number = 0;
};

// Why the room has ended the session.
struct RoomEnd {
  enum class Kind {
    gone,                // seat `seat`'s player did not come back in time
    server_stopped,      // the server stops, or the room's game failed
    refused,             // `why`: the server's reason
    another_seat,        // coming back, the server gave another seat or room
    stream_before_seat,  // the stream came before the room's answer
    broken_stream,       // `why`: the stream cannot be followed
  };
  Kind kind = Kind::server_stopped;
  int seat = 0;
  std::string why;
};

struct RoomChange {
  bool is_new = false;  // a line of the stream, not coming again after a new connection
  std::optional<RoomNews> news;
  std::optional<RoomEnd> end;
};

class RoomTracker {
 public:
  // `seat` when it is known before the room's answer (1 or 2; 0 watching),
  // with its room.
  RoomTracker() = default;
  RoomTracker(int seat, std::string room);

  RoomChange take(const ServerLine& line);

  // The connection dropped; `attempt` counts the tries to come back.
  void connection_lost(int attempt);
  // A connection is up again: the stream will come again from its start.
  // False when none had been lost.
  bool connection_back();

  RoomCard card() const;
  StreamFollower& stream() { return stream_; }
  const StreamFollower& stream() const { return stream_; }

  int seat() const { return seat_; }  // -1 before the room's answer; 0 watching
  bool paused() const { return paused_by_ != 0; }
  bool ended_by_quit() const { return ended_by_quit_; }
  bool over() const { return over_; }

 private:
  RoomChange take_seat(const ServerLine& line);
  RoomChange take_peer(const ServerLine& line);
  RoomChange take_end(const ServerLine& line);
  RoomChange end(RoomEnd end);

  StreamFollower stream_;
  int seat_ = -1;
  std::string room_;
  int lost_attempt_ = 0;  // 0 while connected
  std::array<bool, 3> joined_{};  // by seat: its player has been in the room
  // By seat: its player has gone, the seat kept for them (a watcher may see
  // both gone at once).
  std::array<bool, 3> away_{};
  int paused_by_ = 0;
  bool ended_by_quit_ = false;
  bool over_ = false;
};

}  // namespace platform::net
