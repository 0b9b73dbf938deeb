// The network server under load, in real time on loopback: 1,000 rooms of two
// players and two watchers each on the server's one event loop (the server in
// this process, its room processes beside it, the clients on threads of their
// own), a room opened every few milliseconds, the host pressing Enter every
// two seconds. Measured over 30 s: how much later than the room's best
// "# known T" each one arrives (the 99th percentile of that added latency),
// the server thread's processor use, each room process's memory (its
// proportional set), the heap per room, and what a player
// receives a second.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/server.h"
#include "platform/timer.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr double tick_ns = 65'536.0 * 1e9 / platform::timer_hz;

struct LoadClient : std::enable_shared_from_this<LoadClient> {
  LoadClient(asio::io_context& io, std::string first, bool seat)
      : socket(io), first(std::move(first)), seat(seat), enter_timer(io) {}

  websocket::stream<beast::tcp_stream> socket;
  std::string first;
  bool seat;
  asio::steady_timer enter_timer;
  beast::flat_buffer buffer;
  std::string room;  // the host's room, once seated
  std::function<void(const std::string&)> on_room;
  std::atomic<bool> measuring{false};
  std::uint64_t bytes = 0, messages = 0;
  double best_offset = 1e300;
  std::vector<double> offsets;  // of each "# known T": arrival - T ticks
  bool writing = false;
  std::vector<std::string> out;

  void start(const tcp::endpoint& server) {
    beast::get_lowest_layer(socket).async_connect(server, [self = shared_from_this()](const beast::error_code& error) {
      if (error) return;
      beast::error_code ignored;
      beast::get_lowest_layer(self->socket).socket().set_option(tcp::no_delay(true), ignored);
      self->socket.async_handshake("127.0.0.1", "/", [self](const beast::error_code& failed) {
        if (failed) return;
        self->send(self->first);
        self->read();
      });
    });
  }

  void send(const std::string& line) {
    out.push_back(line);
    if (!writing) write_next();
  }

  void write_next() {
    if (out.empty()) return;
    writing = true;
    auto line = std::make_shared<std::string>(out.front());
    out.erase(out.begin());
    socket.text(true);
    socket.async_write(asio::buffer(*line), [self = shared_from_this(), line](const beast::error_code& error, std::size_t) {
      self->writing = false;
      if (!error) self->write_next();
    });
  }

  void press_enter_now_and_then() {
    enter_timer.expires_after(std::chrono::seconds(2));
    enter_timer.async_wait([self = shared_from_this()](const beast::error_code& error) {
      if (error) return;
      self->send("key enter");
      self->press_enter_now_and_then();
    });
  }

  void read() {
    socket.async_read(buffer, [self = shared_from_this()](const beast::error_code& error, std::size_t size) {
      if (error) return;
      const auto arrived = Clock::now();
      const std::string line = beast::buffers_to_string(self->buffer.data());
      self->buffer.consume(size);
      self->take(line, arrived);
      self->read();
    });
  }

  void take(const std::string& line, Clock::time_point arrived) {
    if (line.rfind("# seat 1 ", 0) == 0 && on_room) {
      room = line.substr(9, 11);
      on_room(room);
      press_enter_now_and_then();
    }
    if (!measuring) return;
    bytes += line.size() + 2;  // a server's frame: two bytes of header for these short lines
    ++messages;
    if (line.rfind("# known ", 0) == 0) {
      const double tick = std::stod(line.substr(8));
      const double offset = std::chrono::duration<double, std::nano>(arrived.time_since_epoch()).count() - tick * tick_ns;
      best_offset = std::min(best_offset, offset);
      offsets.push_back(offset);
    }
  }
};

// The proportional set of this program's children: the room processes.
std::vector<long> children_pss_kib() {
  std::vector<long> sizes;
  const std::string me = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, parent;
    if (!(stat >> pid >> name >> state >> parent) || parent != me) continue;
    std::ifstream rollup(entry.path() / "smaps_rollup");
    for (std::string key; rollup >> key;) {
      long value = 0;
      if (key == "Pss:" && rollup >> value) sizes.push_back(value);
    }
  }
  return sizes;
}

double processor_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double thread_processor_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

void BM_ServerThousandRooms(benchmark::State& state) {
  // TURFWICK_BENCH_ROOMS=N tries another number by hand.
  const char* asked = std::getenv("TURFWICK_BENCH_ROOMS");
  const int rooms = asked ? std::atoi(asked) : static_cast<int>(state.range(0));
  const int seconds = static_cast<int>(state.range(1));
  for (auto _ : state) {
    const std::size_t heap_before = mallinfo2().uordblks;
    platform::network::ServerOptions options;
    options.bind = "127.0.0.1";
    options.port = 0;
    options.room_program = TURFWICK_HEADLESS;
    options.max_rooms = rooms;
    options.connections_per_address = 8 * rooms;
    options.rooms_per_address = rooms;  // every client here comes from 127.0.0.1
    options.max_watchers = 2;
    platform::network::Server server(options);
    server.start();
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port()));

    // The load on a few threads of its own, each with its share of the rooms,
    // so that the clients keep up and only the server is measured.
    const int load_threads = 4;
    const int room_every_ms = 5;
    std::vector<std::unique_ptr<asio::io_context>> ios;
    std::vector<std::vector<std::shared_ptr<LoadClient>>> clients_of(load_threads), players_of(load_threads);
    for (int t = 0; t < load_threads; ++t) ios.push_back(std::make_unique<asio::io_context>());
    for (int i = 0; i < rooms; ++i) {
      const int t = i % load_threads;
      asio::io_context& io = *ios[t];
      auto host = std::make_shared<LoadClient>(io, "host", true);
      host->on_room = [&, t](const std::string& room) {
        auto guest = std::make_shared<LoadClient>(*ios[t], "join " + room, true);
        clients_of[t].push_back(guest);
        players_of[t].push_back(guest);
        guest->start(endpoint);
        for (int w = 0; w < 2; ++w) {
          auto watcher = std::make_shared<LoadClient>(*ios[t], "watch " + room, false);
          clients_of[t].push_back(watcher);
          watcher->start(endpoint);
        }
      };
      clients_of[t].push_back(host);
      players_of[t].push_back(host);
      // Rooms come one every few milliseconds, as people would open them.
      auto opening = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(room_every_ms * i));
      opening->async_wait([host, endpoint, opening](const beast::error_code&) { host->start(endpoint); });
    }
    const auto fill = std::chrono::milliseconds(room_every_ms * rooms) + std::chrono::seconds(5);
    std::vector<double> load_started(load_threads), load_stopped(load_threads);  // each load thread's processor time
    std::vector<std::thread> load;
    for (int t = 0; t < load_threads; ++t)
      load.emplace_back([&, t] { ios[t]->run_for(std::chrono::seconds(seconds + 60) + fill); });
    // The rooms fill, then the measured span.
    std::this_thread::sleep_for(fill);
    const std::size_t heap_full = mallinfo2().uordblks;
    const auto pss = children_pss_kib();
    const auto on_each_load_thread = [&](auto step) {
      std::vector<std::promise<void>> done(load_threads);
      for (int t = 0; t < load_threads; ++t)
        asio::post(*ios[t], [&, t] {
          step(t);
          done[t].set_value();
        });
      for (auto& one : done) one.get_future().wait();
    };
    on_each_load_thread([&](int t) {
      for (auto& client : clients_of[t]) client->measuring = true;
      load_started[t] = thread_processor_seconds();
    });
    const double processor_before = processor_seconds();
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    on_each_load_thread([&](int t) {
      for (auto& client : clients_of[t]) client->measuring = false;
      load_stopped[t] = thread_processor_seconds();
    });
    const double span = std::chrono::duration<double>(Clock::now() - started).count();
    const double processor = processor_seconds() - processor_before;
    double load_processor = 0;
    for (int t = 0; t < load_threads; ++t) load_processor += load_stopped[t] - load_started[t];
    for (auto& io : ios) io->stop();
    for (auto& thread : load) thread.join();
    server.stop();

    std::vector<std::shared_ptr<LoadClient>> clients, players;
    for (int t = 0; t < load_threads; ++t) {
      clients.insert(clients.end(), clients_of[t].begin(), clients_of[t].end());
      players.insert(players.end(), players_of[t].begin(), players_of[t].end());
    }
    std::vector<double> added;
    std::size_t connected = 0;
    for (const auto& client : clients) {
      if (client->messages > 0) ++connected;
      for (const double offset : client->offsets) added.push_back((offset - client->best_offset) / 1e6);
    }
    std::sort(added.begin(), added.end());
    std::uint64_t player_bytes = 0;
    for (const auto& player : players) player_bytes += player->bytes;
    long pss_total = 0;
    for (const long size : pss) pss_total += size;
    state.counters["rooms"] = rooms;
    state.counters["connections"] = static_cast<double>(connected);
    state.counters["room_processes"] = static_cast<double>(pss.size());
    state.counters["p99_added_ms"] = added.empty() ? -1 : added[added.size() * 99 / 100];
    state.counters["median_added_ms"] = added.empty() ? -1 : added[added.size() / 2];
    // The server's thread: the process's time less the load's thread (the rest sleeps).
    state.counters["server_core_percent"] = 100 * (processor - load_processor) / span;
    state.counters["room_process_pss_kib"] = pss.empty() ? 0 : static_cast<double>(pss_total) / pss.size();
    // Both sides of the sockets are in this process: the server's share is at most this.
    state.counters["heap_kib_per_room"] =
        static_cast<double>(heap_full - std::min(heap_full, heap_before)) / 1024 / rooms;
    state.counters["player_bytes_per_second"] = players.empty() ? 0 : player_bytes / span / players.size();
    state.SetIterationTime(span);
  }
}

}  // namespace

BENCHMARK(BM_ServerThousandRooms)->Args({1000, 30})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
