// Network play in the window: the server a host runs inside the program
// (platform/network/server.h, on its own thread), the connection to the room,
// and, after a desync, the recordings kept and the program started again from
// the stream.
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <variant>

#include "platform/sdl/command_line.h"
#include "platform/sdl/network_session.h"
#include "platform/sdl/network_window_host.h"

namespace platform::network {
class Server;
}

namespace platform::sdl {

bool is_network_play(const WindowOptions& options);

struct NetworkPlay {
  NetworkPlay();
  ~NetworkPlay();  // the connection first, then the server
  std::unique_ptr<network::Server> server;  // --host
  std::unique_ptr<NetworkSession> session;
  NetworkSession::Opened opened;
  net::Address address;  // where the session connects
};

// Hosts, joins or watches as the options say, and waits for the room's
// start; a SessionEnd when it cannot, or when `quit` is asked for meanwhile.
std::variant<std::unique_ptr<NetworkPlay>, SessionEnd> start_network_play(const WindowOptions& options,
                                                                          std::stop_token quit);

// After a desync: keeps both recordings for a report (beside --record's
// file, else in the state folder), says so once, and starts the program
// again, taking the seat back: a player or a watcher becomes the new
// program; a host waits for it, keeping the room. Returns the exit status
// when it cannot, and 1 when a program started again so is out of step
// again, no further on: playing the stream again does not mend it.
int start_again_from_the_stream(NetworkPlay& play, const NetworkWindowHost& host, const WindowOptions& options);

// Whether a desync at `tick` starts the program again: not in a program
// started again so that is out of step again, no further on.
bool starts_again_after_desync_at(std::int64_t tick);

// The two recordings of a desync under names nothing has yet: BASE.desync-
// local.txt and BASE.desync-server.txt, else BASE.desync-2-local.txt and
// so on (an earlier desync's are left as they are); what was kept, in the
// words of the line that says so.
std::string keep_desync_recordings(const std::string& base, const std::string& local, const std::string& server);

}  // namespace platform::sdl
