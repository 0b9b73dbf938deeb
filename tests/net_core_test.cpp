// What every side of network play shares: room codes and seat tokens,
// addresses, the client's messages, the stream's lines, the room process's
// lines, the seat rules and the digest, each as a table.
#include <gtest/gtest.h>

#include <set>

#include "platform/net/address.h"
#include "platform/net/codes.h"
#include "platform/net/digest.h"
#include "platform/net/messages.h"
#include "platform/net/room_lines.h"
#include "platform/net/seat_rules.h"
#include "platform/net/stream_lines.h"
#include "platform/script/script.h"

using namespace platform::net;

namespace {

// The lookup's result is dereferenced without a check, so a name passed here has to be one that
// key_from_name knows.
std::string key(const char* name) { return *platform::key_from_name(name); }

}  // namespace

// The 200 rounds check the form of the codes, that the readers accept them, and that none comes
// twice.
TEST(NetCodes, FreshCodesAreCrockfordAndDiffer) {
  std::set<std::string> rooms, tokens;
  for (int i = 0; i < 200; ++i) {
    const std::string room = new_room_code();
    const std::string token = new_seat_token();
    // Ten symbols in two groups of five and one dash make 11 characters, which puts the dash at
    // index 5. The size is asserted first so that room[5] is inside the string.
    ASSERT_EQ(room.size(), 11u);
    ASSERT_EQ(room[5], '-');
    ASSERT_EQ(token.size(), 26u);
    // The readers put typed text into its standard form, so getting the same text back means that
    // the generators already write upper case and, for a room, the dash.
    EXPECT_EQ(room_code_from_text(room), room);
    EXPECT_EQ(seat_token_from_text(token), token);
    rooms.insert(room);
    tokens.insert(token);
  }
  // A set drops duplicates, so a size of 200 means that no code was drawn twice. With 32 symbols
  // in ten places, the 19,900 pairs would repeat by chance about twice in 100 billion runs, so a
  // failure here points at the generator rather than at bad luck.
  EXPECT_EQ(rooms.size(), 200u);
  EXPECT_EQ(tokens.size(), 200u);
}

// Lower case is raised, a missing dash is put in, and look-alike letters become digits:
// "oilOI-L0123" reads o, i, l, O, I, L as 0, 1, 1, 0, 1, 1 and gives "01101-10123". U stands for
// no digit and is refused. A dash may be left out, but one that is typed must be single and stand
// after the fifth symbol.
TEST(NetCodes, ReadAsAPersonTypesThem) {
  const struct {
    const char* text;
    const char* room;  // nullptr: refused
  } cases[] = {
      {"ABCDE-FGHJK", "ABCDE-FGHJK"}, {"abcde-fghjk", "ABCDE-FGHJK"}, {"ABCDEFGHJK", "ABCDE-FGHJK"},
      {"oilOI-L0123", "01101-10123"}, {"ABCDE-FGHJ", nullptr},       {"ABCDE-FGHJKM", nullptr},
      {"ABCDEF-GHJK", nullptr},       {"ABCDE-FGHJU", nullptr},      {"ABCDE_FGHJK", nullptr},
      {"", nullptr},                  {"ABCDE--GHJK", nullptr},
  };
  for (const auto& c : cases) {
    const auto room = room_code_from_text(c.text);
    if (c.room) {
      // An empty optional compares unequal to a string instead of throwing, so a code refused by
      // mistake fails this row and the others still run.
      EXPECT_EQ(room, std::string(c.room)) << c.text;
    } else {
      EXPECT_FALSE(room) << c.text;
    }
  }
  EXPECT_FALSE(seat_token_from_text("ABCDE"));
  // The 22 letters without I, L, O and U, and then 0 to 3, make the 26 symbols of a token. It has
  // no dash and is raised to upper case like a room code.
  EXPECT_EQ(seat_token_from_text("abcdefghjkmnpqrstvwxyz0123"), "ABCDEFGHJKMNPQRSTVWXYZ0123");
}

// The port left out depends on the scheme: 7654 for plain, 443 for wss. The writer drops a port
// only when it is that scheme's own, so "host:7654" becomes "host" while ws with 443 and wss with
// 7654 keep theirs. Ports 0 and 65536, an empty one and one with a leading zero are refused, and
// so is a token of the wrong length.
TEST(NetAddress, ParsedAndWrittenBack) {
  const struct {
    const char* text;
    bool parses;
    bool secure;
    const char* host;
    int port;
    const char* room;
    const char* token;
    const char* written;
  } cases[] = {
      {"example.org/ABCDE-FGHJK", true, false, "example.org", 7654, "ABCDE-FGHJK", "", "example.org/ABCDE-FGHJK"},
      {"ws://127.0.0.1:9000/abcdefghjk", true, false, "127.0.0.1", 9000, "ABCDE-FGHJK", "", "127.0.0.1:9000/ABCDE-FGHJK"},
      // wss:// is a TLS proxy's, on the port of https unless given.
      {"wss://play.example.org/ABCDE-FGHJK", true, true, "play.example.org", 443, "ABCDE-FGHJK", "",
       "wss://play.example.org/ABCDE-FGHJK"},
      {"wss://play.example.org:7654/ABCDE-FGHJK", true, true, "play.example.org", 7654, "ABCDE-FGHJK", "",
       "wss://play.example.org:7654/ABCDE-FGHJK"},
      {"ws://play.example.org:443/ABCDE-FGHJK", true, false, "play.example.org", 443, "ABCDE-FGHJK", "",
       "play.example.org:443/ABCDE-FGHJK"},
      {"[::1]:7000/ABCDE-FGHJK/ABCDEFGHJKMNPQRSTVWXYZ0123", true, false, "::1", 7000, "ABCDE-FGHJK",
       "ABCDEFGHJKMNPQRSTVWXYZ0123", "[::1]:7000/ABCDE-FGHJK/ABCDEFGHJKMNPQRSTVWXYZ0123"},
      {"host:7654/ABCDE-FGHJK", true, false, "host", 7654, "ABCDE-FGHJK", "", "host/ABCDE-FGHJK"},
      {"host/ABCDE", false, false, "", 0, "", "", ""},
      {"host:0/ABCDE-FGHJK", false, false, "", 0, "", "", ""},
      {"host:65536/ABCDE-FGHJK", false, false, "", 0, "", "", ""},
      {"host:07/ABCDE-FGHJK", false, false, "", 0, "", "", ""},
      {"host:/ABCDE-FGHJK", false, false, "", 0, "", "", ""},
      {"ho st/ABCDE-FGHJK", false, false, "", 0, "", "", ""},
      {"http://host/ABCDE-FGHJK", false, false, "", 0, "", "", ""},
      {"/ABCDE-FGHJK", false, false, "", 0, "", "", ""},
      {"[::1/ABCDE-FGHJK", false, false, "", 0, "", "", ""},
      {"host/ABCDE-FGHJK/short", false, false, "", 0, "", "", ""},
      {"host", false, false, "", 0, "", "", ""},
  };
  for (const auto& c : cases) {
    const auto address = parse_address(c.text);
    // The assertion leaves the test on a mismatch, so the dereferences below are reached just with
    // an address. Rows meant to be refused stop at the continue, and their empty fields are never
    // compared.
    ASSERT_EQ(address.has_value(), c.parses) << c.text;
    if (!address) continue;
    EXPECT_EQ(address->secure, c.secure) << c.text;
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
    EXPECT_EQ(address->room, c.room) << c.text;
    EXPECT_EQ(address->token, c.token) << c.text;
    EXPECT_EQ(address_text(*address), c.written) << c.text;
    // The written form may differ from what was typed, so it is parsed once more to show that it
    // still leads to the same room.
    EXPECT_EQ(parse_address(address_text(*address))->room, address->room);
  }
}

TEST(NetAddress, AServerAlone) {
  const struct {
    std::string text;
    bool parses;
    const char* written;
  } cases[] = {
      {"example.org", true, "example.org"}, {"ws://127.0.0.1:9000", true, "127.0.0.1:9000"},
      {"wss://h:443/", true, "wss://h"}, {"wss://h:7654", true, "wss://h:7654"}, {"[::1]", true, "[::1]"},
      {"h/ABCDE-FGHJK", false, ""},          {"", false, ""},
      // Brackets hold an IPv6 address only, else it would be written back as a name.
      {"[example.org]", false, ""},          {"[" + std::string(46, ':') + "]", false, ""},
  };
  for (const auto& c : cases) {
    const auto address = parse_server_address(c.text);
    ASSERT_EQ(address.has_value(), c.parses) << c.text;
    if (address) {
      EXPECT_EQ(address_text(*address), c.written) << c.text;
    }
  }
}

// Strict applies to the words and spaces: one space between parts, none at either end, lower-case
// verbs. The codes inside are still read as a person types them, so an undashed room and a
// lower-case token come out in standard form. A watcher gives no token. The row with a zero byte
// passes its length of 5, since a plain literal would end before that byte.
TEST(NetMessages, ClientMessagesAreStrict) {
  const struct {
    std::string text;
    const char* written;  // nullptr: malformed
  } cases[] = {
      {"host", "host"},
      {"join abcde-fghjk", "join ABCDE-FGHJK"},
      {"join ABCDEFGHJK abcdefghjkmnpqrstvwxyz0123", "join ABCDE-FGHJK ABCDEFGHJKMNPQRSTVWXYZ0123"},
      {"watch ABCDE-FGHJK", "watch ABCDE-FGHJK"},
      {"key up", "key up"},
      {"key Enter", "key Enter"},
      {"key a", "key a"},
      {"key scan:72", "key scan:72"},
      {"pause", "pause"},
      {"resume", "resume"},
      {"", nullptr},
      {"host ", nullptr},
      {" host", nullptr},
      {"host now", nullptr},
      {"HOST", nullptr},
      {"join", nullptr},
      {"join ABCDE", nullptr},
      {"join ABCDE-FGHJK short", nullptr},
      {"join ABCDE-FGHJK  ABCDEFGHJKMNPQRSTVWXYZ0123", nullptr},
      {"watch ABCDE-FGHJK ABCDEFGHJKMNPQRSTVWXYZ0123", nullptr},
      {"key", nullptr},
      {"key up down", nullptr},
      {"key nothing", nullptr},
      {"key scan:256", nullptr},
      {"key\tup", nullptr},
      {"key up\n", nullptr},
      {std::string("key \0", 5), nullptr},
      {"key \xc3\xa9", nullptr},
      {"key " + std::string(1100, 'a'), nullptr},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_client_message(c.text);
    // Bad input has to come back as the Malformed alternative, which is also why an empty message
    // or one of over a thousand characters is in the table.
    if (!c.written) {
      EXPECT_TRUE(std::holds_alternative<Malformed>(parsed)) << c.text;
      continue;
    }
    // This must be an assertion, because std::get in the next line throws when the variant holds
    // the other alternative.
    ASSERT_TRUE(std::holds_alternative<ClientMessage>(parsed)) << c.text;
    EXPECT_EQ(client_message_text(std::get<ClientMessage>(parsed)), c.written);
  }
}

// These lines are already in their one written form, so the same text serves as input and as
// expected output. A new kind of line needs a row here to prove that its reader and writer agree.
TEST(NetStream, ServerLinesReadBackAsWritten) {
  const char* lines[] = {
      "# seat 1 ABCDE-FGHJK ABCDEFGHJKMNPQRSTVWXYZ0123",
      "# seat 2 ABCDE-FGHJK ABCDEFGHJKMNPQRSTVWXYZ0123",
      "# watcher ABCDE-FGHJK",
      "start 12:00:00+0",
      "start 23:59:59+1193181",
      "at 0 key enter",
      "at 123 key up esc a scan:72",
      "# known 0",
      "# known 1000000000",
      "# digest 18 0123456789abcdef",
      "# peer 2 joined",
      "# peer 1 left",
      "# peer 2 back",
      "# watchers 0",
      "# watchers 12",
      "# paused 1",
      "# resumed 2",
      "# end quit",
      "# end server",
      "# end gone 2",
      "# refused no such room",
  };
  for (const char* text : lines) {
    const auto parsed = parse_server_line(text);
    // The message is evaluated only when the assertion fails. By then the variant holds Malformed,
    // so taking its reason with std::get does not throw.
    ASSERT_TRUE(std::holds_alternative<ServerLine>(parsed)) << text << ": " << std::get<Malformed>(parsed).why;
    EXPECT_EQ(server_line_text(std::get<ServerLine>(parsed)), text);
  }
}

// The stream's reader does not tidy codes as the client's does: a lower-case room or one without
// its dash is malformed. A tick may carry keys but no other script command, so snapshot, stop and
// state are refused. The largest known tick is 1000000000; one more is malformed, as are a
// negative number and a leading zero.
TEST(NetStream, AnythingElseIsMalformed) {
  const char* lines[] = {
      "",
      "# known",
      "# known -1",
      "# known 01",
      "# known 1000000001",
      "# known 1 2",
      "#known 1",
      "# digest 18 0123456789ABCDEF",
      "# digest 18 0123456789abcde",
      "# seat 3 ABCDE-FGHJK ABCDEFGHJKMNPQRSTVWXYZ0123",
      "# seat 1 abcde-fghjk ABCDEFGHJKMNPQRSTVWXYZ0123",
      "# watcher ABCDEFGHJK",
      "# peer 1 wandered",
      "# paused 0",
      "# end gone",
      "# end later",
      "# refused",
      "# hello",
      "start 12:00:00",
      "start 25:00:00+0",
      "at 5+3 key up",
      "at 5 key",
      "at 5 key nothing",
      "at 5 snapshot a.png",
      "at 5 stop",
      "at 5 state /etc/passwd",
      "reached 5",
      "at 5 key up ",
      "at 5 key up\r",
  };
  for (const char* text : lines) EXPECT_TRUE(std::holds_alternative<Malformed>(parse_server_line(text))) << text;
}

// The flag picks the parser, as the two directions have separate grammars. Keys carry seat 1 or 2,
// so "key 3 up" fails. The last number of "reached" may be 32 but not 33, and "ended 256" is
// refused. "# known 5" is fine in the server's stream but is no answer of the room process.
TEST(NetRoomLines, CommandsAndAnswers) {
  const struct {
    const char* text;
    bool command;  // else an answer
    bool parses;
  } cases[] = {
      {"start 12:00:00+0", true, true},   {"key 1 up", true, true},        {"key 2 esc", true, true},
      {"advance 0", true, true},          {"advance 18", true, true},      {"key 3 up", true, false},
      {"key 1 nothing", true, false},     {"advance", true, false},        {"advance -1", true, false},
      {"start 12:00:00", true, false},    {"go", true, false},             {"reached 5 0", false, true},
      {"ended 0", false, true},           {"error a bad tick", false, true}, {"at 5 key up", false, true},
      {"# digest 18 0123456789abcdef", false, true}, {"# known 5", false, false}, {"reached", false, false},
      {"reached 5 32", false, true},      {"reached 5", false, false},     {"reached 5 33", false, false},
      {"ended 256", false, false},
  };
  for (const auto& c : cases) {
    if (c.command) {
      const auto parsed = parse_room_command(c.text);
      ASSERT_EQ(std::holds_alternative<RoomCommand>(parsed), c.parses) << c.text;
      if (c.parses) {
        EXPECT_EQ(room_command_text(std::get<RoomCommand>(parsed)), c.text);
      }
    } else {
      const auto parsed = parse_room_answer(c.text);
      ASSERT_EQ(std::holds_alternative<RoomAnswer>(parsed), c.parses) << c.text;
      if (c.parses) {
        EXPECT_EQ(room_answer_text(std::get<RoomAnswer>(parsed)), c.text);
      }
    }
  }
}

// A key in the inbox has one of three fates: handed to the game, kept for a later tick, or
// dropped. The table lists the first two, so a key found in neither column must have been dropped.
TEST(NetSeatRules, WhoseKeysReachTheGame) {
  platform::GameView menu;
  menu.screen = "menu";
  // The later match views are copies of this one or of side2 with a few fields changed, so a
  // change here reaches them all.
  platform::GameView side1;
  side1.screen = "match";
  side1.side_to_move = 1;
  side1.choosing_direction = true;
  platform::GameView side2 = side1;
  side2.side_to_move = 2;
  // Side 1 is still to move but is not choosing, which makes its direction wait rather than be
  // dropped.
  platform::GameView moving = side1;
  moving.choosing_direction = false;
  platform::GameView nobody = side1;
  nobody.side_to_move = 0;
  nobody.choosing_direction = false;
  // Copied from side2, so it is side 2's turn. With one_player set, no seat's direction can count
  // for that turn.
  platform::GameView computer = side2;
  computer.one_player = true;
  computer.choosing_direction = false;
  platform::GameView alone = side1;
  alone.one_player = true;
  const std::string up = key("up"), down = key("down"), esc = key("esc"), enter = key("enter"), a = "a";
  // Esc is handed over even when the queue is not empty, and it overtakes waiting directions. With
  // side 1 moving, the inbox up from 1, up from 2, Esc from 1 hands over Esc and keeps nothing. An
  // up that arrives after the Esc still waits. In a one-player match, seat 2's Esc is dropped too.
  const struct {
    const char* what;
    platform::GameView view;
    bool queue_empty;
    std::vector<SeatKey> inbox;
    std::vector<std::string> handed;
    std::vector<SeatKey> kept;
  } cases[] = {
      {"the menu takes seat 1's keys, one a tick", menu, true, {{1, up}, {2, down}, {1, enter}}, {up}, {{1, enter}}},
      {"outside a match a key waits for the game to read the one before", menu, false, {{1, down}, {2, up}}, {}, {{1, down}}},
      {"one direction a tick, the rest waits", side1, true, {{1, up}, {1, down}}, {up}, {{1, down}}},
      {"a full queue holds the direction", side1, false, {{1, up}}, {}, {{1, up}}},
      {"the other side's direction is dropped", side1, true, {{2, up}, {1, down}}, {down}, {}},
      {"side 2 moves", side2, true, {{1, up}, {2, down}}, {down}, {}},
      {"during a move the direction waits", moving, true, {{1, up}}, {}, {{1, up}}},
      {"with no side to move both wait", nobody, true, {{1, up}, {2, down}}, {}, {{1, up}, {2, down}}},
      {"Esc from either seat", side1, false, {{2, esc}, {1, esc}}, {esc, esc}, {}},
      {"a waiting key holds its seat's later keys", moving, true, {{1, up}, {1, down}}, {}, {{1, up}, {1, down}}},
      {"Esc goes past a waiting move and drops it", moving, true, {{1, up}, {2, up}, {1, esc}}, {esc}, {}},
      {"Esc leaves a match where nobody can move", nobody, true, {{2, up}, {2, esc}, {1, up}}, {esc}, {{1, up}}},
      {"other keys are dropped in a match", side1, true, {{1, enter}, {1, a}, {2, enter}}, {}, {}},
      {"against the computer seat 2 only watches", alone, true, {{2, esc}, {2, up}, {1, up}}, {up}, {}},
      {"the computer's move drops seat 1's direction", computer, true, {{1, up}, {1, esc}}, {esc}, {}},
  };
  for (const auto& c : cases) {
    const HandOver result = hand_over_keys(c.view, c.queue_empty, c.inbox);
    EXPECT_EQ(result.keys, c.handed) << c.what;
    // The sizes must agree before the loop, which indexes the result by the expected length.
    ASSERT_EQ(result.inbox.size(), c.kept.size()) << c.what;
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(result.inbox[i].seat, c.kept[i].seat) << c.what;
      EXPECT_EQ(result.inbox[i].key, c.kept[i].key) << c.what;
    }
  }
}

TEST(NetDigest, FnvOneAOfTheScreenThenTheState) {
  // These three constants pin the hash function itself. The digests below are merely compared with
  // one another, so a different layout of the digest could still pass this test.
  EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ULL);
  platform::Screen blank{};
  const std::uint64_t one = game_digest(blank, "{}");
  // One space more in the state gives another digest: the state counts as text, not by its
  // meaning. Both sides must therefore write it identically.
  EXPECT_NE(one, game_digest(blank, "{ }"));
  platform::Screen dotted{};
  dotted.pixels[0] = 1;
  EXPECT_NE(one, game_digest(dotted, "{}"));
  // The digest is written in lower-case hex with 16 digits, the form that the stream's reader
  // demands: it refuses upper case and 15 digits.
  EXPECT_EQ(digest_hex(0xaf63dc4c8601ec8cULL), "af63dc4c8601ec8c");
}
