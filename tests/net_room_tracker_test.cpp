// What the room's lines mean to the person following it, as one table: the
// news told once, the card that stands, the session's end, and the room's
// state said again after a new connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/room_tracker.h"

using namespace platform::net;

namespace {

// This has to match the room inside the seat lines below. Otherwise a tracker built with it would
// take its own seat's line for another room and end the session.
constexpr const char* room = "ABCDE-FGHJK";
// Both seat lines carry the same room and token, so the seat number alone makes the difference in
// the row about another seat.
constexpr const char* seat_1 = "# seat 1 ABCDE-FGHJK ABCDEFGHJKMNPQRSTVWXYZ0123";
constexpr const char* seat_2 = "# seat 2 ABCDE-FGHJK ABCDEFGHJKMNPQRSTVWXYZ0123";

// Turning news into text lets the table hold plain strings and makes a failure readable. The
// switch has no default, so a compiler can warn when a new kind is not handled.
std::string said(const RoomNews& news) {
  switch (news.kind) {
    case RoomNews::Kind::seated:
      return "seated " + std::to_string(news.seat) + " " + news.room;
    case RoomNews::Kind::joined:
      return "joined " + std::to_string(news.seat);
    case RoomNews::Kind::back:
      return "back " + std::to_string(news.seat);
  }
  return "?";
}

// The seat is read only for a player who is gone and the reason only for a refusal; the other
// kinds need neither.
std::string said(const RoomEnd& end) {
  switch (end.kind) {
    case RoomEnd::Kind::gone:
      return "end gone " + std::to_string(end.seat);
    case RoomEnd::Kind::server_stopped:
      return "end server";
    case RoomEnd::Kind::refused:
      return "end refused " + end.why;
    case RoomEnd::Kind::another_seat:
      return "end another seat";
    case RoomEnd::Kind::stream_before_seat:
      return "end stream before seat";
    case RoomEnd::Kind::broken_stream:
      return "end broken";
  }
  return "?";
}

// No card becomes the empty string, which is what the table's last column means by "". The number
// is a seat for away and paused, but for a lost connection it is the number passed to
// connection_lost.
std::string said(const RoomCard& card) {
  switch (card.kind) {
    case RoomCard::Kind::none:
      return "";
    case RoomCard::Kind::connection_lost:
      return "lost " + std::to_string(card.number);
    case RoomCard::Kind::connecting:
      return "connecting";
    case RoomCard::Kind::seat_away:
      return "away " + std::to_string(card.number);
    case RoomCard::Kind::paused:
      return "paused " + std::to_string(card.number);
    case RoomCard::Kind::waiting_for_the_other:
      return "waiting";
  }
  return "?";
}

// Lines of the server, and the connection's own events: "(lost N)" and
// "(back)".
std::vector<std::string> follow(RoomTracker& tracker, const std::vector<std::string>& lines) {
  std::vector<std::string> told;
  for (const auto& text : lines) {
    // The prefix is six characters long, and std::stoi stops at the bracket: "(lost 3)" leaves
    // "3)", which gives 3.
    if (text.starts_with("(lost ")) {
      tracker.connection_lost(std::stoi(text.substr(6)));
      continue;
    }
    if (text == "(back)") {
      // connection_back returns false when no loss came before it. That is recorded as a line of
      // its own, so a row can expect it.
      if (!tracker.connection_back()) told.push_back("back without a loss");
      continue;
    }
    const auto parsed = parse_server_line(text);
    // A mistyped line in a row shows up in the result as text, where std::get would have thrown.
    if (!std::holds_alternative<ServerLine>(parsed)) {
      told.push_back("malformed " + text);
      continue;
    }
    const auto change = tracker.take(std::get<ServerLine>(parsed));
    // One change may hold news, an end, both or neither. News is put first, so a row that expects
    // both must list them in that order.
    if (change.news) told.push_back(said(*change.news));
    if (change.end) told.push_back(said(*change.end));
  }
  return told;
}

}  // namespace

// After a return the room repeats its seat, start, known ticks and players, and what the tracker
// had already been told stays silent. In the row with "# known 5", the repeated lines up to "#
// peer 2 joined" add nothing, and the later "# peer 2 back" is told once. A pause does not outlast
// the loss: it stands again only if the room repeats it. A key for tick 4 after "# known 5" breaks
// the stream, since that tick was already settled.
TEST(NetRoomTracker, TellsTheRoomsEventsOnceAndShowsWhereItStands) {
  const struct {
    const char* what;
    int seat;  // known before the room's answer; -1: not
    std::vector<std::string> lines;
    std::vector<std::string> told;
    const char* card;
  } cases[] = {
      {"before the room's answer", -1, {}, {}, "connecting"},
      {"a host waits for the other player", -1, {seat_1}, {"seated 1 ABCDE-FGHJK"}, "waiting"},
      {"the other player joins", -1, {seat_1, "# peer 2 joined"}, {"seated 1 ABCDE-FGHJK", "joined 2"}, ""},
      {"a watcher is told of its place", -1, {"# watcher ABCDE-FGHJK", "# watchers 1"},
       {"seated 0 ABCDE-FGHJK"}, ""},
      {"a known seat is not told again", 2, {seat_2, "start 09:30:00+0", "# peer 1 joined"}, {"joined 1"}, ""},
      {"the other seat's player goes and the seat is kept", 1, {"# peer 2 joined", "# peer 2 left"},
       {"joined 2"}, "away 2"},
      {"and comes back", 1, {"# peer 2 joined", "# peer 2 left", "# peer 2 back"}, {"joined 2", "back 2"}, ""},
      {"both players gone and one back: a watcher still sees the other away", 0,
       {"# peer 1 joined", "# peer 2 joined", "# peer 1 left", "# peer 2 left", "# peer 2 back"},
       {"joined 1", "joined 2", "back 2"}, "away 1"},
      {"one's own seat is no news", 2, {"# peer 2 left", "# peer 2 back"}, {}, ""},
      {"a pause from either seat, then going on", 2, {"# paused 1"}, {}, "paused 1"},
      {"going on", 2, {"# paused 2", "# resumed 2"}, {}, ""},
      {"a lost connection stands over everything", 2, {"# peer 1 left", "# paused 1", "(lost 3)"}, {}, "lost 3"},
      {"the room's state again after a new connection is no news", 1,
       {"start 09:30:00+0", "# known 5", "# peer 2 joined", "(lost 1)", "(back)", seat_1, "start 09:30:00+0",
        "# known 5", "# peer 2 joined", "# known 6", "# peer 2 left", "# peer 2 back"},
       {"joined 2", "back 2"}, ""},
      {"a seat taken back while the other was away", 1,
       {"start 09:30:00+0", "# known 5", "# peer 2 left", "(lost 1)", "(back)", "start 09:30:00+0", "# known 5",
        "# peer 2 joined"},
       {}, ""},
      {"a watcher coming back after the stream went on is not told the joins again", 0,
       {"start 09:30:00+0", "# known 5", "# peer 1 joined", "# peer 2 joined", "(lost 1)", "(back)",
        "# watcher ABCDE-FGHJK", "start 09:30:00+0", "# known 9", "# peer 1 joined", "# peer 2 joined"},
       {"joined 1", "joined 2"}, ""},
      {"the other coming back just after one's own return, the room standing", 1,
       {"start 09:30:00+0", "# known 5", "# peer 2 joined", "# peer 2 left", "(lost 1)", "(back)", seat_1,
        "start 09:30:00+0", "# known 5", "# peer 2 left", "# peer 2 back"},
       {"joined 2", "back 2"}, ""},
      {"the other's first join just after one's own return", 1,
       {"start 09:30:00+0", "# known 0", "(lost 1)", "(back)", seat_1, "start 09:30:00+0", "# known 0",
        "# peer 2 joined"},
       {"joined 2"}, ""},
      {"a pause that ended while the connection was down", 0,
       {"start 09:30:00+0", "# known 5", "# peer 1 joined", "# peer 2 joined", "# paused 1", "(lost 1)", "(back)",
        "# watcher ABCDE-FGHJK", "start 09:30:00+0", "# known 40", "# peer 1 joined", "# peer 2 joined"},
       {"joined 1", "joined 2"}, ""},
      {"a pause that ended while one's own seat was away", 2,
       {"start 09:30:00+0", "# known 5", "# peer 1 joined", "# paused 1", "(lost 1)", "(back)", seat_2,
        "start 09:30:00+0", "# known 5", "# peer 1 joined"},
       {"joined 1"}, ""},
      {"a pause that still stands after coming back", 2,
       {"start 09:30:00+0", "# known 5", "# peer 1 joined", "# paused 1", "(lost 1)", "(back)", seat_2,
        "start 09:30:00+0", "# known 5", "# peer 1 joined", "# paused 1"},
       {"joined 1"}, "paused 1"},
      {"coming back with no loss", 1, {"(back)"}, {"back without a loss"}, "waiting"},
      {"another seat on coming back", 2, {seat_1}, {"end another seat"}, ""},
      {"another room on coming back", 0, {"# watcher ABCDE-FGHJM"}, {"end another seat"}, ""},
      {"the stream before the room's answer", -1, {"start 09:30:00+0"}, {"end stream before seat"}, ""},
      {"a stream that cannot be followed", 2, {"start 09:30:00+0", "# known 5", "at 4 key up"}, {"end broken"}, ""},
      {"the other player gone for good", 1, {"# peer 2 left", "# end gone 2"}, {"end gone 2"}, ""},
      {"the server stops", 2, {"# paused 1", "# end server"}, {"end server"}, ""},
      {"a refusal", -1, {"# refused too many rooms"}, {"end refused too many rooms"}, ""},
      {"nothing counts after the end", 2, {"# end server", "# peer 1 left", "# refused late"}, {"end server"}, ""},
      {"after the room's QUIT the server's stop is no news", 1, {"# peer 2 joined", "# end quit", "# end server"},
       {"joined 2"}, ""},
      {"but a refusal still ends it", 1, {"# peer 2 joined", "# end quit", "# refused bye"},
       {"joined 2", "end refused bye"}, ""},
  };
  for (const auto& c : cases) {
    // With -1 the tracker starts without a seat and takes the one in the room's first answer,
    // which is news. Otherwise it knows its seat and room beforehand, so the same answer is silent
    // and a different one ends the session. Seat 0 is a watcher.
    RoomTracker tracker = c.seat < 0 ? RoomTracker() : RoomTracker(c.seat, room);
    EXPECT_EQ(follow(tracker, c.lines), c.told) << c.what;
    // The card is read after the last line, so it shows the final state. An end clears it: "#
    // paused 1" followed by "# end server" leaves no card.
    EXPECT_EQ(said(tracker.card()), c.card) << c.what;
  }
}

TEST(NetRoomTracker, KeepsTheSeatThePauseAndTheRoomsQuit) {
  RoomTracker tracker;
  EXPECT_EQ(tracker.seat(), -1);
  // The texts returned by follow are ignored here, because this test looks at the state that the
  // lines leave in the tracker.
  follow(tracker, {seat_2, "start 09:30:00+0", "at 2 key enter", "# known 3", "# paused 1"});
  EXPECT_EQ(tracker.seat(), 2);
  EXPECT_TRUE(tracker.paused());
  EXPECT_EQ(tracker.stream().known(), 3);
  // The key sent for tick 2 is there to be taken once the stream is known up to 3.
  EXPECT_EQ(tracker.stream().take_keys_at(2).size(), 1u);
  EXPECT_FALSE(tracker.ended_by_quit());
  follow(tracker, {"# resumed 1", "# end quit"});
  EXPECT_FALSE(tracker.paused());
  EXPECT_TRUE(tracker.ended_by_quit());
  // The room's quit ends the game but not the session, so over stays false. That is why a refusal
  // after "# end quit" can still be told as an end.
  EXPECT_FALSE(tracker.over());

  // A stream line is new once; coming again after a new connection it is not.
  RoomTracker again(1, room);
  // The lambda holds the tracker by reference, so the calls below build on one another and their
  // order matters. A malformed text would throw in std::get.
  const auto take = [&](const char* text) { return again.take(std::get<ServerLine>(parse_server_line(text))); };
  EXPECT_TRUE(take("start 09:30:00+0").is_new);
  EXPECT_TRUE(take("# known 1").is_new);
  // A player's joining is an event of the room and not a line of the stream, so it does not count
  // as new even the first time.
  EXPECT_FALSE(take("# peer 2 joined").is_new);
  // The loss has to be reported first, or connection_back would return false.
  again.connection_lost(1);
  EXPECT_TRUE(again.connection_back());
  // The repeated stream is measured against what was known before the loss: start and tick 1 are
  // old, and tick 2 is the first line to go beyond them.
  EXPECT_FALSE(take("start 09:30:00+0").is_new);
  EXPECT_FALSE(take("# known 1").is_new);
  EXPECT_TRUE(take("# known 2").is_new);
}
