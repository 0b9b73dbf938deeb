// The server inside the test's process, met through the client class as the
// window meets it: host, join and watch a room, keys from both seats and a
// watcher, pause, a seat gone and back, the server's stop; every client's
// stream is a recording the runner plays to the room's digests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "platform/net/digest.h"
#include "platform/net/stream_lines.h"
#include "platform/network/client.h"
#include "platform/network/recent_events.h"
#include "platform/network/server.h"
#include "tests/support.h"

using namespace std::chrono_literals;
using platform::network::Client;
using platform::network::Link;
using platform::network::Server;
using platform::network::ServerOptions;

namespace {

std::unique_ptr<Link> websocket_to(int port) {
  platform::net::Address server;
  server.host = "127.0.0.1";
  server.port = port;
  return std::make_unique<Client>(server);
}

// A client whose lines wait in a queue for the test to take.
class Peer {
 public:
  Peer(int port, const std::string& first) : Peer(websocket_to(port), first) {}
  Peer(std::unique_ptr<Link> link, const std::string& first) : link_(std::move(link)) {
    link_->open(first, {nullptr,
                        [this](const std::string& line) {
                          std::lock_guard lock(mutex_);
                          lines_.push_back(line);
                          changed_.notify_all();
                        },
                        [this](const std::string& why) {
                          std::lock_guard lock(mutex_);
                          closed_ = why;
                          changed_.notify_all();
                        },
                        nullptr});
  }

  // The lines up to the first that `wanted` accepts, which is the last; empty
  // when it did not come in time.
  std::vector<std::string> until(const std::function<bool(const std::string&)>& wanted,
                                 std::chrono::milliseconds within = 10s) {
    std::unique_lock lock(mutex_);
    std::vector<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (true) {
      while (!lines_.empty()) {
        seen.push_back(lines_.front());
        all_.push_back(lines_.front());
        lines_.pop_front();
        if (wanted(seen.back())) return seen;
      }
      if (!closed_.empty() || changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
        if (lines_.empty()) return {};
      }
    }
  }
  std::vector<std::string> until_line(const std::string& line) {
    return until([&](const std::string& seen) { return seen == line; });
  }
  std::string closed(std::chrono::milliseconds within = 10s) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, within, [&] { return !closed_.empty(); });
    return closed_;
  }
  // Every line taken so far.
  const std::vector<std::string>& all() const { return all_; }
  void send(const std::string& line) { link_->send(line); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> lines_;
  std::vector<std::string> all_;
  std::string closed_;
  std::unique_ptr<Link> link_;  // last: its handlers, which fill the rest, may run until it is gone
};

ServerOptions test_options() {
  ServerOptions options;
  options.bind = "127.0.0.1";
  options.port = 0;
  options.room_program = TURFWICK_HEADLESS;
  return options;
}

// The options of a server whose room program is a shell script around the
// runner (`$ROOM` in it), written into `dir`.
ServerOptions options_with_room_script(const std::filesystem::path& dir, const std::string& script) {
  const auto program = dir / "room";
  std::ofstream(program) << "#!/bin/sh\nROOM=" << testing_support::headless_command << "\n" << script;
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  ServerOptions options = test_options();
  options.room_program = program.string();
  return options;
}

// A digest line as the bursts below repeat it: 28 bytes with its newline.
const std::string burst_line = "# digest 0 0123456789abcdef";

// A room whose game answers with bursts of digest lines before its own:
// `first` of them with its first answer, `each` with every later one.
ServerOptions options_with_digest_bursts(const std::filesystem::path& dir, int first, int each) {
  const auto burst = [](int lines) {
    return "seq " + std::to_string(lines) + " | sed 's/.*/" + burst_line + "/' ;;\n";
  };
  return options_with_room_script(dir,
                                  "$ROOM \"$@\" | while IFS= read -r line; do\n"
                                  "  case $line in\n"
                                  "    'reached 0 '*) " + burst(first) +
                                  "    reached*) " + burst(each) +
                                  "  esac\n"
                                  "  echo \"$line\"\n"
                                  "done\n");
}

bool starts(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// A "# known T" for `tick` or beyond: the marks come every other tick.
auto known_from(std::int64_t tick) {
  return [tick](const std::string& line) { return starts(line, "# known ") && std::stoll(line.substr(8)) >= tick; };
}

// The recording in a stream: every line but the comments, and the digests.
std::string recording_of(const std::vector<std::string>& lines) {
  std::string script;
  for (const auto& line : lines)
    if (starts(line, "start ") || starts(line, "at ")) script += line + "\n";
  return script;
}

// A masked text frame (a mask of zeros leaves the text as it is).
void raw_send(int raw, const std::string& text) {
  std::string frame = {'\x81', static_cast<char>(0x80 | text.size()), 0, 0, 0, 0};
  frame += text;
  send(raw, frame.data(), frame.size(), MSG_NOSIGNAL);
}

// A WebSocket from `source` on a socket of its own, upgraded with `headers`
// added to the request, that reads only what the test asks: -1 when the
// server closed it instead.
int raw_upgrade(int port, const char* source, const std::string& headers = "") {
  const int raw = socket(AF_INET, SOCK_STREAM, 0);
  if (raw < 0) return -1;
  // Little room for lines the test does not read: the server's writes stick soon.
  const int small = 4096;
  setsockopt(raw, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  const timeval wait{5, 0};
  setsockopt(raw, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  const std::string upgrade =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" + headers + "\r\n";
  std::string head;
  char byte = 0;
  if (bind(raw, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
      connect(raw, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      send(raw, upgrade.data(), upgrade.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(upgrade.size()))
    while (head.find("\r\n\r\n") == std::string::npos && recv(raw, &byte, 1, 0) == 1) head += byte;
  if (head.find(" 101 ") == std::string::npos) {
    close(raw);
    return -1;
  }
  return raw;
}

// A watcher of `room` that way, which takes no line.
int raw_watcher(int port, const std::string& room, const char* source) {
  const int raw = raw_upgrade(port, source);
  if (raw >= 0) raw_send(raw, "watch " + room);
  return raw;
}

// The state of the server's end of `raw` in the kernel's table (01
// ESTABLISHED, 08 CLOSE_WAIT: open after the client's end came), or "gone".
std::string server_end_state(int port, int raw) {
  sockaddr_in mine{};
  socklen_t length = sizeof mine;
  getsockname(raw, reinterpret_cast<sockaddr*>(&mine), &length);
  char wanted[40];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X %08X:%04X", port, mine.sin_addr.s_addr, ntohs(mine.sin_port));
  std::ifstream table("/proc/net/tcp");
  std::string line;
  while (std::getline(table, line))
    if (const auto at = line.find(wanted); at != std::string::npos) return line.substr(at + 28, 2);
  return "gone";
}

}  // namespace

// The host over a WebSocket, as from another program, or through the link
// of the program that runs the server: the same room either way.
class NetworkServerHost : public testing::TestWithParam<bool> {};

TEST_P(NetworkServerHost, HostJoinWatchAndTheStreamIsTheRoomsGame) {
  Server server(test_options());
  server.start();
  Peer host(GetParam() ? server.link_here() : websocket_to(server.port()), "host");
  const auto seat = host.until([](const std::string& line) { return starts(line, "# seat 1 "); });
  ASSERT_FALSE(seat.empty());
  const std::string room = seat.back().substr(9, 11);
  ASSERT_FALSE(host.until(known_from(3)).empty());

  Peer guest(server.port(), "join " + room);
  const auto guest_start = guest.until([](const std::string& line) { return starts(line, "# known"); });
  ASSERT_GE(guest_start.size(), 3u);
  EXPECT_TRUE(starts(guest_start[0], "# seat 2 " + room + " "));
  EXPECT_TRUE(starts(guest_start[1], "start "));
  EXPECT_FALSE(host.until_line("# peer 2 joined").empty());

  Peer watcher(server.port(), "watch " + room);
  EXPECT_FALSE(watcher.until_line("# watcher " + room).empty());
  EXPECT_FALSE(host.until_line("# watchers 1").empty());

  // Seat 2 and the watcher press Enter on the intro: nothing; seat 1: taken.
  guest.send("key enter");
  watcher.send("key enter");
  ASSERT_FALSE(host.until(known_from(12)).empty());
  host.send("key enter");
  const auto keys = host.until([](const std::string& line) { return starts(line, "at "); });
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back().substr(keys.back().find(" key")), " key enter");
  for (const auto& line : keys) EXPECT_FALSE(starts(line, "at ") && line != keys.back()) << line;

  // Pause stands the clock for everyone; either seat goes on.
  host.send("pause");
  ASSERT_FALSE(guest.until_line("# paused 1").empty());
  ASSERT_FALSE(host.until_line("# paused 1").empty());
  std::this_thread::sleep_for(300ms);
  guest.send("resume");
  const auto resumed = host.until_line("# resumed 2");
  ASSERT_FALSE(resumed.empty());
  EXPECT_EQ(resumed.size(), 1u) << "no tick while paused: " << resumed.front();

  // Every program's stream: the same lines, a recording whose digests the
  // runner reproduces.
  ASSERT_FALSE(host.until(known_from(40)).empty());
  ASSERT_FALSE(guest.until(known_from(40)).empty());
  ASSERT_FALSE(watcher.until(known_from(40)).empty());
  const std::string script = recording_of(host.all());
  EXPECT_EQ(recording_of(guest.all()), script);
  EXPECT_EQ(recording_of(watcher.all()), script);
  testing_support::TempDir dir;
  std::ofstream(dir / "replay.txt") << script << "at 36 state state.json\nat 36 stop\n";
  const auto replay = testing_support::run_shell(dir, testing_support::headless_command + " --end-screen screen.bin replay.txt");
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::uint64_t digest = platform::net::fnv1a_64(
      testing_support::read_file(dir / "state.json"),
      platform::net::fnv1a_64(testing_support::read_file(dir / "screen.bin")));
  const auto& lines = host.all();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "# digest 36 " + platform::net::digest_hex(digest)), lines.end());

  server.stop();
  EXPECT_FALSE(host.until_line("# end server").empty());
  EXPECT_FALSE(watcher.until_line("# end server").empty());
  EXPECT_NE(host.closed().find("1000"), std::string::npos) << host.closed();
}

INSTANTIATE_TEST_SUITE_P(OverEither, NetworkServerHost, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ItsOwnLink" : "WebSocket"; });

// A pause that comes while the room's process works out a key's tick: that
// tick, once answered, is where the room stands for its watchers too. The
// room program here is the runner with each answer that carries a key held
// back a second.
TEST(NetworkServer, APauseDuringAnAnswerStandsTheWatchersWhereThePlayersStand) {
  testing_support::TempDir dir;
  Server server(options_with_room_script(
      dir.path(),
      "$ROOM \"$@\" | while IFS= read -r line; do\n"
      "  case $line in 'at '*) late=1 ;; reached*) [ -n \"$late\" ] && sleep 1; late= ;; esac\n"
      "  printf '%s\\n' \"$line\"\n"
      "done\n"));
  server.start();
  Peer host(server.port(), "host");
  const auto seat = host.until([](const std::string& line) { return starts(line, "# seat 1 "); });
  ASSERT_FALSE(seat.empty());
  Peer watcher(server.port(), "watch " + seat.back().substr(9, 11));
  ASSERT_FALSE(host.until_line("# watchers 1").empty());
  ASSERT_FALSE(host.until(known_from(12)).empty());

  host.send("key enter");
  std::this_thread::sleep_for(300ms);  // the key's turn has asked by then, its answer not yet come
  host.send("pause");
  ASSERT_FALSE(host.until_line("# paused 1").empty());
  const auto answered = host.until([](const std::string& line) { return starts(line, "# known "); });
  ASSERT_FALSE(answered.empty());
  EXPECT_TRUE(std::any_of(answered.begin(), answered.end(), [](const auto& line) { return starts(line, "at "); }))
      << "the key's tick was not answered after the pause";
  EXPECT_FALSE(watcher.until_line(answered.back()).empty()) << "the watchers were not told " << answered.back();
}

// A key lands on the tick after the last one told complete. The room asks
// its process for that tick once its clock has reached the last one, not at
// the turn that tells it, so no player's picture waits on the answer there:
// that turn tells the key's tick and the next complete with no advance of
// its own (unless the next has a digest). The marks keep to the turns; a key
// that comes after such an answer lands after the tick answered. The room
// program here is the runner behind a log of its commands.
TEST(NetworkServer, AKeysTickIsAskedForBeforeTheTurnThatTellsIt) {
  testing_support::TempDir dir;
  const auto log = dir / "commands.log";
  Server server(options_with_room_script(dir.path(), "tee '" + log.string() + "' | $ROOM \"$@\"\n"));
  server.start();
  Peer host(server.port(), "host");
  ASSERT_FALSE(host.until(known_from(12)).empty());
  const auto landed = [&] {
    const auto lines = host.until([](const std::string& line) { return starts(line, "at ") || starts(line, "# end"); });
    return lines.empty() || !starts(lines.back(), "at ") ? -1 : std::stoll(lines.back().substr(3));
  };

  host.send("key enter");
  const std::int64_t tick = landed();
  ASSERT_GE(tick, 0);
  const auto told = host.until(known_from(tick));
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), "# known " + std::to_string(tick + 1));
  std::vector<std::string> advances;
  std::istringstream commands(testing_support::read_file(log));
  std::string command;
  while (std::getline(commands, command) && command != "key 1 enter") {
  }
  while (std::getline(commands, command))
    if (starts(command, "advance ")) advances.push_back(command);
  ASSERT_FALSE(advances.empty());
  EXPECT_EQ(advances[0], "advance " + std::to_string(tick));
  if ((tick + 1) % platform::net::digest_interval != 0) {
    EXPECT_EQ(advances.size(), 1u) << advances.back();
  }

  // Another key as soon as one is answered, most likely before the turn.
  host.send("key down");
  const std::int64_t down = landed();
  ASSERT_GT(down, tick + 1);
  host.send("key up");
  EXPECT_GT(landed(), down);
}

// The messages a second and the failed joins a minute: at most three within
// any second here, the second sliding, so that three just before a second's
// end and three just after are not all let through.
TEST(NetworkServer, RecentEventsCountOverASlidingSpan) {
  platform::network::RecentEvents events(3, 1s);
  const platform::network::RecentEvents::Clock::time_point start{};
  struct Case {
    std::chrono::milliseconds at;
    bool full;
  };
  for (const auto& [at, full] : {Case{0ms, false}, {900ms, false}, {950ms, false}, {999ms, true}, {1000ms, false},
                                 {1050ms, true}, {1900ms, false}, {1950ms, false}, {1960ms, true}}) {
    EXPECT_EQ(events.full(start + at), full) << at.count() << " ms";
    if (!full) events.add(start + at);
  }
  EXPECT_FALSE(events.lapsed(start + 2949ms));
  EXPECT_TRUE(events.lapsed(start + 2950ms));
}

TEST(NetworkServer, ASeatGoneIsKeptThenTheRoomEnds) {
  ServerOptions options = test_options();
  options.seat_kept = 3000ms;  // room for the steps while away, on a loaded machine too
  Server server(options);
  server.start();
  Peer host(server.port(), "host");
  const auto seat = host.until([](const std::string& line) { return starts(line, "# seat 1 "); });
  ASSERT_FALSE(seat.empty());
  const std::string room = seat.back().substr(9, 11);
  const std::string token = seat.back().substr(21);
  std::string guest_token;
  {
    Peer guest(server.port(), "join " + room);
    const auto guest_seat = guest.until([](const std::string& line) { return starts(line, "# seat 2 "); });
    ASSERT_FALSE(guest_seat.empty());
    guest_token = guest_seat.back().substr(21);
    ASSERT_FALSE(guest.until([](const std::string& line) { return starts(line, "# known"); }).empty());
  }
  ASSERT_FALSE(host.until_line("# peer 2 left").empty());
  // Away, the room stands (but for the answer to an advance already out);
  // back with its token, the seat goes on.
  const auto known = [](const std::string& line) { return starts(line, "# known"); };
  host.until(known, 400ms);
  const auto standing = host.until(known, 400ms);
  EXPECT_TRUE(standing.empty()) << standing.back();
  {
    Peer wrong(server.port(), "join " + room + " " + token.substr(0, 25) + (token[25] == '0' ? "1" : "0"));
    EXPECT_FALSE(wrong.until_line("# refused bad token").empty());
  }
  auto back = std::make_unique<Peer>(server.port(), "join " + room + " " + guest_token);
  EXPECT_FALSE(back->until_line("# seat 2 " + room + " " + guest_token).empty());
  EXPECT_FALSE(host.until_line("# peer 2 back").empty());
  ASSERT_FALSE(host.until(known).empty());
  // Its link used again elsewhere while it holds the seat: the old one is
  // told why, and so ends instead of taking the seat back in turn.
  auto again = std::make_unique<Peer>(server.port(), "join " + room + " " + guest_token);
  EXPECT_FALSE(again->until_line("# seat 2 " + room + " " + guest_token).empty());
  EXPECT_FALSE(back->until_line("# refused the seat was taken back with its link").empty());
  EXPECT_NE(back->closed().find("1008"), std::string::npos) << back->closed();
  back.reset();
  ASSERT_FALSE(host.until(known).empty());
  // Gone for good: the room ends for the rest.
  again.reset();
  EXPECT_FALSE(host.until_line("# peer 2 left").empty());
  EXPECT_FALSE(host.until([](const std::string& line) { return line == "# end gone 2"; }, 5s).empty());
  EXPECT_NE(host.closed().find("1000"), std::string::npos) << host.closed();
}

// A room whose game fails (a status other than QUIT's 0) ends as the
// server's fault, not as a QUIT, and the server's log says which room's game
// failed and how: the room program here answers the start with a failed
// game's end.
TEST(NetworkServer, ARoomsGameFailingEndsAsTheServersNotAsQuit) {
  testing_support::TempDir dir;
  Server server(options_with_room_script(dir.path(), "read -r line\nread -r line\necho 'ended 3'\nsleep 1\n"));
  server.start();
  testing::internal::CaptureStderr();
  Peer host(server.port(), "host");
  const auto ended = host.until([](const std::string& line) { return starts(line, "# end "); });
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(ended.empty());
  EXPECT_EQ(ended.back(), "# end server");
  const std::string room = host.all().front().substr(std::string("# seat 1 ").size(), 11);
  EXPECT_EQ(log, "turfwick-server: the game of room " + room + " ended with status 3\n");
}

// A room whose game stops answering, without ending, is ended as the
// server's, and its process with it: the players would wait for ever at a
// mark that never comes.
TEST(NetworkServer, ARoomsGameThatStopsAnsweringEndsTheRoom) {
  testing_support::TempDir dir;
  ServerOptions options = options_with_room_script(dir.path(), "read -r line\nexec sleep 600\n");
  options.room_answer = 1000ms;
  Server server(options);
  server.start();
  Peer host(server.port(), "host");
  const auto ended = host.until([](const std::string& line) { return starts(line, "# end "); }, 10s);
  ASSERT_FALSE(ended.empty());
  EXPECT_EQ(ended.back(), "# end server");
  EXPECT_NE(host.closed().find("1000"), std::string::npos) << host.closed();
}

// A terminal's Ctrl-C goes to its whole foreground process group: the room's
// game is in a group of its own, so that the server (a window's --host among
// them) ends it in order rather than finding it dead.
TEST(NetworkServer, ARoomsGameIsInAProcessGroupOfItsOwn) {
  testing_support::TempDir dir;
  const auto group = dir.path() / "group";
  Server server(options_with_room_script(
      dir.path(), "cut -d' ' -f5 /proc/$$/stat > '" + group.string() + "'\nexec $ROOM \"$@\"\n"));
  server.start();
  Peer host(server.port(), "host");
  // The first digest is the room's game's own answer: the script has run.
  ASSERT_FALSE(host.until([](const std::string& line) { return starts(line, "# digest 0 "); }).empty());
  std::ifstream in(group);
  long room_group = 0;
  ASSERT_TRUE(in >> room_group);
  EXPECT_NE(room_group, static_cast<long>(getpgrp()));
}

// A key name as long as a message may hold (a char:N with leading zeros, a
// name the script language reads) is one key to the room: the line the server
// passes on to the room's process must be one it reads, or any player could
// end the room.
TEST(NetworkServer, AKeyNameAsLongAsAMessageHoldsDoesNotEndTheRoom) {
  Server server(test_options());
  server.start();
  Peer host(server.port(), "host");
  ASSERT_FALSE(host.until(known_from(3)).empty());
  const std::string name = "char:" + std::string(1024 - 4 - 5 - 2, '0') + "65";
  const std::string message = "key " + name;
  ASSERT_EQ(message.size(), 1024u);
  host.send(message);
  const auto after =
      host.until([](const std::string& line) { return starts(line, "# end ") || known_from(60)(line); });
  ASSERT_FALSE(after.empty());
  EXPECT_TRUE(known_from(60)(after.back())) << after.back();
  server.stop();
}

// A room's stream grows for as long as the room stands (a long evening is
// megabytes of it). Whoever joins late or comes back is sent all of it from
// the room's own copy, as it reads: only the lines waiting beyond that count
// against the limit on a client that reads no more. Here every answer of the
// room's game brings a burst of 1,000 digest lines (28 KB), within a limit
// of 40 KB on what waits for a client; two bursts are over it.
TEST(NetworkServer, AStreamLongerThanTheQueuesLimitIsSentWholeToALateWatcher) {
  testing_support::TempDir dir;
  ServerOptions options = options_with_digest_bursts(dir.path(), 1000, 1000);
  options.queued_bytes = 40 * 1024;
  Server server(options);
  server.start();
  Peer host(server.port(), "host");
  const auto seat = host.until([](const std::string& line) { return starts(line, "# seat 1 "); });
  ASSERT_FALSE(seat.empty());
  int digests = 0;
  ASSERT_FALSE(host.until([&](const std::string& line) { return line == burst_line && ++digests == 2000; }).empty());
  ASSERT_GT(2000 * (burst_line.size() + 1), options.queued_bytes);

  Peer watcher(server.port(), "watch " + seat.back().substr(9, 11));
  const auto caught_up = watcher.until([](const std::string& line) { return starts(line, "# known "); });
  ASSERT_FALSE(caught_up.empty()) << watcher.closed(0ms);
  EXPECT_GE(std::count(caught_up.begin(), caught_up.end(), burst_line), 2000);
  EXPECT_EQ(caught_up[1].rfind("start ", 0), 0u);
  // The live lines after it still come.
  EXPECT_FALSE(watcher.until(known_from(std::stoll(caught_up.back().substr(8)) + 4)).empty());
}

// A connection is over when its read fails, as when the client shuts its
// side; a write to it may still be out then, stuck on a client that reads
// nothing. Its socket must close with it: else it stays open for as long as
// that client likes, counted against no address and no cap. Here a watcher
// takes a long stream without reading and shuts its side.
TEST(NetworkServer, AConnectionOverClosesItsSocketThoughAWriteIsStuck) {
  testing_support::TempDir dir;
  Server server(options_with_digest_bursts(dir.path(), 200000, 0));
  server.start();
  Peer host(server.link_here(), "host");
  const auto seat = host.until([](const std::string& line) { return starts(line, "# seat 1 "); });
  ASSERT_FALSE(seat.empty());
  ASSERT_FALSE(host.until(known_from(1), 30s).empty());

  const int raw = raw_watcher(server.port(), seat.back().substr(9, 11), "127.0.0.2");
  ASSERT_GE(raw, 0);
  char byte = 0;
  ASSERT_EQ(recv(raw, &byte, 1, MSG_PEEK), 1);
  std::this_thread::sleep_for(300ms);  // the stream fills what the sockets hold
  shutdown(raw, SHUT_WR);
  std::string state = server_end_state(server.port(), raw);
  for (int tries = 0; tries < 50 && (state == "01" || state == "08"); ++tries) {
    std::this_thread::sleep_for(100ms);
    state = server_end_state(server.port(), raw);
  }
  EXPECT_NE(state, "08") << "the server's end stayed open";
  EXPECT_NE(state, "01");
  close(raw);
}

// A client that reads nothing while more lines wait for it than the limit
// is closed as too slow. Its close waits behind the line being written,
// which such a client never takes, while what it sends keeps the connection
// alive: it must end all the same. Here the watcher is sent a stream longer
// than the sockets hold, then bursts of lines beyond the limit, and sends a
// key every 200 ms.
TEST(NetworkServer, AClientTooSlowThatStillSendsIsClosed) {
  testing_support::TempDir dir;
  ServerOptions options = options_with_digest_bursts(dir.path(), 200000, 1000);
  options.queued_bytes = 40 * 1024;
  options.handshake = 1000ms;
  Server server(options);
  server.start();
  Peer host(server.link_here(), "host");
  const auto seat = host.until([](const std::string& line) { return starts(line, "# seat 1 "); });
  ASSERT_FALSE(seat.empty());
  ASSERT_FALSE(host.until(known_from(1), 30s).empty());

  const int raw = raw_watcher(server.port(), seat.back().substr(9, 11), "127.0.0.3");
  ASSERT_GE(raw, 0);
  std::string state = server_end_state(server.port(), raw);
  for (int tries = 0; tries < 75 && state == "01"; ++tries) {
    raw_send(raw, "key up");
    std::this_thread::sleep_for(200ms);
    state = server_end_state(server.port(), raw);
  }
  EXPECT_NE(state, "01") << "the server's end stayed open";
  close(raw);
}

// Behind a TLS proxy every connection comes from the proxy's address. A
// connection from a proxy the server was told of counts against the address
// its X-Forwarded-For ends with (the one the proxy appended), or the proxy's
// own when it names none; anyone else's header is not believed.
TEST(NetworkServer, AProxysConnectionCountsAgainstTheAddressItForwards) {
  ServerOptions options = test_options();
  options.connections_per_address = 1;
  options.proxies = {"127.0.0.5"};
  Server server(options);
  server.start();
  const int port = server.port();
  const int first = raw_upgrade(port, "127.0.0.5", "X-Forwarded-For: 198.51.100.7, 203.0.113.5\r\n");
  EXPECT_GE(first, 0);
  EXPECT_LT(raw_upgrade(port, "127.0.0.5", "X-Forwarded-For: 203.0.113.5\r\n"), 0);
  EXPECT_LT(raw_upgrade(port, "127.0.0.5", "X-Forwarded-For: 203.0.113.9\r\nX-Forwarded-For: 203.0.113.5\r\n"), 0);
  const int other = raw_upgrade(port, "127.0.0.5", "X-Forwarded-For: 203.0.113.6\r\n");
  EXPECT_GE(other, 0);
  const int unnamed = raw_upgrade(port, "127.0.0.5", "X-Forwarded-For: not an address\r\n");
  EXPECT_GE(unnamed, 0);
  EXPECT_LT(raw_upgrade(port, "127.0.0.5"), 0);
  const int direct = raw_upgrade(port, "127.0.0.6", "X-Forwarded-For: 203.0.113.7\r\n");
  EXPECT_GE(direct, 0);
  EXPECT_LT(raw_upgrade(port, "127.0.0.6", "X-Forwarded-For: 203.0.113.8\r\n"), 0);
  // Closed, the forwarded address is free again.
  close(first);
  int again = -1;
  for (int tries = 0; tries < 50 && again < 0; ++tries) {
    std::this_thread::sleep_for(100ms);
    again = raw_upgrade(port, "127.0.0.5", "X-Forwarded-For: 203.0.113.5\r\n");
  }
  EXPECT_GE(again, 0);
  for (const int raw : {other, unnamed, direct, again})
    if (raw >= 0) close(raw);
}

// A binary message, which no server of ours sends, ends the client as a
// malformed line does, and its thread with it: the client gone, nothing of
// the connection keeps the program waiting (the WebSocket's timer held the
// client's thread, and the window's end waited on it until its watchdog
// ended the program, blaming the display or the sound device).
TEST(NetworkClient, ABinaryMessageEndsTheClientAtOnce) {
  namespace asio = boost::asio;
  namespace websocket = boost::beast::websocket;
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::thread server([&] {
    asio::ip::tcp::socket socket(io);
    acceptor.accept(socket);
    websocket::stream<asio::ip::tcp::socket> stream(std::move(socket));
    stream.accept();
    boost::beast::flat_buffer buffer;
    stream.read(buffer);  // the client's first message
    stream.binary(true);
    stream.write(asio::buffer(std::string("binary")));
    boost::beast::error_code ended;
    stream.read(buffer, ended);  // until the client goes
  });
  std::promise<std::string> malformed, closed;
  {
    auto client = websocket_to(acceptor.local_endpoint().port());
    client->open("watch 7QK2M-9XH4D", {nullptr, nullptr, [&](const std::string& why) { closed.set_value(why); },
                                       [&](const std::string& why) { malformed.set_value(why); }});
    auto told = malformed.get_future();
    ASSERT_EQ(told.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(told.get(), "a binary message");
    ASSERT_EQ(closed.get_future().wait_for(5s), std::future_status::ready);
    const auto started = std::chrono::steady_clock::now();
    client.reset();
    // The fault held it for the WebSocket's 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << "the client's end waited";
  }
  server.join();
}
