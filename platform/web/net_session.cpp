#include "platform/web/net_session.h"

#include <emscripten.h>

#include <cctype>
#include <cstdlib>

#include "platform/script/script.h"

namespace platform::web {

namespace {

// Heard nothing from the server for this long while seated, the page keeps
// the person's keys: a link that stands delivers at once, when it comes
// back, all that was sent meanwhile, and past 50 messages in a second the
// server refuses the player. A running room tells a mark every other tick;
// one that stands takes no keys.
constexpr double silence_keeping_keys_ms = 1000;

using Kind = net::ServerLine::Kind;

// Set by the constructor and used unchecked by the exported functions, so a session must exist
// before the page calls them and stay at its address while it may.
NetSession* open_session = nullptr;

EM_JS(char*, page_fragment, (), { return allocateUTF8(Module.turfwickNetFragment()); });
EM_JS(char*, page_link, (const char* fragment), {
  return allocateUTF8(Module.turfwickNetPageLink(UTF8ToString(fragment)));
});
EM_JS(bool, page_is_secure, (), { return location.protocol === 'https:'; });
EM_JS(void, keep_fragment, (const char* fragment), { Module.turfwickNetKeepFragment(UTF8ToString(fragment)); });
EM_JS(void, open_socket, (const char* url), { Module.turfwickNetOpen(UTF8ToString(url)); });
EM_JS(void, send_line, (const char* line), { Module.turfwickNetSend(UTF8ToString(line)); });
EM_JS(void, close_socket, (), { Module.turfwickNetClose(); });
EM_JS(void, show_net_card, (const char* text, const char* link), {
  Module.turfwickNetCard(UTF8ToString(text), UTF8ToString(link));
});
EM_JS(void, flash_net_card, (const char* text), { Module.turfwickNetFlash(UTF8ToString(text)); });
EM_JS(void, set_ending, (const char* text), { Module.turfwickNetEnding = UTF8ToString(text); });
EM_JS(void, wake_the_follower, (), { Module.turfwickNetWake(); });
EM_ASYNC_JS(void, wait_for_a_line, (), {
  await new Promise(resolve => { Module.turfwickNetMore = resolve; });
  Module.turfwickNetMore = null;
});
// Under names nothing in this tab holds yet, so that a later desync keeps
// the first one's report too: the names it took, or "" when the tab keeps
// nothing (storage full or refused).
EM_JS(char*, keep_desync_report, (const char* server, const char* local), {
  try {
    for (let n = 1;; ++n) {
      const [report, own] = ['report', 'local'].map(what => 'turfwick-desync-' + what + (n > 1 ? '-' + n : ""));
      if (sessionStorage.getItem(report) !== null || sessionStorage.getItem(own) !== null) continue;
      sessionStorage.setItem(report, UTF8ToString(server));
      sessionStorage.setItem(own, UTF8ToString(local));
      return allocateUTF8(report + ' and ' + own);
    }
  } catch (error) {
    return allocateUTF8("");
  }
});
// The tick at which this tab's page last started again from room `room`'s
// stream, or -1; and the mark that it does so now at `tick`.
EM_JS(double, started_again_at, (const char* room), {
  try {
    const mark = JSON.parse(sessionStorage.getItem('turfwick-desync-started-again') || 'null');
    return mark && mark.room === UTF8ToString(room) ? mark.tick : -1;
  } catch (error) {
    return -1;
  }
});
EM_JS(void, mark_started_again, (const char* room, double tick), {
  try {
    sessionStorage.setItem('turfwick-desync-started-again', JSON.stringify({room: UTF8ToString(room), tick}));
  } catch (error) {}
});
EM_JS(void, restart_from_the_stream, (), { Module.turfwickNetRestart(); });
EM_JS(void, say_on_the_console, (const char* text), { console.error(UTF8ToString(text)); });

// allocateUTF8 takes its memory with malloc, so the text is copied and then freed here.
std::string taken_string(char* text) {
  std::string taken = text;
  std::free(text);
  return taken;
}


}  // namespace

std::optional<NetRequest> net_request_from_page() {
  const std::string fragment = taken_string(page_fragment());
  const auto equals = fragment.find('=');
  if (equals == std::string::npos) return std::nullopt;
  const std::string what = fragment.substr(0, equals);
  std::string address = fragment.substr(equals + 1);
  // A page served over https can open only wss://: an address without a
  // scheme, as a person types it, means the TLS proxy there.
  if (page_is_secure() && !address.starts_with("ws://") && !address.starts_with("wss://")) address = "wss://" + address;
  NetRequest request;
  if (what == "join") request.kind = NetRequest::Kind::join;
  else if (what == "watch") request.kind = NetRequest::Kind::watch;
  else if (what == "host") request.kind = NetRequest::Kind::host;
  else return std::nullopt;
  const auto parsed = request.kind == NetRequest::Kind::host ? net::parse_server_address(address)
                                                             : net::parse_address(address);
  if (!parsed) throw ProgramEnd{1, "the link's address \"" + address + "\" cannot be read"};
  request.address = *parsed;
  if (request.kind == NetRequest::Kind::watch) request.address.token.clear();
  return request;
}

NetSession::NetSession(NetRequest request) : request_(std::move(request)) {
  room_code_ = request_.address.room;
  token_ = request_.address.token;
  open_session = this;
}

TimerCount NetSession::open() {
  const auto& address = request_.address;
  const bool bracketed = address.host.find(':') != std::string::npos;
  const std::string url = std::string(address.secure ? "wss://" : "ws://") + (bracketed ? "[" : "") + address.host +
                          (bracketed ? "]" : "") + ':' + std::to_string(address.port) + '/';
  show_card();
  open_socket(url.c_str());
  while (!follower().start()) wait_for_more();
  return *follower().start();
}

std::string NetSession::opened() {
  if (room_.connection_back()) returning_ = true;
  show_card();
  if (room_.seat() == 0 || request_.kind == NetRequest::Kind::watch) return "watch " + room_code_;
  if (!token_.empty()) return "join " + room_code_ + ' ' + token_;
  if (request_.kind == NetRequest::Kind::host && room_code_.empty()) return "host";
  return "join " + room_code_;
}

void NetSession::line(std::string_view text) {
  if (over_) return;
  last_heard_ms_ = emscripten_get_now();
  auto parsed = net::parse_server_line(text);
  if (const auto* malformed = std::get_if<net::Malformed>(&parsed)) {
    end(1, "the server sent a malformed line (" + malformed->why + ")",
        "The session ended: the server sent a malformed line (" + malformed->why + ").");
    return;
  }
  const auto& line = std::get<net::ServerLine>(parsed);
  // A return refused because its first message came late is a link too slow
  // for a moment, not a seat gone: net.js tries its close again as any drop.
  if (returning_ && line.kind == Kind::refused && line.text == net::late_first_message_refusal) return;
  if (line.kind == Kind::seat || line.kind == Kind::watcher) returning_ = false;
  const auto change = room_.take(line);
  if (change.is_new && line.kind != Kind::known) stream_text_ += net::server_line_text(line) + '\n';
  if ((line.kind == Kind::seat || line.kind == Kind::watcher) && !change.end) {
    room_code_ = line.room;
    token_ = line.token;
    // A reload comes back here: into the seat, or watching.
    const std::string fragment = (room_.seat() ? "#join=" : "#watch=") + address_of_seat(room_.seat() != 0);
    keep_fragment(fragment.c_str());
  }
  if (change.news) tell(*change.news);
  if (change.end) end_with(*change.end);
  // After the room's QUIT nothing more comes: its close is no drop to retry.
  if (room_.ended_by_quit()) close_socket();
  show_card();
  wake_the_follower();
}

void NetSession::tell(const net::RoomNews& news) {
  switch (news.kind) {
    case net::RoomNews::Kind::seated:
      if (news.seat == 0) flash_net_card(("Watching room " + news.room + ".").c_str());
      if (news.seat == 2) flash_net_card(("Joined room " + news.room + " as player 2.").c_str());
      break;
    case net::RoomNews::Kind::joined:
      if (room_.seat() == 1) flash_net_card("The other player joined.");
      break;
    case net::RoomNews::Kind::back:
      flash_net_card((player(news.seat) + " is back.").c_str());
      break;
  }
}

void NetSession::end_with(const net::RoomEnd& ending) {
  switch (ending.kind) {
    case net::RoomEnd::Kind::gone: {
      std::string who = player(ending.seat);
      who[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(who[0])));
      return end(1, who + " did not come back within a minute",
                 "The session has ended: " + who + " did not come back within a minute.");
    }
    case net::RoomEnd::Kind::server_stopped:
      return end(1, "the server stopped", "The session has ended: the server stopped.");
    case net::RoomEnd::Kind::refused:
      return end(1, "the server refused: " + ending.why, "The server refused: " + ending.why + ".");
    case net::RoomEnd::Kind::another_seat:
      return end(1, "the server gave another seat on coming back", "The session ended: the server gave another seat.");
    case net::RoomEnd::Kind::stream_before_seat:
      return end(1, "the server sent the stream before a seat",
                 "The session ended: the server sent a malformed stream.");
    case net::RoomEnd::Kind::broken_stream:
      return end(1, "the server's stream is broken (" + ending.why + ")",
                 "The session ended: the server's stream is broken (" + ending.why + ").");
  }
}

// Not an ending: the session stays open with a card that counts the attempts, and opened() tells
// the room when the connection is back.
void NetSession::lost(int attempt) {
  if (over_) return;
  room_.connection_lost(attempt);
  show_card();
}

void NetSession::given_up(const std::string& why) {
  end(1, why, "The session ended: " + why + ".");
}

void NetSession::check() const {
  if (over_) throw *over_;
}

// The first check avoids waiting after an ending, when no further line may come; the second
// catches an ending that came during the wait, since end() wakes the game too.
void NetSession::wait_for_more() {
  check();
  // The room ended with QUIT and nothing more comes: the game stops where
  // the stream does, as the room's did.
  if (room_.ended_by_quit()) throw ProgramEnd{0, {}};
  wait_for_a_line();
  check();
}

// A watcher's key or Pause goes nowhere: said, or a tap on a phone's pad
// would look like a control that does nothing.
void NetSession::press(const std::string& key) {
  if (room_.seat() == 0 && !over_) flash_net_card("You are watching: only the players' keys reach the game.");
  if (room_.seat() <= 0 || over_) return;
  if (emscripten_get_now() - last_heard_ms_ > silence_keeping_keys_ms) return;
  send_line(("key " + name_of_key(key)).c_str());
}

void NetSession::pause_pressed() {
  if (room_.seat() == 0 && !over_) flash_net_card("You are watching: only a player can pause the room.");
  if (room_.seat() <= 0 || over_) return;
  send_line(room_.paused() ? "resume" : "pause");
}

void NetSession::game_ended(const ProgramEnd& end) {
  // An ending already recorded has set its own text, which must not be replaced.
  if (!over_ && end.status == 0) set_ending("The session has ended: QUIT in the menu.");
  close_socket();
}

void NetSession::out_of_step(std::int64_t tick, std::uint64_t local, std::uint64_t server,
                             const std::string& local_recording) {
  const std::string what = "out of step with the room at tick " + std::to_string(tick) + " (local digest " +
                           net::digest_hex(local) + ", the room's " + net::digest_hex(server) + ")";
  const std::string head = "# " + what + "\n";
  const std::string names = taken_string(keep_desync_report((head + stream_text_).c_str(), (head + local_recording).c_str()));
  const std::string kept = names.empty() ? "the tab could keep no report"
                                         : "the report kept in the tab's session storage as " + names;
  // A page that plays the stream again and is out of step again, no further
  // on, would only start again for ever (a game that differs from the
  // room's at that tick whatever is done, as another version's).
  const double before = started_again_at(room_code_.c_str());
  if (before >= 0 && static_cast<double>(tick) <= before) {
    say_on_the_console(("turfwick: " + what + " again, after playing the room's stream from its start; " + kept +
                        "; the session is over").c_str());
    end(1, what + " again", "The session ended: out of step with the room again at tick " + std::to_string(tick) + ".");
    throw *over_;
  }
  mark_started_again(room_code_.c_str(), static_cast<double>(tick));
  say_on_the_console(("turfwick: " + what + "; " + kept + "; playing the room's stream again from its start").c_str());
  flash_net_card("Out of step with the room: playing its stream again.");
  close_socket();
  restart_from_the_stream();
  // The page goes; nothing more is played meanwhile.
  for (;;) wait_for_a_line();
}

void NetSession::end(int status, std::string message, std::string ending) {
  // The first ending wins. over_ is set before the socket closes, so a loss reported because of
  // the closing is ignored by lost().
  if (over_) return;
  over_ = ProgramEnd{status, std::move(message)};
  set_ending(ending.c_str());
  close_socket();
  // The game may be waiting for more of the stream: it ends from there.
  wake_the_follower();
}

// A player has only one other, so the number matters only to a watcher, who reads "Player 2".
std::string NetSession::player(int seat) const {
  return room_.seat() > 0 ? "The other player" : "Player " + std::to_string(seat);
}

// The token brings its holder back into this seat, so it goes only into the page's own fragment;
// the link for the other player is built without it.
std::string NetSession::address_of_seat(bool with_token) const {
  net::Address address = request_.address;
  address.room = room_code_;
  address.token = with_token ? token_ : std::string();
  return net::address_text(address);
}

void NetSession::show_card() const {
  std::string text, link;
  const auto shown = over_ ? net::RoomCard{} : room_.card();
  switch (shown.kind) {
    case net::RoomCard::Kind::connection_lost:
      text = "The connection to the server was lost.\nTrying again (" + std::to_string(shown.number) + ")...";
      break;
    case net::RoomCard::Kind::connecting:
      text = "Connecting to " + net::address_text(request_.address) + "...";
      break;
    case net::RoomCard::Kind::seat_away:
      text = player(shown.number) + "'s connection was lost.\nTheir seat is kept for a minute.";
      break;
    case net::RoomCard::Kind::paused:
      text = shown.number == room_.seat() ? "Paused. Pause goes on."
                                          : "Paused by player " + std::to_string(shown.number) + ".";
      break;
    case net::RoomCard::Kind::waiting_for_the_other:
      text = "Waiting for the other player.\nGive them this link:";
      link = taken_string(page_link(("#join=" + address_of_seat(false)).c_str()));
      break;
    case net::RoomCard::Kind::none:
      break;
  }
  show_net_card(text.c_str(), link.c_str());
}

}  // namespace platform::web

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* turfwick_net_opened() {
  static std::string first;
  // Static, because the page reads the pointer after the return; the next call overwrites the
  // text.
  first = platform::web::open_session->opened();
  return first.c_str();
}
EMSCRIPTEN_KEEPALIVE void turfwick_net_line(const char* text) { platform::web::open_session->line(text); }
EMSCRIPTEN_KEEPALIVE void turfwick_net_lost(int attempt) { platform::web::open_session->lost(attempt); }
EMSCRIPTEN_KEEPALIVE void turfwick_net_given_up(const char* why) { platform::web::open_session->given_up(why); }

}
