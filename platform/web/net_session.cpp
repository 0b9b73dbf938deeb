#include "platform/web/net_session.h"

#include <emscripten.h>

#include <cctype>
#include <cstdlib>

#include "platform/script/script.h"

namespace platform::web {

namespace {

using Kind = net::ServerLine::Kind;

NetSession* open_session = nullptr;

EM_JS(char*, page_fragment, (), { return allocateUTF8(Module.turfwickNetFragment()); });
EM_JS(char*, page_link, (const char* fragment), {
  return allocateUTF8(Module.turfwickNetPageLink(UTF8ToString(fragment)));
});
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
EM_JS(void, keep_desync_report, (const char* report), {
  try { sessionStorage.setItem('turfwick-desync-report', UTF8ToString(report)); } catch (error) {}
});
EM_JS(void, restart_from_the_stream, (), { Module.turfwickNetRestart(); });
EM_JS(void, say_on_the_console, (const char* text), { console.error(UTF8ToString(text)); });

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
  const std::string what = fragment.substr(0, equals), address = fragment.substr(equals + 1);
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
  room_ = request_.address.room;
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
  while (!follower_.start()) wait_for_more();
  return *follower_.start();
}

std::string NetSession::opened() {
  const bool came_back = lost_attempt_ > 0;
  lost_attempt_ = 0;
  if (came_back) follower_.reconnected();
  show_card();
  if (seat_ == 0 || request_.kind == NetRequest::Kind::watch) return "watch " + room_;
  if (!token_.empty()) return "join " + room_ + ' ' + token_;
  if (request_.kind == NetRequest::Kind::host && room_.empty()) return "host";
  return "join " + room_;
}

void NetSession::line(std::string_view text) {
  if (over_) return;
  auto parsed = net::parse_server_line(text);
  if (const auto* malformed = std::get_if<net::Malformed>(&parsed)) {
    end(1, "the server sent a malformed line (" + malformed->why + ")",
        "The session ended: the server sent a malformed line (" + malformed->why + ").");
    return;
  }
  const auto& line = std::get<net::ServerLine>(parsed);
  switch (line.kind) {
    case Kind::start:
    case Kind::keys:
    case Kind::known:
    case Kind::digest:
      take_stream(line);
      break;
    default:
      take_event(line);
      break;
  }
  show_card();
  wake_the_follower();
}

void NetSession::take_stream(const net::ServerLine& line) {
  if (seat_ < 0) {
    end(1, "the server sent the stream before a seat", "The session ended: the server sent a malformed stream.");
    return;
  }
  const auto taken = follower_.take(line);
  if (taken.broken) {
    end(1, "the server's stream is broken (" + *taken.broken + ")",
        "The session ended: the server's stream is broken (" + *taken.broken + ").");
    return;
  }
  if (taken.is_new && line.kind != Kind::known) stream_text_ += net::server_line_text(line) + '\n';
}

void NetSession::take_event(const net::ServerLine& line) {
  switch (line.kind) {
    case Kind::seat:
    case Kind::watcher: {
      const int seat = line.kind == Kind::seat ? line.number : 0;
      if (seat_ >= 0 && (seat != seat_ || line.room != room_)) {
        end(1, "the server gave another seat on coming back", "The session ended: the server gave another seat.");
        return;
      }
      const bool first = seat_ < 0;
      seat_ = seat;
      room_ = line.room;
      token_ = line.token;
      // A reload comes back here: into the seat, or watching.
      const std::string fragment = (seat_ ? "#join=" : "#watch=") + address_of_seat(seat_ != 0);
      keep_fragment(fragment.c_str());
      if (first && seat_ == 0) flash_net_card(("Watching room " + room_ + ".").c_str());
      if (first && seat_ == 2) flash_net_card(("Joined room " + room_ + " as player 2.").c_str());
      break;
    }
    case Kind::peer:
      if (line.number == seat_) break;
      if (line.text == "joined") {
        other_joined_ = true;
        if (seat_ == 1) flash_net_card("The other player joined.");
      } else {
        away_ = line.text == "left" ? line.number : 0;
        if (!away_) flash_net_card((player(line.number) + " is back.").c_str());
      }
      break;
    case Kind::paused:
      paused_by_ = line.number;
      break;
    case Kind::resumed:
      paused_by_ = 0;
      break;
    case Kind::end:
      if (line.text == "quit") {
        ended_by_quit_ = true;
      } else if (line.text == "gone") {
        std::string who = player(line.number);
        who[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(who[0])));
        end(0, {}, "The session has ended: " + who + " did not come back within a minute.");
      } else {
        end(1, "the server stopped", "The session has ended: the server stopped.");
      }
      break;
    case Kind::refused:
      end(1, "the server refused: " + line.text, "The server refused: " + line.text + ".");
      break;
    default:  // "# watchers N": nothing to show
      break;
  }
}

void NetSession::lost(int attempt) {
  if (over_) return;
  lost_attempt_ = attempt;
  show_card();
}

void NetSession::given_up(const std::string& why) {
  end(1, why, "The session ended: " + why + ".");
}

void NetSession::check() const {
  if (over_) throw *over_;
}

void NetSession::wait_for_more() {
  check();
  // The room ended with QUIT and nothing more comes: the game stops where
  // the stream does, as the room's did.
  if (ended_by_quit_) throw ProgramEnd{0, {}};
  wait_for_a_line();
  check();
}

void NetSession::press(const std::string& key) {
  if (seat_ <= 0 || over_) return;
  send_line(("key " + name_of_key(key)).c_str());
}

void NetSession::pause_pressed() {
  if (seat_ <= 0 || over_) return;
  send_line(paused_by_ ? "resume" : "pause");
}

void NetSession::game_ended(const ProgramEnd& end) {
  if (!over_ && end.status == 0) set_ending("The session has ended: QUIT in the menu.");
  close_socket();
}

void NetSession::out_of_step(std::int64_t tick, std::uint64_t local, std::uint64_t server) {
  const std::string what = "out of step with the room at tick " + std::to_string(tick) + " (local digest " +
                           net::digest_hex(local) + ", the room's " + net::digest_hex(server) + ")";
  say_on_the_console(("turfwick: " + what + ": playing the room's stream again from its start").c_str());
  std::string report = "# " + what + "\n" + stream_text_;
  keep_desync_report(report.c_str());
  flash_net_card("Out of step with the room: playing its stream again.");
  close_socket();
  restart_from_the_stream();
  // The page goes; nothing more is played meanwhile.
  for (;;) wait_for_a_line();
}

void NetSession::end(int status, std::string message, std::string ending) {
  if (over_) return;
  over_ = ProgramEnd{status, std::move(message)};
  set_ending(ending.c_str());
  close_socket();
  // The game may be waiting for more of the stream: it ends from there.
  wake_the_follower();
}

std::string NetSession::player(int seat) const {
  return seat_ > 0 ? "The other player" : "Player " + std::to_string(seat);
}

std::string NetSession::address_of_seat(bool with_token) const {
  net::Address address = request_.address;
  address.room = room_;
  address.token = with_token ? token_ : std::string();
  return net::address_text(address);
}

void NetSession::show_card() const {
  std::string text, link;
  if (over_) {
  } else if (lost_attempt_ > 0) {
    text = "The connection to the server was lost.\nTrying again (" + std::to_string(lost_attempt_) + ")...";
  } else if (seat_ < 0) {
    text = "Connecting to " + net::address_text(request_.address) + "...";
  } else if (away_) {
    text = player(away_) + "'s connection was lost.\nTheir seat is kept for a minute.";
  } else if (paused_by_) {
    text = paused_by_ == seat_ ? "Paused. Pause goes on." : "Paused by player " + std::to_string(paused_by_) + ".";
  } else if (seat_ == 1 && !other_joined_) {
    text = "Waiting for the other player.\nGive them this link:";
    link = taken_string(page_link(("#join=" + address_of_seat(false)).c_str()));
  }
  show_net_card(text.c_str(), link.c_str());
}

}  // namespace platform::web

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* turfwick_net_opened() {
  static std::string first;
  first = platform::web::open_session->opened();
  return first.c_str();
}
EMSCRIPTEN_KEEPALIVE void turfwick_net_line(const char* text) { platform::web::open_session->line(text); }
EMSCRIPTEN_KEEPALIVE void turfwick_net_lost(int attempt) { platform::web::open_session->lost(attempt); }
EMSCRIPTEN_KEEPALIVE void turfwick_net_given_up(const char* why) { platform::web::open_session->given_up(why); }

}
