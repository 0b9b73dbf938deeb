/*
 * Plays one game in step with commands read from a stream. run_room takes the start command,
 * installs a virtual clock and runs the game; each tick the clock reaches calls Room::reach, which
 * blocks on the commands until an advance covers that tick, then writes its answers. Keys read
 * meanwhile gather in the inbox until the seat rules hand them over to the host. A closed input
 * and a malformed command travel as exceptions, which run_room turns into statuses 0 and 1.
 */
#include "platform/headless/room.h"

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "platform/frame/frame_buffer.h"
#include "platform/headless/headless_host.h"
#include "platform/net/digest.h"
#include "platform/net/room_lines.h"
#include "platform/net/seat_rules.h"
#include "platform/run.h"
#include "platform/script/script.h"

namespace platform {

namespace {

using net::RoomAnswer;
using net::RoomCommand;

struct MalformedCommand {
  std::string why;
};

// The server closed the room's input: the room ends quietly.
struct InputClosed {};

class Room {
 public:
  Room(const Game& game, std::istream& commands, std::ostream& answers)
      : game_(game), commands_(commands), answers_(answers) {}

  // The first command, which must be the start.
  TimerCount read_start() {
    const RoomCommand command = read_command();
    if (command.kind != RoomCommand::Kind::start) throw MalformedCommand{"the first command must be start"};
    return *parse_time_of_day(command.start);
  }

  // Tick `tick` is reached: waits until the server lets it come, then the
  // digest and the keys of this tick.
  void reach(HeadlessHost& host, std::int64_t tick) {
    while (allowed_ < tick) take(read_command());
    // Taken before this tick's keys are pressed. Tick 0 gives a digest too, as its remainder is 0.
    if (tick % net::digest_interval == 0) {
      RoomAnswer digest;
      digest.kind = RoomAnswer::Kind::stream;
      digest.line.kind = net::ServerLine::Kind::digest;
      digest.line.tick = tick;
      digest.line.digest = net::game_digest(screen, game_.state_json());
      answer(digest);
    }
    net::HandOver handed = net::hand_over_keys(game_.view(), !host.keys_waiting(), inbox_);
    inbox_ = std::move(handed.inbox);
    if (!handed.keys.empty()) {
      RoomAnswer keys;
      keys.kind = RoomAnswer::Kind::stream;
      keys.line.kind = net::ServerLine::Kind::keys;
      keys.line.tick = tick;
      for (auto& key : handed.keys) {
        // The name is taken first, because the next line moves the key away.
        keys.line.keys.push_back(name_of_key(key));
        host.press(std::move(key));
      }
      answer(keys);
    }
    // Only the last tick allowed is reported: after an advance from 2 to 5, ticks 3 and 4 pass
    // without a reached line and tick 5 sends one. The next tick blocks on the input, so without
    // the flush the server could wait for answers still held in the buffer.
    if (tick == allowed_) {
      RoomAnswer reached;
      reached.kind = RoomAnswer::Kind::reached;
      reached.tick = tick;
      reached.keys_waiting = static_cast<int>(inbox_.size());
      answer(reached);
      answers_.flush();
    }
  }

  void answer(const RoomAnswer& line) { answers_ << net::room_answer_text(line) << '\n'; }

 private:
  RoomCommand read_command() {
    std::string text;
    if (!std::getline(commands_, text)) throw InputClosed{};
    auto parsed = net::parse_room_command(text);
    if (auto* malformed = std::get_if<net::Malformed>(&parsed)) throw MalformedCommand{malformed->why};
    return std::get<RoomCommand>(parsed);
  }

  void take(const RoomCommand& command) {
    switch (command.kind) {
      case RoomCommand::Kind::start:
        throw MalformedCommand{"a second start"};
      case RoomCommand::Kind::key:
        // A key that comes while the inbox is full is dropped, with no answer to say so.
        if (inbox_.size() < net::inbox_capacity) inbox_.push_back({command.seat, *key_from_name(command.key)});
        break;
      case RoomCommand::Kind::advance:
        // An advance to the tick already allowed is malformed too. As allowed_ starts at -1, the
        // first advance may be to tick 0.
        if (command.tick <= allowed_) throw MalformedCommand{"advance must go forward"};
        allowed_ = command.tick;
        break;
    }
  }

  const Game& game_;
  std::istream& commands_;
  std::ostream& answers_;
  std::vector<net::SeatKey> inbox_;
  std::int64_t allowed_ = -1;  // the last tick the server has let come
};

}  // namespace

int run_room(const Game& game, std::istream& commands, std::ostream& answers) {
  Room room(game, commands, answers);
  try {
    HeadlessHost host(room.read_start());
    install_host(&host);
    host.on_tick = [&](std::int64_t tick) { room.reach(host, tick); };
    // on_tick runs only for ticks that a wait reaches, so tick 0 is taken here, before the game
    // starts.
    room.reach(host, 0);
    ProgramEnd end = run_to_end(game.main_program);
    host.on_tick = nullptr;
    install_host(nullptr);
    if (!end.message.empty()) std::cerr << "turfwick-headless: " << end.message << '\n';
    RoomAnswer ended;
    ended.kind = RoomAnswer::Kind::ended;
    ended.status = end.status;
    room.answer(ended);
    answers.flush();
    return end.status;
  } catch (const InputClosed&) {
    return 0;
  } catch (const MalformedCommand& malformed) {
    RoomAnswer error;
    error.kind = RoomAnswer::Kind::error;
    error.reason = malformed.why;
    room.answer(error);
    answers.flush();
    return 1;
  }
}

}  // namespace platform
