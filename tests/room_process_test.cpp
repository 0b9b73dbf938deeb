// The room process (turfwick-headless --room) as the server meets it: a
// table of sessions on its standard input, each with what it must answer and
// how it ends; its stream replays in the runner to the same game.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <variant>

#include "platform/net/digest.h"
#include "platform/net/room_lines.h"
#include "platform/script/script.h"
#include "tests/support.h"

using testing_support::run_shell;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

RunResult run_room(const TempDir& dir, const std::string& commands) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the shell opens it as the room's input.
  std::ofstream(dir / "commands.txt", std::ios::binary) << commands;
  return run_shell(dir, testing_support::headless_command + " --room <commands.txt");
}

// Matches whole lines only: "reached 1 0" is not found inside "reached 1 05". The newline put in
// front lets the first line match, and a last line without its newline does not count.
bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Only the room's answers, every one read back.
bool all_answers(const std::string& text) {
  // Empty output gives no lines and passes, which the case whose input closes before any tick
  // relies on.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!std::holds_alternative<platform::net::RoomAnswer>(platform::net::parse_room_answer(line))) return false;
  return true;
}

// Keys sent after an advance take effect on the tick after it: the Enters follow advances to 5 and
// 100 and appear at ticks 6 and 101. It ends at tick 250, so keys a case adds next appear at 251.
const std::string to_the_menu = "start 12:00:00+0\nadvance 5\nkey 1 enter\nadvance 100\nkey 1 enter\nadvance 250\n";

}  // namespace

TEST(RoomProcess, SessionsAsTheServerSendsThem) {
  const struct {
    const char* what;
    std::string commands;
    int status;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"tick 0 alone", "start 12:00:00+0\nadvance 0\n", 0, {"reached 0 0"}, {"reached 1 0"}},
      {"a digest every 18 ticks, before the keys", "start 12:00:00+0\nadvance 40\n", 0,
       {"# digest 0 388789188baa9899", "# digest 18 fe5789caaae52b33", "# digest 36 3bd9ea367ee1ca73", "reached 40 0"},
       {"# digest 40"}},
      {"seat 1 drives the intro and title; seat 2 is dropped there", to_the_menu + "key 2 down\nadvance 260\n", 0,
       {"at 6 key enter", "at 101 key enter", "reached 250 0", "reached 260 0"}, {"at 251 key down"}},
      {"QUIT in the menu ends the game", to_the_menu + "key 1 down\nkey 1 down\nkey 1 enter\nadvance 300\n", 0,
       {"at 251 key down", "at 252 key down", "at 253 key enter", "ended 0"}, {"reached 300 0"}},
      {"Esc from seat 2 in a two-player match",
       to_the_menu + "key 1 down\nkey 1 enter\nadvance 270\nkey 2 esc\nadvance 290\n", 0,
       {"at 251 key down", "at 252 key enter", "at 271 key esc", "reached 290 0"}, {}},
      {"keys the seat rules hold are counted as each advance is reached",
       to_the_menu + "key 1 down\nkey 1 enter\nadvance 270\nkey 1 up\nadvance 271\nkey 2 up\nkey 2 up\nadvance 272\nadvance 273\n",
       0, {"at 272 key up", "reached 272 1", "reached 273 1"}, {}},
      {"the input closed before a tick: nothing", "start 12:00:00+0\n", 0, {}, {"reached 0 0"}},
      {"no start first", "advance 5\n", 1, {"error the first command must be start"}, {}},
      {"a second start", "start 12:00:00+0\nstart 12:00:00+0\n", 1, {"error a second start"}, {}},
      {"advance back", "start 12:00:00+0\nadvance 5\nadvance 5\n", 1, {"reached 5 0", "error advance must go forward"}, {}},
      {"seat 3", "start 12:00:00+0\nkey 3 up\n", 1, {"error a bad key command"}, {}},
      {"a snapshot on the room's input", "start 12:00:00+0\nat 5 snapshot x.png\n", 1, {"error not a room command"}, {}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const RunResult result = run_room(dir, c.commands);
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.out << result.err;
    EXPECT_TRUE(all_answers(result.out)) << c.what << "\n" << result.out;
    for (const auto& line : c.present) EXPECT_TRUE(has_line(result.out, line)) << c.what << ": " << line << "\n" << result.out;
    for (const auto& line : c.absent) EXPECT_FALSE(has_line(result.out, line)) << c.what << ": " << line;
    // Nothing but the commands' own outcome: no file is written.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << c.what;
  }
}

TEST(RoomProcess, ItsStreamIsARecordingTheRunnerPlaysToTheSameGame) {
  TempDir dir;
  const std::string commands = to_the_menu +
                               "key 1 down\nkey 1 enter\nadvance 270\nkey 1 up\nkey 2 up\nkey 1 up\nadvance 400\n";
  const RunResult room = run_room(dir, commands);
  ASSERT_EQ(room.status, 0) << room.err;
  // The stream: the start, then the keys; at its end the room's digest at 396.
  std::string script = "start 12:00:00+0\n";
  std::istringstream lines(room.out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("at ")) script += line + "\n";
  ASSERT_TRUE(std::holds_alternative<platform::Script>(platform::parse_script(script, 1000)));
  EXPECT_NE(script.find("at 251 key down\nat 252 key enter\n"), std::string::npos) << script;
  // The runner reaches tick 396 as the room did: the digest of its screen
  // and state there is the room's.
  std::ofstream(dir / "replay.txt") << script << "at 396 state replay.json\nat 396 stop\n";
  const RunResult replay =
      run_shell(dir, testing_support::headless_command + " --end-screen screen.bin replay.txt");
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::uint64_t digest = platform::net::fnv1a_64(
      testing_support::read_file(dir / "replay.json"),
      platform::net::fnv1a_64(testing_support::read_file(dir / "screen.bin")));
  EXPECT_TRUE(has_line(room.out, "# digest 396 " + platform::net::digest_hex(digest))) << room.out;
  const RunResult room_again = run_room(dir, commands);
  EXPECT_EQ(room_again.out, room.out) << "the room is deterministic";
}

// After a goal in the top goal the side to move is 0, and the game plays it
// with side 1's keys: seat 1 kicks off. Nine moves up from both seats (the
// side not to move has its key dropped) reach the top goal at tick 433.
TEST(RoomProcess, SeatOneKicksOffForSideZero) {
  TempDir dir;
  std::string commands = to_the_menu + "key 1 down\nkey 1 enter\nadvance 260\n";
  for (int tick = 270; tick <= 600; tick += 10)
    commands += "key 1 up\nkey 2 up\nadvance " + std::to_string(tick) + "\n";
  const RunResult room = run_room(dir, commands);
  ASSERT_EQ(room.status, 0) << room.err;
  ASSERT_TRUE(has_line(room.out, "at 433 key up")) << room.out;
  // A move after the goal: some key is handed over past tick 433.
  std::istringstream lines(room.out);
  std::int64_t last_keys = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("at ")) last_keys = std::stoll(line.substr(3));
  EXPECT_GT(last_keys, 433) << "nobody may kick off for side 0\n" << room.out;
  EXPECT_FALSE(has_line(room.out, "reached 600 32")) << "the inbox fills up";
}

// Seat 1's keys typed together in the menu: Enter starts a two-player match
// in which side 2 kicks off (at this start), and the Up behind it must not
// reach that match as seat 1's move for side 2.
TEST(RoomProcess, SeatOnesMenuKeysDoNotMoveSideTwoInTheMatchTheyStart) {
  TempDir dir;
  const RunResult room = run_room(dir, to_the_menu + "key 1 down\nkey 1 enter\nkey 1 up\nadvance 300\n");
  ASSERT_EQ(room.status, 0) << room.err;
  std::string script = "start 12:00:00+0\n";
  std::istringstream lines(room.out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("at ")) script += line + "\n";
  std::ofstream(dir / "replay.txt") << script << "at 300 state state.json\nat 300 stop\n";
  const RunResult replay = run_shell(dir, testing_support::headless_command + " replay.txt");
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::string state = testing_support::read_file(dir / "state.json");
  EXPECT_NE(state.find("\"one_player\": 0"), std::string::npos) << state;
  // Side 2 still to move at the centre: nobody moved for it.
  EXPECT_NE(state.find("\"side_to_move\": 2"), std::string::npos) << script << state;
  EXPECT_NE(state.find("\"ball_dy\": 0,"), std::string::npos) << script << state;
}

// A room's stream after a long session (past the runner's 200,000 ticks of
// old) is still a recording the runner plays as it is, to the room's end.
TEST(RoomProcess, AStreamAfterALongSessionPlaysToItsEndInTheRunner) {
  TempDir dir;
  const std::string commands = to_the_menu + "advance 200250\nkey 1 down\nkey 1 down\nkey 1 enter\nadvance 200300\n";
  const RunResult room = run_room(dir, commands);
  ASSERT_EQ(room.status, 0) << room.err;
  ASSERT_TRUE(has_line(room.out, "ended 0")) << room.err;
  ASSERT_TRUE(has_line(room.out, "at 200253 key enter"));
  std::string stream = "start 12:00:00+0\n";
  std::istringstream lines(room.out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("at ") || line.starts_with("# digest ")) stream += line + "\n";
  std::ofstream(dir / "stream.txt") << stream;
  const RunResult replay = run_shell(dir, testing_support::headless_command + " stream.txt");
  EXPECT_EQ(replay.status, 0) << replay.err;
}
