// A program's way into its room: its own lines out, the server's lines in,
// each handed to a callback. Over a WebSocket (client.h), or, for the host's
// own seat, straight into the server inside the same program (local_link.h).
// Coming back after a drop is the caller's (with its seat's token).
#pragma once

#include <functional>
#include <string>

namespace platform::network {

class Link {
 public:
  struct Handlers {
    std::function<void()> opened;                          // the room may be asked
    std::function<void(const std::string& line)> line;     // each message from the server
    std::function<void(const std::string& why)> closed;    // once, at the end
    // A message no server of ours sends (too big, not UTF-8, binary): the
    // session ends as at a malformed line. `closed` follows.
    std::function<void(const std::string& why)> malformed;
  };

  virtual ~Link() = default;

  // Sends `first` (host, join or watch) once it is open. Called once; the
  // handlers may run until the link is destroyed, on a thread of the link's,
  // so what they touch must outlive it.
  virtual void open(const std::string& first, Handlers handlers) = 0;
  // A line to the server, from any thread; lost when the link is over.
  virtual void send(const std::string& line) = 0;
  // A normal close, from any thread; `closed` follows.
  virtual void close() = 0;
};

// Why a link ended when the server closed it, as the person is told.
std::string closed_by_the_server(int code, const std::string& reason);

}  // namespace platform::network
