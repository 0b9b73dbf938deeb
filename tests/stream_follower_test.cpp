// Following a room's stream: keys at their ticks, never past the last known
// tick, the pace, the stream coming again after a new connection, and the
// streams that cannot be followed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/stream_follower.h"
#include "platform/services.h"

using platform::net::Pace;
using platform::net::pace_to;
using platform::net::parse_server_line;
using platform::net::ServerLine;
using platform::net::StreamFollower;

namespace {

// Sends the text through the real parser. A line that parses to anything but a ServerLine makes
// std::get throw, which fails the test.
StreamFollower::Taken take(StreamFollower& follower, const std::string& text) {
  return follower.take(std::get<ServerLine>(parse_server_line(text)));
}

// For setup lines that must be accepted. ASSERT_FALSE returns only from this helper, so after a
// failure the calling test still runs on.
void take_all(StreamFollower& follower, const std::vector<std::string>& lines) {
  for (const auto& line : lines) ASSERT_FALSE(take(follower, line).broken) << line;
}

}  // namespace

// Beyond the last known tick both must wait, and with known at -1 even tick 1 does. A player one
// tick behind already hurries, while a watcher keeps real time at 4 behind (6 of 10) and hurries
// at 5 behind (5 of 10).
TEST(StreamFollower, APlayerKeepsToTheRoomsClockAndAWatcherGoesInRealTimeBetweenMarks) {
  const struct {
    std::int64_t tick, known;
    bool player;
    Pace pace;
  } cases[] = {
      {11, 10, true, Pace::wait_for_known}, {10, 10, true, Pace::real_time},  {9, 10, true, Pace::full_speed},
      {1, -1, true, Pace::wait_for_known},  {11, 10, false, Pace::wait_for_known}, {10, 10, false, Pace::real_time},
      {6, 10, false, Pace::real_time},      {5, 10, false, Pace::full_speed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pace_to(c.tick, c.known, c.player), c.pace) << c.tick << " of " << c.known << (c.player ? " playing" : " watching");
}

TEST(StreamFollower, HandsKeysOverAtTheirTicksAndKeepsTheDigests) {
  StreamFollower follower;
  take_all(follower, {"start 09:30:00+5", "at 3 key enter", "# known 3", "# digest 18 00000000000000ff",
                      "at 18 key up left", "# known 20"});
  EXPECT_EQ(follower.start_text(), "09:30:00+5");
  // The later mark replaces the earlier 3.
  EXPECT_EQ(follower.known(), 20);
  EXPECT_TRUE(follower.take_keys_at(2).empty());
  EXPECT_EQ(follower.take_keys_at(3), std::vector<std::string>{std::string(enter_key)});
  // The digest's 16 digits are read as hexadecimal, so they compare equal to the number 0xff.
  EXPECT_EQ(follower.digest_at(18), 0xffu);
  // One line may carry several keys, and they come out in the order written.
  EXPECT_EQ(follower.take_keys_at(18), (std::vector<std::string>{std::string(up_key), std::string(left_key)}));
  EXPECT_TRUE(follower.take_keys_at(19).empty());
}

TEST(StreamFollower, SkipsWhatComesAgainAfterANewConnection) {
  StreamFollower follower;
  take_all(follower, {"start 09:30:00+5", "at 3 key enter", "# known 3", "at 5 key down", "# digest 5 00000000000000ff"});
  follower.reconnected();
  // Past known 3 the lines come again too: taken again (they had not
  // counted), but not new, so that a recording of the stream has them once.
  const std::vector<std::string> again = {"start 09:30:00+5", "at 3 key enter", "# known 3", "at 5 key down",
                                          "# digest 5 00000000000000ff"};
  for (const auto& line : again) EXPECT_FALSE(take(follower, line).is_new) << line;
  EXPECT_TRUE(take(follower, "at 6 key up").is_new);
  EXPECT_TRUE(take(follower, "# known 6").is_new);
  EXPECT_EQ(follower.take_keys_at(3), std::vector<std::string>{std::string(enter_key)});
  EXPECT_EQ(follower.digest_at(5), 0xffu);
  EXPECT_EQ(follower.take_keys_at(5), std::vector<std::string>{std::string(down_key)});
  EXPECT_EQ(follower.take_keys_at(6), std::vector<std::string>{std::string(up_key)});
  // A drop before anything comes again: those lines are still owed.
  follower.reconnected();
  EXPECT_FALSE(take(follower, "# known 6").is_new);
}

TEST(StreamFollower, RefusesAStreamItCannotFollow) {
  // In turn: a key before any start, a second start without a new connection, a key at a tick
  // already declared known, and a known tick that goes back. Tick 4 itself is closed once it is
  // known, so a key there comes too late.
  const std::vector<std::vector<std::string>> broken = {
      {"at 3 key enter"},
      {"start 09:30:00+5", "start 09:30:00+5"},
      {"start 09:30:00+5", "# known 4", "at 4 key up"},
      {"start 09:30:00+5", "# known 4", "# known 2"},
  };
  for (const auto& lines : broken) {
    StreamFollower follower;
    bool refused = false;
    // Once a line is refused, the short circuit keeps the rest from being taken.
    for (const auto& line : lines) refused = refused || take(follower, line).broken.has_value();
    EXPECT_TRUE(refused) << lines.back();
  }
  StreamFollower follower;
  take_all(follower, {"start 09:30:00+5", "# known 4"});
  follower.reconnected();
  // After a new connection a start line is accepted only if it repeats the first one. Here it is
  // one second later.
  EXPECT_TRUE(take(follower, "start 09:30:01+5").broken);  // another room's start
}

TEST(StreamFollower, ADropWhileTheStreamComesAgainStillOwesWhatCameBefore) {
  StreamFollower follower;
  take_all(follower, {"start 09:30:00+5", "at 2 key enter", "# known 3", "at 5 key down", "at 6 key up"});
  // The first new connection drops once part of what was past known 3 has
  // come again (or, on the page, before anything came at all).
  follower.reconnected();
  for (const auto& line : {"start 09:30:00+5", "at 2 key enter", "at 5 key down"})
    EXPECT_FALSE(take(follower, line).is_new) << line;
  follower.reconnected();
  for (const auto& line : {"start 09:30:00+5", "at 2 key enter", "at 5 key down", "at 6 key up"})
    EXPECT_FALSE(take(follower, line).is_new) << line;
  EXPECT_TRUE(take(follower, "at 7 key left").is_new);
  EXPECT_TRUE(take(follower, "# known 7").is_new);
  // No connection at all in between: the same.
  StreamFollower page;
  take_all(page, {"start 09:30:00+5", "# known 3", "at 5 key down"});
  page.reconnected();
  page.reconnected();
  EXPECT_FALSE(take(page, "start 09:30:00+5").is_new);
  EXPECT_FALSE(take(page, "at 5 key down").is_new);
  EXPECT_TRUE(take(page, "# known 5").is_new);
  EXPECT_EQ(page.take_keys_at(5), std::vector<std::string>{std::string(down_key)});
}

TEST(StreamFollower, AMarkToldAgainIsNoNews) {
  // A watcher joining between the watchers' marks is told the room's newest
  // mark, and a pause or a player leaving tells the watchers that mark again.
  StreamFollower follower;
  take_all(follower, {"start 09:30:00+5", "at 20 key enter", "# known 21"});
  const auto again = take(follower, "# known 21");
  EXPECT_FALSE(again.broken) << *again.broken;
  EXPECT_FALSE(again.is_new);
  EXPECT_EQ(follower.known(), 21);
  EXPECT_EQ(follower.take_keys_at(20), std::vector<std::string>{std::string(enter_key)});
}
