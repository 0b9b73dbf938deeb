#include "platform/network/room_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace platform::network {

namespace {

// The room's answers are short lines; a longer one is a broken room.
constexpr std::size_t max_answer_bytes = 4096;

struct Pipe {
  int read = -1, write = -1;
};

Pipe make_pipe() {
  int ends[2];
  // Close-on-exec keeps these ends out of other children; the copies dup2 makes on 0 and 1 lose
  // the flag, so the room keeps those.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error(std::string("no pipe for a room: ") + std::strerror(errno));
  return {ends[0], ends[1]};
}

}  // namespace

RoomProcess::RoomProcess(boost::asio::io_context& io, const std::string& program, LineHandler on_line,
                         EndHandler on_end)
    : input_(io), output_(io), on_line_(std::move(on_line)), on_end_(std::move(on_end)) {
  const Pipe to_room = make_pipe();
  Pipe from_room;
  try {
    from_room = make_pipe();
  } catch (...) {
    close(to_room.read);
    close(to_room.write);
    throw;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_room.read, 0);
  posix_spawn_file_actions_adddup2(&actions, from_room.write, 1);
  // Nothing else of the server's (its sockets, other rooms' pipes) reaches the room.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The server blocks SIGINT and SIGTERM for its own wait and ignores
  // SIGPIPE; the room gets neither, so that a signal ends it as any program.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int number : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&defaults, number);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A process group of its own: a terminal's Ctrl-C (or a kill of the
  // group) is for the server, or the window hosting, to end the room in
  // order, not for the room's game to die under it ("the game of room X
  // stopped").
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::string name = program;
  std::string option = "--room";
  char* arguments[] = {name.data(), option.data(), nullptr};
  const int failed = posix_spawn(&pid_, program.c_str(), &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(to_room.read);
  close(from_room.write);
  if (failed != 0) {
    close(to_room.write);
    close(from_room.read);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
  }
  input_.assign(to_room.write);
  output_.assign(from_room.read);
}

// Separate from the constructor, since shared_from_this works only once a shared pointer owns the
// object.
void RoomProcess::start() { read_next(); }

RoomProcess::~RoomProcess() { stop(); }

void RoomProcess::send(std::string line) {
  if (stopped_) return;
  writes_.push_back(std::move(line) + '\n');
  // With more than one line queued, a write is already out and its handler takes the next.
  if (writes_.size() == 1) write_next();
}

void RoomProcess::write_next() {
  // The buffer points into the front line, which push_back on a deque leaves in place until the
  // write is done.
  boost::asio::async_write(input_, boost::asio::buffer(writes_.front()),
                           [this, self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                             if (error || stopped_) return;  // a room that ended reads no more
                             writes_.pop_front();
                             if (!writes_.empty()) write_next();
                           });
}

void RoomProcess::read_next() {
  boost::asio::async_read_until(output_, boost::asio::dynamic_buffer(read_buffer_, max_answer_bytes), '\n',
                                [this, self = shared_from_this()](const boost::system::error_code& error, std::size_t length) {
                                  if (stopped_) return;
                                  // A line that outgrows max_answer_bytes also comes as an error,
                                  // and so ends the room like a closed pipe.
                                  if (error) {
                                    reap();
                                    if (on_end_) on_end_();
                                    return;
                                  }
                                  // The length includes the newline: "ab\n" gives 3, so two
                                  // characters are kept and three erased.
                                  const std::string line = read_buffer_.substr(0, length - 1);
                                  read_buffer_.erase(0, length);
                                  read_next();
                                  on_line_(line);
                                });
}

void RoomProcess::reap() {
  if (pid_ <= 0) return;
  boost::system::error_code ignored;
  input_.close(ignored);
  output_.close(ignored);
  int status = 0;
  // Zero means the child still runs; only then is it killed, and the blocking wait leaves no
  // zombie.
  if (waitpid(pid_, &status, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

void RoomProcess::stop() {
  if (stopped_) return;
  // Set before the pipes close, so the reads and writes this cancels return without calling a
  // handler.
  stopped_ = true;
  reap();
}

}  // namespace platform::network
