#include "platform/net/room_tracker.h"

namespace platform::net {

using Kind = ServerLine::Kind;

// A negative seat means none has been given yet; 0 is a watcher and 1 or 2 a player.
RoomTracker::RoomTracker(int seat, std::string room) : seat_(seat), room_(std::move(room)) {}

RoomChange RoomTracker::take(const ServerLine& line) {
  if (over_) return {};
  switch (line.kind) {
    case Kind::start:
    case Kind::keys:
    case Kind::known:
    case Kind::digest: {
      // Stream lines make sense only after the seat or watcher line, so one that comes earlier
      // ends the room.
      if (seat_ < 0) return end({RoomEnd::Kind::stream_before_seat, 0, {}});
      const auto taken = stream_.take(line);
      if (taken.broken) return end({RoomEnd::Kind::broken_stream, 0, *taken.broken});
      return {taken.is_new, std::nullopt, std::nullopt};
    }
    case Kind::seat:
    case Kind::watcher:
      return take_seat(line);
    case Kind::peer:
      return take_peer(line);
    case Kind::paused:
      paused_by_ = line.number;
      return {};
    case Kind::resumed:
      paused_by_ = 0;
      return {};
    case Kind::end:
      return take_end(line);
    case Kind::refused:
      return end({RoomEnd::Kind::refused, 0, line.text});
    case Kind::watchers:
      return {};
  }
  return {};
}

RoomChange RoomTracker::take_seat(const ServerLine& line) {
  const int seat = line.kind == Kind::seat ? line.number : 0;
  if (seat_ >= 0) {
    // The server may name the seat again, as after a new connection. The same seat in the same
    // room changes nothing; a different one ends the room.
    if (seat != seat_ || line.room != room_) return end({RoomEnd::Kind::another_seat, 0, {}});
    return {};
  }
  seat_ = seat;
  room_ = line.room;
  return {false, RoomNews{RoomNews::Kind::seated, seat, room_}, std::nullopt};
}

RoomChange RoomTracker::take_peer(const ServerLine& line) {
  const int seat = line.number;
  if (seat == seat_ || seat < 1 || seat > 2) return {};
  // The room's state sent again after a new connection says only "joined"
  // or "left": a seat's player joins for the first time once, and a "back"
  // is always the room's news.
  const bool first_join = line.text == "joined" && !joined_[seat];
  joined_[seat] = true;
  if (line.text == "left") {
    away_[seat] = true;
    return {};
  }
  away_[seat] = false;
  if (line.text == "joined" && !first_join) return {};
  return {false, RoomNews{first_join ? RoomNews::Kind::joined : RoomNews::Kind::back, seat, {}}, std::nullopt};
}

RoomChange RoomTracker::take_end(const ServerLine& line) {
  // After the room's own end, the server's stop is no news.
  if (ended_by_quit_) return {};
  // A quit does not set over_, so lines still in the stream are taken; only later end lines are
  // swallowed.
  if (line.text == "quit") {
    ended_by_quit_ = true;
    return {};
  }
  if (line.text == "gone") return end({RoomEnd::Kind::gone, line.number, {}});
  return end({RoomEnd::Kind::server_stopped, 0, {}});
}

RoomChange RoomTracker::end(RoomEnd end) {
  over_ = true;
  return {false, std::nullopt, std::move(end)};
}

void RoomTracker::connection_lost(int attempt) { lost_attempt_ = attempt; }

bool RoomTracker::connection_back() {
  if (lost_attempt_ == 0) return false;
  lost_attempt_ = 0;
  // The room says again where it stands ("# paused N" only while paused): a
  // resume while the connection was down is never sent.
  paused_by_ = 0;
  stream_.reconnected();
  return true;
}

RoomCard RoomTracker::card() const {
  using Card = RoomCard::Kind;
  if (over_) return {};
  if (lost_attempt_ > 0) return {Card::connection_lost, lost_attempt_};
  if (seat_ < 0) return {Card::connecting, 0};
  for (int seat = 1; seat <= 2; ++seat)
    if (away_[seat]) return {Card::seat_away, seat};
  if (paused_by_ > 0) return {Card::paused, paused_by_};
  if (seat_ == 1 && !joined_[2]) return {Card::waiting_for_the_other, 0};
  return {};
}

}  // namespace platform::net
