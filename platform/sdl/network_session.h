// The window's connection to its room (platform/network/link.h): the first
// message (host, join or watch), the seat the server gives, every later line
// handed to the host, and coming back after a drop with the seat's token,
// tried again with a growing wait for as long as the server keeps the seat.
//
// Threads: the link's own hands lines over; a thread of this session's
// makes the new links; any thread may send.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/net/address.h"
#include "platform/sdl/network_window_host.h"
#include "platform/sdl/timed_wake.h"

namespace platform::network {
class Link;
}

namespace platform::sdl {

class NetworkSession {
 public:
  // A new link into the room's server, for each connection.
  using LinkMaker = std::function<std::unique_ptr<network::Link>()>;
  // `server` names where `make_link` leads, for the person. `first` is the
  // first message: "host", "join ROOM [TOKEN]" or "watch ROOM". A lost
  // connection is tried again for `retry_for`.
  NetworkSession(net::Address server, LinkMaker make_link, std::string first, std::chrono::milliseconds retry_for);
  ~NetworkSession();
  NetworkSession(const NetworkSession&) = delete;
  NetworkSession& operator=(const NetworkSession&) = delete;

  struct Opened {
    NetworkSeat seat;
    TimerCount start_time_of_day = 0;
  };
  // Connects and waits, at most `longest`, for the seat and the room's start;
  // a quit signal (a stop asked of `quit`) ends the wait.
  std::variant<Opened, SessionEnd> open(std::chrono::milliseconds longest, std::stop_token quit = {});

  // From now on the lines go to the host, those that came before first.
  void attach(NetworkWindowHost& host);
  void send(const std::string& line);

 private:
  void connect(const std::string& first);
  void take(const std::string& text);  // the link's thread
  void malformed(const std::string& why);  // the link's thread
  void closed(const std::string& why);  // the link's thread
  void reconnect();                     // this session's thread

  const net::Address server_;
  const LinkMaker make_link_;
  const std::string first_;
  const std::chrono::milliseconds retry_for_;

  TimedWake wake_;  // guards everything below
  std::unique_ptr<network::Link> link_;
  std::vector<std::unique_ptr<network::Link>> closed_links_;  // ended on this session's thread
  NetworkWindowHost* host_ = nullptr;
  std::vector<std::string> early_;  // lines before attach
  std::optional<NetworkSeat> seat_;
  std::optional<TimerCount> start_;
  std::optional<std::string> refused_, closed_why_, malformed_;
  bool lost_ = false;     // the connection dropped; this session's thread tries again
  int seated_again_ = 0;  // times the room has seated us again after a drop
  bool over_ = false;     // the room has ended the session: no coming back
  bool stopping_ = false;
  std::thread reconnector_;
};

// Where a person's friend reaches this machine: its first IPv4 address that
// is not a loopback one (nothing when it has none).
std::optional<std::string> this_machines_address();

}  // namespace platform::sdl
