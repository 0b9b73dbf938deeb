#include "platform/sdl/network_session.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>

#include "platform/net/stream_lines.h"
#include "platform/network/link.h"
#include "platform/script/script.h"

namespace platform::sdl {

using std::chrono::steady_clock;

namespace {

constexpr auto first_retry = std::chrono::milliseconds(250);
constexpr auto longest_retry = std::chrono::seconds(4);

}  // namespace

std::optional<std::string> this_machines_address() {
  ifaddrs* addresses = nullptr;
  if (getifaddrs(&addresses) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (const ifaddrs* at = addresses; at && !found; at = at->ifa_next) {
    // An interface can be listed without an address.
    if (!at->ifa_addr || at->ifa_addr->sa_family != AF_INET) continue;
    if ((at->ifa_flags & IFF_LOOPBACK) || !(at->ifa_flags & IFF_UP)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(at->ifa_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) found = text;
  }
  freeifaddrs(addresses);
  return found;
}

NetworkSession::NetworkSession(net::Address server, LinkMaker make_link, std::string first,
                               std::chrono::milliseconds retry_for)
    : server_(std::move(server)), make_link_(std::move(make_link)), first_(std::move(first)), retry_for_(retry_for) {
  // Started in the body, when the members the thread uses are built.
  reconnector_ = std::thread([this] { reconnect(); });
}

NetworkSession::~NetworkSession() {
  std::unique_ptr<network::Link> link;
  {
    std::lock_guard lock(wake_);
    stopping_ = true;
    host_ = nullptr;
    link = std::move(link_);
    wake_.wake_all();
  }
  reconnector_.join();
  // And any link installed after the one taken above (connect() refuses
  // once stopping_, so none should be).
  std::unique_ptr<network::Link> late;
  {
    std::lock_guard lock(wake_);
    late = std::move(link_);
  }
  // Their threads may be handing a line over: outside the lock.
  link.reset();
  late.reset();
  closed_links_.clear();
}

void NetworkSession::connect(const std::string& first) {
  auto link = make_link_();
  network::Link* opening = link.get();
  {
    std::lock_guard lock(wake_);
    // The destructor has taken the links: a new one would outlive the session.
    if (stopping_) return;  // `link` never opened: it ends here, with no thread
    if (link_) closed_links_.push_back(std::move(link_));
    link_ = std::move(link);
    closed_why_.reset();
  }
  network::Link::Handlers handlers;
  handlers.line = [this, opening](const std::string& text) {
    std::lock_guard lock(wake_);
    if (link_.get() == opening) take(text);
  };
  handlers.malformed = [this, opening](const std::string& why) {
    std::lock_guard lock(wake_);
    if (link_.get() == opening) malformed(why);
  };
  handlers.closed = [this, opening](const std::string& why) {
    std::lock_guard lock(wake_);
    if (link_.get() == opening) closed(why);
  };
  opening->open(first, std::move(handlers));
}

void NetworkSession::take(const std::string& text) {
  const auto parsed = net::parse_server_line(text);
  if (const auto* bad = std::get_if<net::Malformed>(&parsed)) return malformed(bad->why);
  const auto& line = std::get<net::ServerLine>(parsed);
  using Kind = net::ServerLine::Kind;
  // A return refused because its first message came late is a link too slow
  // for a moment, not a seat gone: its close is tried again like any drop.
  if (lost_ && line.kind == Kind::refused && line.text == net::late_first_message_refusal) return;
  if (line.kind == Kind::end || line.kind == Kind::refused) over_ = true;
  if (host_) {
    // Back only once the room has seated us again: a server that opens
    // and drops must not start the retries over.
    if (lost_ && (line.kind == Kind::seat || line.kind == Kind::watcher)) {
      lost_ = false;
      ++seated_again_;
      // Before the stream comes again: what was taken is skipped.
      host_->connection_back();
      wake_.wake_all();
    }
    host_->line(line);
    return;
  }
  switch (line.kind) {
    case Kind::seat:
      seat_ = NetworkSeat{line.number, line.room, line.token, {}};
      break;
    case Kind::watcher:
      seat_ = NetworkSeat{0, line.room, {}, {}};
      break;
    case Kind::start:
      start_ = parse_time_of_day(line.text);
      break;
    case Kind::refused:
      refused_ = line.text;
      break;
    default:
      break;
  }
  early_.push_back(text);
  wake_.wake_all();
}

void NetworkSession::malformed(const std::string& why) {
  over_ = true;
  if (host_) {
    host_->malformed(why);
  } else {
    refused_ = "a malformed line (" + why + ")";
    malformed_ = why;  // after open(), the host is told as it comes
  }
  wake_.wake_all();
}

void NetworkSession::closed(const std::string& why) {
  closed_why_ = why.empty() ? "closed" : why;
  // A new link that fails while lost_ is set just leaves its reason in closed_why_, so the message
  // is printed once for a drop.
  if (host_ && !over_ && !stopping_ && seat_ && !lost_) {
    lost_ = true;
    std::fprintf(stderr, "turfwick: the connection to the server was lost (%s); trying again\n", closed_why_->c_str());
  }
  wake_.wake_all();
}

std::variant<NetworkSession::Opened, SessionEnd> NetworkSession::open(std::chrono::milliseconds longest,
                                                                     std::stop_token quit) {
  const SessionEnd left{0, "you have left the session"};
  if (quit.stop_requested()) return left;
  connect(first_);
  const auto until = steady_clock::now() + longest;
  // A quit signal wakes the wait: the end's watchdog gives the program a moment only.
  const std::stop_callback woken(quit, [this] {
    std::lock_guard lock(wake_);
    wake_.wake_all();
  });
  std::lock_guard lock(wake_);
  for (;;) {
    if (quit.stop_requested()) return left;
    if (refused_) return SessionEnd{1, "the server refused: " + *refused_};
    if (seat_ && start_) return Opened{*seat_, *start_};
    if (closed_why_)
      return SessionEnd{1, "cannot reach the server at " + net::address_text(server_) + " (" + *closed_why_ + ")"};
    if (steady_clock::now() >= until)
      return SessionEnd{1, "no answer from the server at " + net::address_text(server_)};
    wake_.wait_until(until);
  }
}

void NetworkSession::attach(NetworkWindowHost& host) {
  std::lock_guard lock(wake_);
  host_ = &host;
  for (const auto& text : early_) {
    const auto parsed = net::parse_server_line(text);
    host.line(std::get<net::ServerLine>(parsed));
  }
  early_.clear();
  if (malformed_) host.malformed(*malformed_);
  // A drop before the host was there.
  if (closed_why_ && !over_) lost_ = true;
  wake_.wake_all();
}

void NetworkSession::send(const std::string& line) {
  std::lock_guard lock(wake_);
  // A line sent while the connection is lost is dropped, not queued.
  if (link_ && !lost_) link_->send(line);
}

void NetworkSession::reconnect() {
  std::unique_lock lock(wake_);
  for (;;) {
    while (!stopping_ && !lost_) wake_.wait_until(steady_clock::now() + std::chrono::hours(1));
    if (stopping_) return;
    const auto lost_at = steady_clock::now();
    const auto give_up_at = lost_at + retry_for_;
    const std::string again =
        seat_->seat == 0 ? "watch " + seat_->room : "join " + seat_->room + " " + seat_->token;
    auto wait = first_retry;
    for (int attempt = 1; lost_ && !over_ && !stopping_; ++attempt) {
      if (host_) host_->connection_lost(attempt);
      const auto next = steady_clock::now() + wait;
      while (!stopping_ && steady_clock::now() < next) wake_.wait_until(next);
      if (stopping_) return;
      if (steady_clock::now() > give_up_at) {
        over_ = true;
        lost_ = false;
        if (host_) host_->connection_given_up(closed_why_.value_or("no answer"));
        break;
      }
      wait = std::min<std::chrono::milliseconds>(wait * 2, longest_retry);
      // The old link ends here, outside the lock: its thread may be
      // waiting for it.
      std::vector<std::unique_ptr<network::Link>> ended;
      ended.swap(closed_links_);
      lock.unlock();
      ended.clear();
      const int seated_before = seated_again_;
      connect(again);
      lock.lock();
      // Seated again (lost_ goes false), ended by the room, or closed again;
      // a server that holds the connection and never answers is given up too.
      while (!stopping_ && lost_ && !over_ && !closed_why_ && steady_clock::now() < give_up_at)
        wake_.wait_until(give_up_at);
      // Seated and dropped again before this thread looked: a new loss, whose
      // tries start afresh.
      if (seated_again_ != seated_before) break;
    }
    // The room ended the session while it was coming back.
    if (over_) lost_ = false;
  }
}

}  // namespace platform::sdl
