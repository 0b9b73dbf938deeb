#include "platform/network/server.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/net/codes.h"
#include "platform/timer.h"
#include "platform/network/local_link.h"
#include "platform/network/recent_events.h"
#include "platform/network/room.h"
#include "platform/network/tick_timer.h"
#include "platform/network/websocket_connection.h"

namespace platform::network {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

// Linux takes at most fifteen characters for a thread name, and this has exactly fifteen; a longer
// one would be refused.
constexpr const char* server_thread_name = "turfwick-server";

// A test hook: TURFWICK_NET_CLOCK_SPEED=N runs every room's clock N times
// faster than real time, so that a test may play a match to full time.
int clock_speed_for_tests() {
  const char* text = std::getenv("TURFWICK_NET_CLOCK_SPEED");
  if (!text) return 1;
  const int speed = std::atoi(text);
  // Text that is no number reads as 0 and, like 1001, falls back to real time.
  return speed >= 1 && speed <= 1000 ? speed : 1;
}

// An IPv4 peer of a server on :: as the IPv4 address it is.
asio::ip::address plain(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  return address;
}

}  // namespace

std::string room_program_beside_this_one() {
  std::error_code error;
  // The link names the running program itself, so the working directory does not matter. If it
  // cannot be read, the bare name is looked for in the working directory.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "turfwick-headless";
  return (self.parent_path() / "turfwick-headless").string();
}

bool numeric_address(const std::string& text) {
  boost::system::error_code error;
  asio::ip::make_address(text, error);
  return !error;
}

class Server::Loop final : public ConnectionOwner {
 public:
  explicit Loop(ServerOptions options)
      : options_(std::move(options)),
        acceptor_(io_),
        clock_speed_(clock_speed_for_tests()),
        tick_timer_(io_, turns_per_tick * clock_speed_, [this] { return next_slot(); }) {
    limits_.handshake = options_.handshake;
    limits_.idle = options_.idle;
    limits_.messages_per_second = options_.messages_per_second;
    limits_.queued_bytes = options_.queued_bytes;
    for (const auto& proxy : options_.proxies) proxies_.push_back(plain(asio::ip::make_address(proxy)));
    if (options_.room_program.empty()) options_.room_program = room_program_beside_this_one();
  }

  void start() {
    if (access(options_.room_program.c_str(), X_OK) != 0)
      throw std::runtime_error("no room program at " + options_.room_program);
    // A room process that died must not end the server as its pipe breaks.
    signal(SIGPIPE, SIG_IGN);
    boost::system::error_code error;
    const auto address = asio::ip::make_address(options_.bind, error);
    if (error) throw std::runtime_error("not an address to listen on: " + options_.bind);
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(options_.port));
    acceptor_.open(endpoint.protocol(), error);
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    // `::` takes IPv4 as well, whatever the system's default for IPv6 sockets.
    if (!error && address.is_v6()) acceptor_.set_option(asio::ip::v6_only(false), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error) throw std::runtime_error("cannot listen on " + options_.bind + " port " + std::to_string(options_.port) +
                                        ": " + error.message());
    port_ = acceptor_.local_endpoint().port();
    accept_next();
    tick_timer_.start();
    thread_ = std::thread([this] {
      // Named, so that a person (top -H) and the benchmarks can tell it from the game's.
      pthread_setname_np(pthread_self(), server_thread_name);
      io_.run();
    });
  }

  int port() const { return port_; }

  std::string where() const {
    // An IPv6 address needs brackets to keep its colons apart from the port's: "::1" becomes
    // "[::1]".
    const std::string host = options_.bind.find(':') != std::string::npos ? '[' + options_.bind + ']' : options_.bind;
    return "ws://" + host + ':' + std::to_string(port_);
  }

  std::unique_ptr<Link> link_here() {
    return make_local_link(io_, *this, [this](const std::shared_ptr<Connection>& connection) {
      // A link that opens after the shutdown began is closed and not kept, so connections_ can
      // still run empty.
      if (stopping_) return connection->close(boost::beast::websocket::close_code::going_away, "the server stops");
      connections_[connection.get()] = connection;
    });
  }

  void stop() {
    // Makes a second stop, or one before start, do nothing. It must not be called on the loop's
    // own thread, which cannot join itself.
    if (!thread_.joinable()) return;
    asio::post(io_, [this] { shut_down(); });
    thread_.join();
    rooms_.clear();
    connections_.clear();
  }

  // The thread uses the members, so it must have ended before they are destroyed.
  ~Loop() override { stop(); }

  bool origin_allowed(std::string_view origin) const override {
    // An empty list admits every origin; otherwise only an exact match passes.
    if (options_.origins.empty()) return true;
    for (const auto& allowed : options_.origins)
      if (allowed == origin) return true;
    return false;
  }

  void message(const std::shared_ptr<Connection>& from, const net::ClientMessage& message) override {
    using Kind = net::ClientMessage::Kind;
    // Room::seat, Room::watch and refuse_slowly set decided, so a connection gets one choice of
    // room.
    if (!from->decided) {
      if (message.kind == Kind::host) return host(from);
      if (message.kind == Kind::join || message.kind == Kind::watch) return join(from, message);
      return from->refuse("host, join or watch first");
    }
    if (message.kind == Kind::host || message.kind == Kind::join || message.kind == Kind::watch)
      return from->refuse("already in a room");
    Room* room = room_of(*from);
    // The room has ended, or the join was refused and its answer is still on its way; the message
    // is dropped.
    if (!room) return;
    if (message.kind == Kind::key) room->key(*from, message.key);
    if (message.kind == Kind::pause) room->pause(*from);
    if (message.kind == Kind::resume) room->resume(*from);
  }

  bool count_against(Connection& connection, const std::string& address) override {
    auto& count = per_address_[address];
    if (count >= options_.connections_per_address) return false;
    ++count;
    connection.counted = true;
    return true;
  }

  void closed(Connection& connection) override {
    const auto found = connections_.find(&connection);
    if (found == connections_.end()) return;
    const auto keep = found->second;  // alive until the room has let it go
    connections_.erase(found);
    if (connection.counted)
      if (auto count = per_address_.find(connection.peer_address()); --count->second == 0) per_address_.erase(count);
    if (Room* room = room_of(connection)) room->left(connection);
    if (stopping_ && connections_.empty()) io_.stop();
  }

 private:
  void accept_next() {
    acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
      if (error == asio::error::operation_aborted || !acceptor_.is_open()) return;
      if (!error) take(std::move(socket));
      if (!out_of_descriptors(error)) return accept_next();
      // The connection stays in the backlog and would fail again at once:
      // a while for some descriptor to be freed, rather than a spin.
      accept_pause_.expires_after(100ms);
      accept_pause_.async_wait([this](const boost::system::error_code& cancelled) {
        if (!cancelled && acceptor_.is_open()) accept_next();
      });
    });
  }

  static bool out_of_descriptors(const boost::system::error_code& error) {
    return error == asio::error::no_descriptors || error == boost::system::errc::too_many_files_open_in_system ||
           error == asio::error::no_buffer_space || error == asio::error::no_memory;
  }

  void take(tcp::socket socket) {
    boost::system::error_code error;
    const auto endpoint = socket.remote_endpoint(error);
    if (error) return;
    const std::string address = endpoint.address().to_string();
    // A proxy's connections are counted once their requests say whose they are.
    const bool proxied = std::find(proxies_.begin(), proxies_.end(), plain(endpoint.address())) != proxies_.end();
    // Past either cap the connection is closed at once, unread.
    if (connections_.size() >= options_.max_connections ||
        (!proxied && per_address_.contains(address) && per_address_[address] >= options_.connections_per_address)) {
      socket.close(error);
      return;
    }
    // Lines are small and each is wanted at once.
    socket.set_option(tcp::no_delay(true), error);
    // The address counted, not read again: a peer that has reset by then has
    // none, and its count would never come down.
    auto connection = std::make_shared<WebSocketConnection>(std::move(socket), address, *this, limits_, proxied);
    if (!proxied) count_against(*connection, address);
    connections_[connection.get()] = connection;
    connection->start();
  }

  Room* room_of(const Connection& connection) {
    if (connection.room.empty()) return nullptr;
    const auto found = rooms_.find(connection.room);
    // An ended room stays in the map until its posted erase runs, and counts as gone meanwhile.
    return found == rooms_.end() || found->second->over() ? nullptr : found->second.get();
  }

  void host(const std::shared_ptr<Connection>& from) {
    if (rooms_.size() >= options_.max_rooms) return from->refuse("too many rooms");
    // Else one address could fill the server: a room stands a minute after
    // its host has gone, and each is a process.
    const auto made_there = rooms_by_address_.find(from->peer_address());
    if (made_there != rooms_by_address_.end() && made_there->second >= options_.rooms_per_address)
      return from->refuse("too many rooms from this address");
    std::string code = net::new_room_code();
    while (rooms_.count(code)) code = net::new_room_code();
    std::unique_ptr<Room> room;
    try {
      const std::chrono::nanoseconds tick_length{counts_per_tick * 1'000'000'000LL / timer_hz / clock_speed_};
      room = std::make_unique<Room>(io_, code, options_.room_program, tick_length, options_.seat_kept,
                                    options_.room_answer, [this](Room& over) { drop(over.code()); });
    } catch (const std::exception& error) {
      std::cerr << "turfwick-server: " << error.what() << '\n';
      return from->refuse("no room could be made");
    }
    Room& made = *room;
    slots_[next_slot_++ % slots_.size()].push_back(&made);
    rooms_[code] = std::move(room);
    ++rooms_by_address_[from->peer_address()];
    hosted_from_[code] = from->peer_address();
    made.seat(from, 1);
  }

  void join(const std::shared_ptr<Connection>& from, const net::ClientMessage& message) {
    const auto now = std::chrono::steady_clock::now();
    if (failed_joins_.size() > 4096)
      std::erase_if(failed_joins_, [&](const auto& entry) { return entry.second.lapsed(now); });
    auto& failed = failed_joins_.try_emplace(from->peer_address(), options_.failed_joins_per_minute, 60s).first->second;
    if (failed.full(now)) return refuse_slowly(from, "too many failed joins");
    const auto found = rooms_.find(message.room);
    if (found == rooms_.end() || found->second->over()) return failed_join(from, failed, now, "no such room");
    Room& room = *found->second;
    if (message.kind == net::ClientMessage::Kind::join) {
      if (!message.token.empty()) {
        const int seat = room.seat_of_token(message.token);
        if (seat == 0) return failed_join(from, failed, now, "bad token");
        return room.seat(from, seat);
      }
      if (const int seat = room.free_seat()) return room.seat(from, seat);
    }
    if (room.watcher_count() >= options_.max_watchers) return from->refuse("too many watchers");
    room.watch(from);
  }

  void failed_join(const std::shared_ptr<Connection>& from, RecentEvents& failed, std::chrono::steady_clock::time_point now,
                   const std::string& reason) {
    failed.add(now);
    refuse_slowly(from, reason);
  }

  // A refused join is answered only after a while, so that guessing rooms is slow.
  void refuse_slowly(const std::shared_ptr<Connection>& from, const std::string& reason) {
    from->decided = true;  // nothing else it sends counts
    // The handler holds the timer and the connection, so both last until the refusal; a timer
    // destroyed earlier would cancel its wait.
    auto timer = std::make_shared<asio::steady_timer>(io_, options_.failed_join_delay);
    timer->async_wait([from, timer, reason](const boost::system::error_code&) { from->refuse(reason); });
  }

  void drop(const std::string& code) {
    // Not from inside the room's own call: after it has returned.
    asio::post(io_, [this, code] {
      const auto found = rooms_.find(code);
      if (found == rooms_.end()) return;
      for (auto& slot : slots_) std::erase(slot, found->second.get());
      rooms_.erase(found);
      const auto address = hosted_from_.extract(code);
      if (const auto count = rooms_by_address_.find(address.mapped()); --count->second == 0) rooms_by_address_.erase(count);
    });
  }

  // The rooms take turns, at sixteen moments of each tick, so that their
  // lines go out spread over it rather than at once; each room's turn comes
  // every other tick, as its marks do. Empty turns are not woken for: a
  // host's one room wakes the loop once in two ticks. Returns the turns to
  // the next one with rooms.
  int next_slot() {
    // A room that ends during its turn is only posted for removal, so this list does not change
    // under the loop.
    for (Room* room : slots_[fired_ % slots_.size()]) room->tick(Room::ticks_a_turn);
    // With a single room, in slot 0, and fired_ at 0, ahead climbs to 32: the next turn is 32
    // sixteenths of a tick away, which is two ticks. With no rooms it also stops at 32, so the
    // timer keeps going and finds new ones.
    int ahead = 1;
    while (ahead < static_cast<int>(slots_.size()) && slots_[(fired_ + ahead) % slots_.size()].empty()) ++ahead;
    fired_ += ahead;
    return ahead;
  }

  void shut_down() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    accept_pause_.cancel();
    tick_timer_.stop();
    for (auto& [code, room] : rooms_) room->end_by_server();
    for (auto& [pointer, connection] : connections_)
      if (!connection->decided || connection->room.empty())
        connection->close(boost::beast::websocket::close_code::going_away, "the server stops");
    stopping_ = true;
    if (connections_.empty()) return io_.stop();
    // The closes have a moment to go out; then the loop ends, whoever has
    // not answered them (a window hosting must end within its 750 ms).
    auto deadline = std::make_shared<asio::steady_timer>(io_, 400ms);
    deadline->async_wait([this, deadline](const boost::system::error_code&) { io_.stop(); });
  }

  ServerOptions options_;
  ConnectionLimits limits_;
  std::vector<asio::ip::address> proxies_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  asio::steady_timer accept_pause_{io_};
  static constexpr int turns_per_tick = 16;
  int clock_speed_;
  TickTimer tick_timer_;
  std::array<std::vector<Room*>, turns_per_tick * Room::ticks_a_turn> slots_;
  std::uint64_t next_slot_ = 0, fired_ = 0;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::map<std::string, std::string> hosted_from_;        // each room's host's address
  std::map<std::string, std::size_t> rooms_by_address_;  // the rooms standing hosted from it
  std::map<Connection*, std::shared_ptr<Connection>> connections_;
  std::map<std::string, std::size_t> per_address_;
  std::map<std::string, RecentEvents> failed_joins_;  // within the last minute, by address
  std::thread thread_;
  int port_ = 0;
  bool stopping_ = false;
};

Server::Server(ServerOptions options) : loop_(std::make_unique<Loop>(std::move(options))) {}
// Defined here because unique_ptr can delete a Loop only where the class is complete; Loop's
// destructor stops the thread.
Server::~Server() = default;
void Server::start() { loop_->start(); }
int Server::port() const { return loop_->port(); }
std::string Server::where() const { return loop_->where(); }
std::unique_ptr<Link> Server::link_here() { return loop_->link_here(); }
void Server::stop() { loop_->stop(); }

}  // namespace platform::network
