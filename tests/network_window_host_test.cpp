// The window's host in network play, without a window or a server: what the
// person's keys send, the cards the room's events show, the keys handed over
// at their ticks, a stream that cannot be followed ending the session, and
// the recordings a desync leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/recording_file.h"
#include "platform/net/stream_lines.h"
#include "platform/sdl/network_play.h"
#include "platform/sdl/network_window_host.h"
#include "platform/services.h"
#include "programs/turfwick_game.h"
#include "tests/support.h"

using platform::sdl::NetworkSeat;
using platform::sdl::NetworkWindowHost;

namespace {

constexpr platform::TimerCount nine_thirty = 9 * 3600 * platform::timer_hz + 30 * 60 * platform::timer_hz;

struct Session {
  explicit Session(NetworkSeat seat, platform::RecordingFile* recording = nullptr)
      : host(turfwick_game, nine_thirty, std::move(seat), [this](const std::string& line) { sent.push_back(line); },
             recording, std::nullopt) {}

  void hear(const std::string& text) {
    host.line(std::get<platform::net::ServerLine>(platform::net::parse_server_line(text)));
  }

  void to_tick(std::int64_t tick) {
    while (host.ticks() < tick) host.wait(platform::next_tick_after(nine_thirty, host.now()), false);
  }

  std::vector<std::string> sent;
  NetworkWindowHost host;
};

}  // namespace

TEST(NetworkWindowHost, APlayersKeysGoToTheRoomAndAWatchersNowhere) {
  Session player(NetworkSeat{2, "ABCDE-FGHJK", "T", {}});
  player.host.press(std::string(up_key), false);
  player.host.press("a", false);
  player.host.press(std::string(up_key), true);  // a held key's repeat
  player.host.pause_pressed();
  player.hear("# paused 1");
  player.host.pause_pressed();
  EXPECT_EQ(player.sent, (std::vector<std::string>{"key up", "key a", "pause", "resume"}));
  EXPECT_FALSE(player.host.take_key());  // never the local queue

  Session watcher(NetworkSeat{0, "ABCDE-FGHJK", {}, {}});
  watcher.host.press(std::string(enter_key), false);
  watcher.host.pause_pressed();
  EXPECT_TRUE(watcher.sent.empty());
}

TEST(NetworkWindowHost, TheRoomsEventsAreCards) {
  Session host(NetworkSeat{1, "ABCDE-FGHJK", "T", "192.168.1.2/ABCDE-FGHJK"});
  EXPECT_EQ(host.host.card(),
            (std::vector<std::string>{"WAITING FOR YOUR FRIEND", "THEY JOIN WITH", "192.168.1.2/ABCDE-FGHJK"}));
  EXPECT_EQ(host.host.help_lines(), std::vector<std::string>{"Join 192.168.1.2/ABCDE-FGHJK"});
  host.hear("# peer 2 joined");
  EXPECT_EQ(host.host.card(), std::vector<std::string>{"YOUR FRIEND JOINED"});
  host.hear("# peer 2 left");
  host.hear("# paused 2");
  host.host.connection_lost(3);
  EXPECT_EQ(host.host.card(), std::vector<std::string>{"YOUR FRIEND JOINED"});  // for a moment
  EXPECT_FALSE(host.host.end());
}

TEST(NetworkWindowHost, KeysReachTheGameAtTheirTicks) {
  Session player(NetworkSeat{2, "ABCDE-FGHJK", "T", {}});
  for (const char* line : {"start 09:30:00+0", "at 2 key enter", "at 3 key up down", "# known 3"})
    player.hear(line);
  const auto to_tick = [&](std::int64_t tick) {
    while (player.host.ticks() < tick)
      player.host.wait(platform::next_tick_after(nine_thirty, player.host.now()), false);
  };
  to_tick(2);
  EXPECT_EQ(player.host.take_key(), std::string(enter_key));
  EXPECT_FALSE(player.host.take_key());
  to_tick(3);
  EXPECT_EQ(player.host.take_key(), std::string(up_key));
  EXPECT_EQ(player.host.take_key(), std::string(down_key));
}

TEST(NetworkWindowHost, AStreamThatCannotBeFollowedEndsTheSessionWithStatus1) {
  Session broken(NetworkSeat{2, "ABCDE-FGHJK", "T", {}});
  broken.hear("start 09:30:00+0");
  broken.hear("# known 5");
  broken.hear("at 4 key up");
  ASSERT_TRUE(broken.host.end());
  EXPECT_EQ(broken.host.end()->status, 1);
  EXPECT_NE(broken.host.end()->line.find("cannot be followed"), std::string::npos);

  Session malformed(NetworkSeat{2, "ABCDE-FGHJK", "T", {}});
  malformed.host.malformed("not a line of the stream");
  EXPECT_EQ(malformed.host.end()->status, 1);

  Session quit(NetworkSeat{1, "ABCDE-FGHJK", "T", {}});
  quit.hear("# end quit");
  quit.hear("# end server");  // the server's stop after the room's end is no news
  EXPECT_EQ(quit.host.end()->status, 0);
  Session gone(NetworkSeat{1, "ABCDE-FGHJK", "T", {}});
  gone.hear("# end gone 2");
  EXPECT_EQ(gone.host.end()->status, 1);
}

TEST(NetworkWindowHost, AWaitWithinATickAfterACatchUpAheadOfRealTimeIsShort) {
  // A room whose clock ran far ahead of ours (a late join, a faster clock):
  // the host plays its ticks at full speed, a hundred seconds of game.
  Session player(NetworkSeat{2, "ABCDE-FGHJK", "T", {}});
  player.hear("start 09:30:00+0");
  player.hear("# known 2000");
  while (player.host.ticks() < 1900)
    player.host.wait(platform::next_tick_after(nine_thirty, player.host.now()), false);
  // A tone's wait, within the next tick: real time goes on from the catch-up,
  // where it waited for real time to come level, the hundred seconds.
  const auto before = std::chrono::steady_clock::now();
  player.host.wait(player.host.now() + platform::timer_hz / 100, false);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
}

TEST(NetworkWindowHost, TheServersStreamKeptForAReportHasEachLineOnceAcrossTwoDrops) {
  Session player(NetworkSeat{2, "ABCDE-FGHJK", "T", {}});
  const char* seat = "# seat 2 ABCDE-FGHJK ABCDEFGHJKMNPQRSTVWXYZ0123";
  for (const char* line : {seat, "start 09:30:00+0", "# known 3", "at 5 key up", "at 6 key down"}) player.hear(line);
  // The first connection back drops while the stream comes again.
  player.host.connection_lost(1);
  player.host.connection_back();
  for (const char* line : {seat, "start 09:30:00+0", "at 5 key up"}) player.hear(line);
  player.host.connection_lost(1);
  player.host.connection_back();
  for (const char* line : {seat, "start 09:30:00+0", "at 5 key up", "at 6 key down", "# known 7"}) player.hear(line);
  EXPECT_EQ(player.host.server_stream(), "start 09:30:00+0\n# known 3\nat 5 key up\nat 6 key down\n# known 7\n");
}

TEST(NetworkWindowHost, ALongAddressToGiveIsShownWhole) {
  // A turfwick-server's name with its port: past what a card's line holds.
  const std::string invite = "turfwick.games.example.org:7655/ABCDE-FGHJK";
  Session host(NetworkSeat{1, "ABCDE-FGHJK", "T", invite});
  const auto card = host.host.card();
  ASSERT_GE(card.size(), 3u);
  EXPECT_EQ(card[1], "THEY JOIN WITH");
  std::string shown;
  for (std::size_t line = 2; line < card.size(); ++line) {
    EXPECT_LE(card[line].size(), 38u) << card[line];
    shown += card[line];
  }
  EXPECT_EQ(shown, invite);
  Session shorter(NetworkSeat{1, "ABCDE-FGHJK", "T", "turfwick.example.org:7655/ABCDE-FGHJK"});
  EXPECT_EQ(shorter.host.help_lines(), std::vector<std::string>{"turfwick.example.org:7655/ABCDE-FGHJK"});
}

TEST(NetworkWindowHost, NoCardStaysOnceTheSessionIsOver) {
  Session host(NetworkSeat{1, "ABCDE-FGHJK", "T", "192.168.1.2/ABCDE-FGHJK"});
  host.host.connection_lost(2);
  ASSERT_EQ(host.host.card(), (std::vector<std::string>{"CONNECTION LOST", "TRYING AGAIN (2)"}));
  host.host.connection_given_up("closed");
  EXPECT_TRUE(host.host.card().empty());
}

TEST(NetworkWindowHost, TheRecordingsOfADesyncEndWhereTheGameDid) {
  // As at any other end of the session: their replays stop on the moment
  // whose digest differed, not 200,000 ticks further on.
  testing_support::TempDir dir;
  const auto path = dir / "session.txt";
  std::optional<platform::RecordingFile> recording;
  recording.emplace(path.string(), "a test", nine_thirty, nullptr);
  Session player(NetworkSeat{2, "ABCDE-FGHJK", "T", {}}, &*recording);
  for (const char* line : {"start 09:30:00+0", "at 2 key enter", "# digest 18 0123456789abcdef", "# known 20"})
    player.hear(line);
  EXPECT_THROW(player.to_tick(18), platform::ProgramEnd);
  const auto out = player.host.out_of_step();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->tick, 18);
  EXPECT_EQ(player.host.local_recording(),
            "start 09:30:00+0\nat 2 key enter\n# digest 18 " + out->local + "\nat 18 stop\n");
  recording.reset();
  const std::string kept = testing_support::read_file(path);
  EXPECT_TRUE(kept.ends_with("\nat 2 key enter\nat 18 stop\n")) << kept;
}

TEST(NetworkWindowHost, TheRecordingsOfEachDesyncAreKeptUnderNamesOfTheirOwn) {
  testing_support::TempDir dir;
  const std::string base = (dir / "session.txt").string();
  // An earlier session's report, and a link planted at a later name.
  std::ofstream(base + ".desync-local.txt") << "an earlier report\n";
  std::filesystem::create_symlink("victim", base + ".desync-3-server.txt");
  const auto kept = [&](const std::string& number, const std::string& side) {
    return base + ".desync" + number + "-" + side + ".txt";
  };
  EXPECT_EQ(platform::sdl::keep_desync_recordings(base, "the first's\n", "its stream\n"),
            "both recordings kept: " + kept("-2", "local") + " and " + kept("-2", "server"));
  EXPECT_EQ(platform::sdl::keep_desync_recordings(base, "the second's\n", "its stream again\n"),
            "both recordings kept: " + kept("-4", "local") + " and " + kept("-4", "server"));
  EXPECT_EQ(testing_support::read_file(kept("", "local")), "an earlier report\n");
  EXPECT_FALSE(std::filesystem::exists(kept("", "server")));
  EXPECT_EQ(testing_support::read_file(kept("-2", "local")), "the first's\n");
  EXPECT_EQ(testing_support::read_file(kept("-2", "server")), "its stream\n");
  EXPECT_FALSE(std::filesystem::exists(kept("-3", "local")));
  EXPECT_TRUE(std::filesystem::is_symlink(kept("-3", "server")));
  EXPECT_EQ(testing_support::read_file(kept("-4", "local")), "the second's\n");
  EXPECT_EQ(testing_support::read_file(kept("-4", "server")), "its stream again\n");

  // Neither can be written: each says why, apart.
  const std::string nowhere = (dir / "no such folder" / "session.txt").string();
  EXPECT_EQ(platform::sdl::keep_desync_recordings(nowhere, "L\n", "S\n"),
            "the recordings could not be kept: cannot write " + nowhere +
                ".desync-local.txt: No such file or directory; cannot write " + nowhere +
                ".desync-server.txt: No such file or directory");
}
