#include "platform/sdl/network_play.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "platform/files/whole_file.h"
#include "platform/net/codes.h"
#include "platform/network/client.h"
#include "platform/network/server.h"
#include "platform/sdl/desktop_places.h"
#include "platform/shown_text.h"

namespace platform::sdl {

namespace {

constexpr auto answer_time = std::chrono::seconds(10);
constexpr auto seat_kept = std::chrono::seconds(60);

void say(const std::string& line) { std::fprintf(stderr, "turfwick: %s\n", line.c_str()); }

// How long a lost connection is tried again: the time the server keeps a
// seat, or what the environment says (for tests).
std::chrono::milliseconds retry_time() {
  if (const char* seconds = std::getenv("TURFWICK_NET_RETRY_SECONDS")) {
    char* end = nullptr;
    const double value = std::strtod(seconds, &end);
    // The whole text must be a number from 0 to 3600: "1.5" gives 1500 milliseconds, while "5s",
    // an empty value or a NaN falls through to the 60 seconds.
    if (end != seconds && *end == '\0' && value >= 0 && value <= 3600)
      return std::chrono::milliseconds(static_cast<long long>(value * 1000));
  }
  return seat_kept;
}

std::variant<std::unique_ptr<NetworkPlay>, SessionEnd> connect(std::unique_ptr<NetworkPlay> play,
                                                               const std::string& first,
                                                               std::stop_token quit) {
  NetworkSession::LinkMaker make_link = [address = play->address] { return std::make_unique<network::Client>(address); };
  // The host's own seat goes straight into its server: no socket to itself.
  if (play->server) make_link = [server = play->server.get()] { return server->link_here(); };
  play->session = std::make_unique<NetworkSession>(play->address, std::move(make_link), first, retry_time());
  auto opened = play->session->open(answer_time, quit);
  if (auto* end = std::get_if<SessionEnd>(&opened)) return *end;
  play->opened = std::get<NetworkSession::Opened>(opened);
  return play;
}

// "[BIND:]PORT" into the server's options.
void listen_on(const std::string& place, network::ServerOptions& options) {
  const std::size_t colon = place.rfind(':');
  options.port = place.empty() ? net::default_port : std::stoi(colon == std::string::npos ? place : place.substr(colon + 1));
  if (colon != std::string::npos) options.bind = net::parse_server_address(place.substr(0, colon))->host;
}

bool listens_everywhere(const std::string& bind) { return bind == "0.0.0.0" || bind == "::" || bind.empty(); }

// The way back to a seat, for the person to keep.
void say_the_way_back(const NetworkPlay& play) {
  const NetworkSeat& seat = play.opened.seat;
  if (seat.seat == 0) {
    say("watching room " + seat.room);
    return;
  }
  net::Address back = play.address;
  back.room = seat.room;
  back.token = seat.token;
  // This holds for a room on a separate server: host_on_a_server has set the invite, and the play
  // has no server. A joined seat has an empty invite and keeps the address it used.
  if (!seat.invite.empty() && !play.server) back.host = net::parse_address(seat.invite)->host;
  say("you play as player " + std::to_string(seat.seat) + "; to come back after a drop: turfwick --join " +
      net::address_text(back));
}

// A room on a turfwick-server: the invite names the server as given.
std::variant<std::unique_ptr<NetworkPlay>, SessionEnd> host_on_a_server(const std::string& server,
                                                                        std::stop_token quit) {
  auto play = std::make_unique<NetworkPlay>();
  play->address = *net::parse_server_address(server);
  auto connected = connect(std::move(play), "host", quit);
  if (auto* end = std::get_if<SessionEnd>(&connected)) return *end;
  auto& hosted = std::get<std::unique_ptr<NetworkPlay>>(connected);
  net::Address invite = hosted->address;
  invite.room = hosted->opened.seat.room;
  hosted->opened.seat.invite = net::address_text(invite);
  say("hosting room " + invite.room + "; your friend joins with: turfwick --join " + hosted->opened.seat.invite);
  say_the_way_back(*hosted);
  return connected;
}

std::variant<std::unique_ptr<NetworkPlay>, SessionEnd> host_a_room(const std::string& place,
                                                                   std::stop_token quit) {
  if (place.starts_with("ws://") || place.starts_with("wss://")) return host_on_a_server(place, quit);
  auto play = std::make_unique<NetworkPlay>();
  network::ServerOptions options;
  listen_on(place, options);
  try {
    play->server = std::make_unique<network::Server>(options);
    play->server->start();
  } catch (const std::exception& failed) {
    return SessionEnd{1, std::string("cannot host a room: ") + failed.what()};
  }
  // Where its own server listens (loopback when everywhere), as its messages
  // name it; its own seat goes in through the server's link, not a socket.
  play->address.host = !listens_everywhere(options.bind) ? options.bind : options.bind == "::" ? "::1" : "127.0.0.1";
  play->address.port = play->server->port();
  auto connected = connect(std::move(play), "host", quit);
  if (auto* end = std::get_if<SessionEnd>(&connected)) return *end;
  auto& hosted = std::get<std::unique_ptr<NetworkPlay>>(connected);
  net::Address invite;
  // The address shown is never contacted: it is the friend's to use.
  invite.host = listens_everywhere(options.bind) ? this_machines_address().value_or("127.0.0.1") : options.bind;
  invite.port = hosted->address.port;
  invite.room = hosted->opened.seat.room;
  hosted->opened.seat.invite = net::address_text(invite);
  say("hosting room " + invite.room + "; your friend joins with: turfwick --join " + hosted->opened.seat.invite);
  return connected;
}

std::vector<std::string> this_programs_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (at < all.size()) {
    // Linux keeps the arguments one after another, each ended by a zero byte: "turfwick" and
    // "--host" fill 16 bytes, and the position goes 0, 9, 16.
    const std::size_t end = all.find('\0', at);
    arguments.push_back(all.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return arguments;
}

// The arguments without the network option (and its value), then
// `--join ADDRESS` or `--watch ADDRESS`.
std::vector<std::string> arguments_to_come_back(const std::string& option, const std::string& address) {
  std::vector<std::string> given = this_programs_arguments(), kept;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string& argument = given[i];
    const std::string name = argument.substr(0, argument.find('='));
    if (i > 0 && (name == "--host" || name == "--join" || name == "--watch")) {
      // --host may stand without a value, so a following word that starts with "-" is kept:
      // "--host 7000" drops both words, "--host --record game" drops one.
      const bool separate_value = name == argument && i + 1 < given.size() &&
                                  (name != "--host" || !given[i + 1].starts_with("-"));
      if (separate_value) ++i;
      continue;
    }
    kept.push_back(argument);
  }
  kept.push_back(option);
  kept.push_back(address);
  return kept;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged while
// argv is in use. The null ends the list, as exec and spawn require.
std::vector<char*> argv_of(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

// The new program in the hosting one's place, the room kept: its status,
// the quit signals passed on to it.
int run_and_wait(std::vector<std::string> arguments) {
  std::vector<char*> argv = argv_of(arguments);
  // Blocked before the child can end: a SIGUSR1 that came first would end
  // this program by its default action.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A SIGCHLD ignored by whoever started this program would reap the child
  // unseen: its failure would read as 0.
  signal(SIGCHLD, SIG_DFL);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  // Only the standard three: the server's sockets (Asio's have no
  // close-on-exec), held by the new program too, would outlive this one.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t child = 0;
  const int failed = posix_spawn(&child, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    say("cannot start the program again");
    return 1;
  }
  // One thread waits for the child and wakes this one, which waits for the
  // quit signals.
  int status = 0;
  bool waited = false;
  const pthread_t waiting = pthread_self();
  std::thread waiter([&] {
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    waited = ended == child;
    pthread_kill(waiting, SIGUSR1);
  });
  for (int signal = 0; sigwait(&signals, &signal) == 0 && signal != SIGUSR1;) kill(child, signal);
  waiter.join();
  if (waited && WIFEXITED(status)) return WEXITSTATUS(status);
  say(waited && WIFSIGNALED(status) ? "the new program ended by signal " + std::to_string(WTERMSIG(status))
                                    : "the new program's end could not be known");
  return 1;
}

// Set for the program started again after a desync: the tick it was out
// of step at.
constexpr const char* started_again_variable = "TURFWICK_NET_STARTED_AGAIN_AT";

std::optional<std::int64_t> tick_started_again_for() {
  const char* text = std::getenv(started_again_variable);
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const long long tick = std::strtoll(text, &end, 10);
  if (*end != '\0' || tick < 0) return std::nullopt;
  return tick;
}

}  // namespace

// Defined here, where network::Server is a complete type, as destroying the unique_ptr needs.
NetworkPlay::NetworkPlay() = default;

// stop() runs in this body, before the members are destroyed, so the session has to be reset by
// hand first: its link may come from that server.
NetworkPlay::~NetworkPlay() {
  session.reset();
  if (server) server->stop();
}

bool is_network_play(const WindowOptions& options) {
  return options.host || !options.join.empty() || !options.watch.empty();
}

std::variant<std::unique_ptr<NetworkPlay>, SessionEnd> start_network_play(const WindowOptions& options,
                                                                          std::stop_token quit) {
  if (options.host) return host_a_room(*options.host, quit);
  auto play = std::make_unique<NetworkPlay>();
  const bool watching = !options.watch.empty();
  play->address = *net::parse_address(watching ? options.watch : options.join);
  const std::string room = play->address.room, token = play->address.token;
  auto connected =
      connect(std::move(play), watching ? "watch " + room : "join " + room + (token.empty() ? "" : " " + token), quit);
  if (auto* joined = std::get_if<std::unique_ptr<NetworkPlay>>(&connected)) say_the_way_back(**joined);
  return connected;
}

std::string keep_desync_recordings(const std::string& base, const std::string& local_text,
                                   const std::string& server_text) {
  for (int number = 1; number <= 1000; ++number) {
    std::string name = base + ".desync";
    if (number > 1) name += '-' + std::to_string(number);
    const std::string local = name + "-local.txt", server = name + "-server.txt";
    struct stat status;
    if (::lstat(local.c_str(), &status) == 0 || ::lstat(server.c_str(), &status) == 0) continue;
    bool local_taken = false, server_taken = false;
    const std::string local_failure = write_new_whole_file(local, local_text, local_taken);
    if (local_taken) continue;  // given the name meanwhile
    const std::string server_failure = write_new_whole_file(server, server_text, server_taken);
    if (server_taken) {
      if (local_failure.empty()) ::unlink(local.c_str());
      continue;
    }
    if (local_failure.empty() && server_failure.empty())
      return "both recordings kept: " + shown_path(local) + " and " + shown_path(server);
    if (local_failure.empty())
      return "the local recording kept: " + shown_path(local) + "; the server's stream not: " + server_failure;
    if (server_failure.empty())
      return "the server's stream kept: " + shown_path(server) + "; the local recording not: " + local_failure;
    return "the recordings could not be kept: " + local_failure + "; " + server_failure;
  }
  return "the recordings could not be kept: every name for them beside " + shown_path(base) + " is taken";
}

bool starts_again_after_desync_at(std::int64_t tick) {
  const auto before = tick_started_again_for();
  return !before || tick > *before;
}

int start_again_from_the_stream(NetworkPlay& play, const NetworkWindowHost& host, const WindowOptions& options) {
  const OutOfStep out = *host.out_of_step();
  const std::string base = options.record.empty() ? state_folder() + "/turfwick-" + file_time_stamp() : options.record;
  const std::string head = "# turfwick: out of step at tick " + std::to_string(out.tick) + ": here " + out.local +
                           ", the server " + out.server + "\n";
  const std::string kept = keep_desync_recordings(base, head + host.local_recording(), head + host.server_stream());
  const std::string what = "out of step with the room at tick " + std::to_string(out.tick) + " (here " + out.local +
                           ", the server " + out.server + ")";
  // A program started again from the stream that is out of step again, no
  // further on, would only start again for ever (a game that differs from
  // the room's at that tick whatever is done, as another version's).
  if (!starts_again_after_desync_at(out.tick)) {
    say(what + " again, after playing the room's stream from its start; " + kept + "; the session is over");
    return 1;
  }
  say(what + "; " + kept + "; starting again from the room's stream");
  setenv(started_again_variable, std::to_string(out.tick).c_str(), 1);
  // Once is enough for the test hook.
  unsetenv("TURFWICK_NET_DESYNC_AT");
  const NetworkSeat& seat = host.seat();
  net::Address back = play.address;
  back.room = seat.room;
  back.token = seat.token;
  const bool watching = seat.seat == 0;
  std::vector<std::string> arguments = arguments_to_come_back(watching ? "--watch" : "--join", net::address_text(back));
  // The seat is free to be taken back.
  play.session.reset();
  if (play.server) return run_and_wait(std::move(arguments));
  std::fflush(nullptr);
  std::vector<char*> argv = argv_of(arguments);
  execv("/proc/self/exe", argv.data());
  say("cannot start the program again");
  return 1;
}

}  // namespace platform::sdl
