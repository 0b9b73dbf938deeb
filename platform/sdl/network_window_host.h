// The window's host in network play: the stepped clock (platform/script/
// stepped_host.h) driven by the room's lines (platform/net/room_tracker.h).
// Keys reach the game only as the stream hands them over, at their ticks;
// the game never reaches a tick the server has not confirmed; it plays in
// real time behind the newest known tick, and at full speed while more than
// two ticks behind (a stall, a late join, coming back).
//
// The person's game keys go to the room as "key NAME", never into the local
// queue (a watcher's go nowhere); Pause asks the room to pause or go on.
// The room's events become a card over the picture (card()). Every 18 ticks
// the game's digest is checked against the server's; a difference ends the
// game thread, and out_of_step() says where.
//
// Threads: the game thread steps the clock; the connection's thread hands
// lines over (line(), connection_lost(), connection_back()); the window's
// thread presses keys and reads the card.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/game.h"
#include "platform/net/room_tracker.h"
#include "platform/net/stream_lines.h"
#include "platform/files/recording_file.h"
#include "platform/script/stepped_host.h"
#include "platform/sdl/timed_wake.h"
#include "platform/sdl/window_link.h"

namespace platform::sdl {

// How a network session ends, for the message and the exit status.
struct SessionEnd {
  int status = 0;
  std::string line;  // said on standard error
};

// Where the local game's digest first differed from the room's: the caller
// starts the program again from the stream.
struct OutOfStep {
  std::int64_t tick = 0;
  std::string local, server;  // the digests, in hex
};

struct NetworkSeat {
  int seat = 0;  // 1 or 2; 0 for a watcher
  std::string room, token;
  // For a host: the address to give the friend, shown until they join.
  std::string invite;
};

class NetworkWindowHost final : public SteppedHost, public WindowLink {
 public:
  // `send` puts a line on the way to the server (any thread); `recording`
  // (may be null) gets the keys and the local digests.
  NetworkWindowHost(const Game& game, TimerCount start_time_of_day, NetworkSeat seat,
                    std::function<void(const std::string&)> send, RecordingFile* recording,
                    std::optional<std::int64_t> desync_at);

  void present(const Screen& screen) override { hand_over(screen); }

  // The connection's side.
  void line(const net::ServerLine& line);
  void malformed(const std::string& why);
  void connection_lost(int attempt);
  void connection_back();
  void connection_given_up(const std::string& why);

  // The window's side.
  void press(std::string key, bool repeat) override;
  void request_quit() override;
  void set_paused(bool) override {}  // only the room pauses
  bool pauses_the_room() const override { return true; }
  void pause_pressed() override;
  std::vector<std::string> card() override;
  std::vector<std::string> help_lines() override;

  // How the session ended, once the game thread has left.
  std::optional<SessionEnd> end() const;
  // After the local game's own end (QUIT): the room's comes a tick later,
  // and a host's server must send it before it stops.
  void wait_for_the_rooms_end(std::chrono::milliseconds longest);
  std::optional<OutOfStep> out_of_step() const;

  // The stream as the server sent it, and the local recording of it, for a
  // report of a desync.
  std::string server_stream() const;
  std::string local_recording() const;
  const NetworkSeat& seat() const { return seat_; }

 private:
  void reach_tick(std::int64_t tick) override;
  std::optional<TimerCount> hand_over_keys(TimerCount) override { return std::nullopt; }
  void pass_until(TimerCount until) override;

  // With the lock held.
  void flash(std::vector<std::string> lines);
  void end_session(int status, std::string line);
  void keep_local(const std::string& line);
  void check_digest(std::int64_t tick);
  void tell(const net::RoomNews& news);
  void end_with(const net::RoomEnd& end);
  // The card has changed (or a flash has run out): the window hears of it.
  void card_changed();

  const Game& game_;
  NetworkSeat seat_;
  const std::function<void(const std::string&)> send_;
  RecordingFile* const recording_;
  const std::optional<std::int64_t> desync_at_;

  mutable TimedWake wake_;  // guards everything below
  net::RoomTracker room_;
  std::chrono::steady_clock::time_point anchor_;  // where count 0 falls in real time
  bool quit_ = false;
  std::optional<SessionEnd> end_;
  std::optional<OutOfStep> out_of_step_;
  // What the card shows: a passing message, else the state of the session.
  std::vector<std::string> flash_;
  std::chrono::steady_clock::time_point flash_until_;
  std::string server_stream_, local_recording_;
};

}  // namespace platform::sdl
