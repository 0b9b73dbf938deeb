// Network play on the page: what the page's link asks for (#join=ADDRESS,
// #watch=ADDRESS, #host=SERVER), the room's lines as the page's WebSocket
// (net.js) hands them over, the card over the picture, the keys and Pause
// sent to the room, and how the session ends; what the room's lines mean is
// platform/net/room_tracker.h's.
//
// Everything runs on the page's one thread: net.js calls in between the
// game's waits, and the game's side (platform/web/page_net_host.h) waits for
// more of the stream in wait_for_more(). A session that is over (the room
// ended, the server refused or sent a malformed line, the connection could
// not come back) ends the game from its next wait with a ProgramEnd.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/net/address.h"
#include "platform/net/room_tracker.h"
#include "platform/net/stream_lines.h"

namespace platform::web {

struct NetRequest {
  enum class Kind { join, watch, host };
  Kind kind = Kind::join;
  net::Address address;
};

// What the page's fragment asks for; nothing when it names no session.
// Throws ProgramEnd{1} for an address that cannot be read.
std::optional<NetRequest> net_request_from_page();

class NetSession {
 public:
  explicit NetSession(NetRequest request);

  // Connects and waits until the room's start has come: its time of day.
  TimerCount open();

  // net.js's side.
  std::string opened();  // a connection is up: the first message to send on it
  void line(std::string_view text);
  void lost(int attempt);
  void given_up(const std::string& why);

  // The game's side. Each throws ProgramEnd once the session is over.
  net::StreamFollower& follower() { return room_.stream(); }
  bool room_ended_by_quit() const { return room_.ended_by_quit(); }
  void check() const;
  // Until a line of the stream comes.
  void wait_for_more();
  // A game key of the person: to the room, from a seat only (a watcher is
  // told that it goes nowhere), and not while the server has been silent.
  void press(const std::string& key);
  void pause_pressed();
  // The local digest at `tick` differs from the room's: said once, both
  // recordings (the stream as it came, and `local_recording`: the keys as
  // the game took them with its own digests) kept for a report, and the page
  // starts again from the stream in its seat; out of step again no further
  // on after that, the session ends.
  [[noreturn]] void out_of_step(std::int64_t tick, std::uint64_t local, std::uint64_t server,
                                const std::string& local_recording);

  // The game has ended: by QUIT, from the stream, or with the session.
  void game_ended(const ProgramEnd& end);

  // The stream as it came, a recording the runner plays.
  const std::string& stream_text() const { return stream_text_; }
  int seat() const { return room_.seat(); }

 private:
  void tell(const net::RoomNews& news);
  void end_with(const net::RoomEnd& end);
  void end(int status, std::string message, std::string ending);
  void show_card() const;
  std::string address_of_seat(bool with_token) const;
  // How the card names seat `seat`'s player.
  std::string player(int seat) const;

  NetRequest request_;
  net::RoomTracker room_;
  std::string stream_text_;
  std::optional<ProgramEnd> over_;
  bool returning_ = false;
  double last_heard_ms_ = 0;  // emscripten_get_now() at the server's last line  // a connection back is up, the room not yet answered with the seat
  std::string room_code_, token_;  // the link's, then the room's answer
};

}  // namespace platform::web
