// One room's game as the server runs it: `turfwick-headless --room` spawned
// with pipes on its standard input and output, read and written on the
// server's event loop (see platform/headless/room.h for its lines).
#pragma once

#include <sys/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace platform::network {

// Held by a shared pointer: its pending reads and writes keep it alive.
class RoomProcess : public std::enable_shared_from_this<RoomProcess> {
 public:
  // Each line it answers, without its newline; then once its output ends
  // (it ended or died).
  using LineHandler = std::function<void(const std::string& line)>;
  using EndHandler = std::function<void()>;

  // Throws std::runtime_error when the program cannot be started.
  RoomProcess(boost::asio::io_context& io, const std::string& program, LineHandler on_line, EndHandler on_end);
  ~RoomProcess();
  RoomProcess(const RoomProcess&) = delete;
  RoomProcess& operator=(const RoomProcess&) = delete;

  // Starts reading its answers.
  void start();

  // A command, in order after those before it.
  void send(std::string line);

  // Ends the process now (it is killed unless it has already ended); the
  // handlers are not called again.
  void stop();

 private:
  void read_next();
  void write_next();
  void reap();

  boost::asio::posix::stream_descriptor input_, output_;
  LineHandler on_line_;
  EndHandler on_end_;
  pid_t pid_ = -1;
  std::string read_buffer_;
  std::deque<std::string> writes_;
  bool stopped_ = false;
};

}  // namespace platform::network
