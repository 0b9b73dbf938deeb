// The window's connection to its room coming back after drops, on links
// scripted in the test: each new connection does at once what its line of
// the script says (seat the program, refuse it, or seat it and drop again),
// on the thread that opens it, as a fast server and network may.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/link.h"
#include "platform/sdl/network_session.h"
#include "programs/turfwick_game.h"

using platform::sdl::NetworkSession;
using platform::sdl::NetworkWindowHost;
using namespace std::chrono_literals;

namespace {

const std::string seat_line = "# seat 2 ABCDE-FGHJK ABCDEFGHJKMNPQRSTVWXYZ0123";

enum class Connection { seated, refused, seated_then_dropped };

// The connections made so far, and what the next ones do.
struct Script {
  std::mutex mutex;
  std::vector<Connection> plan;
  std::vector<std::string> firsts;
  platform::network::Link::Handlers first_handlers;  // the first connection's, kept open

  std::unique_ptr<platform::network::Link> make();
};

class ScriptedLink final : public platform::network::Link {
 public:
  explicit ScriptedLink(Script& script) : script_(script) {}

  void open(const std::string& first, Handlers handlers) override {
    Connection what;
    {
      std::lock_guard lock(script_.mutex);
      const std::size_t index = script_.firsts.size();
      script_.firsts.push_back(first);
      what = index < script_.plan.size() ? script_.plan[index] : Connection::refused;
      if (index == 0) script_.first_handlers = handlers;
    }
    if (what == Connection::refused) return handlers.closed("connection refused");
    for (const char* line : {seat_line.c_str(), "start 09:30:00+0", "# known 0"}) handlers.line(line);
    if (what == Connection::seated_then_dropped) handlers.closed("dropped again");
  }
  void send(const std::string&) override {}
  void close() override {}

 private:
  Script& script_;
};

std::unique_ptr<platform::network::Link> Script::make() { return std::make_unique<ScriptedLink>(*this); }

}  // namespace

// Seated again for a moment, then dropped again before the session's thread
// looked: the 60 s (here 3 s) a seat is kept start again from that drop, and
// the tries with them, so the program is still trying when the server
// answers again.
TEST(NetworkSession, ADropJustAfterComingBackStartsTheTriesAgain) {
  Script script;
  // The first seats; after its drop, two refusals, a seat that drops again at
  // once, two refusals, then a seat. The retries wait 250 ms, then twice as
  // long each time: the first drop's 3 s run out before the last.
  using enum Connection;
  script.plan = {seated, refused, refused, seated_then_dropped, refused, refused, seated};
  NetworkSession session({false, "127.0.0.1", 7654, "ABCDE-FGHJK", {}}, [&] { return script.make(); },
                         "join ABCDE-FGHJK", 3s);
  auto opened = session.open(2s);
  ASSERT_TRUE(std::holds_alternative<NetworkSession::Opened>(opened));
  const auto& [seat, start] = std::get<NetworkSession::Opened>(opened);
  NetworkWindowHost host(turfwick_game, start, seat, [](const std::string&) {}, nullptr, std::nullopt);
  session.attach(host);

  script.first_handlers.closed("dropped");
  const auto until = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    {
      std::lock_guard lock(script.mutex);
      if (script.firsts.size() == script.plan.size()) break;
    }
    if (host.end() || std::chrono::steady_clock::now() > until) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_FALSE(host.end()) << host.end()->line;
  std::lock_guard lock(script.mutex);
  ASSERT_EQ(script.firsts.size(), script.plan.size());
  for (std::size_t i = 1; i < script.firsts.size(); ++i)
    EXPECT_EQ(script.firsts[i], "join ABCDE-FGHJK ABCDEFGHJKMNPQRSTVWXYZ0123") << i;
}
