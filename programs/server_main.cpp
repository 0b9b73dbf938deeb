// turfwick-server: rooms of network play for the window and the page, each
// room's game in its own turfwick-headless --room (see platform/network/server.h).
//
//   turfwick-server [--port P] [--bind ADDRESS] [--max-rooms N] [--max-rooms-per-address N]
//                   [--max-watchers N] [--origin ORIGIN ...] [--proxy ADDRESS ...]
//
// It prints where it listens and serves until SIGINT or SIGTERM. Exit status:
// 0 after a signal, 1 when it cannot listen, 2 for a bad command line.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/network/server.h"

namespace {

const char* const usage =
    "usage: turfwick-server [--port P] [--bind ADDRESS] [--max-rooms N] [--max-rooms-per-address N]\n"
    "                       [--max-watchers N] [--origin ORIGIN ...] [--proxy ADDRESS ...]";

const char* const help =
    "Serves rooms of network play to the window and the page.\n"
    "\n"
    "  --port P          the TCP port (default 7654; 0 for any free one)\n"
    "  --bind ADDRESS    the address to listen on (default 0.0.0.0; :: for IPv6 too)\n"
    "  --max-rooms N     at most N rooms at once (default 1000)\n"
    "  --max-rooms-per-address N\n"
    "                    at most N of them hosted from one address (default 16)\n"
    "  --max-watchers N  at most N watchers in each room (default 100)\n"
    "  --origin ORIGIN   a page's origin allowed to connect (e.g. https://example.org);\n"
    "                    more than one may be given; none: any\n"
    "  --proxy ADDRESS   the numeric address of a proxy in front (a TLS proxy for\n"
    "                    wss://): its connections count against the address its\n"
    "                    X-Forwarded-For header ends with; more than one may be given\n"
    "  --help, --version\n";

struct Refusal {
  std::string message;
};

long whole(const std::string& option, const std::string& text, long low, long high) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
    throw Refusal{option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  return value;
}

// SCHEME://HOST[:PORT] in lower case with no path, or "null" (a page from disk).
bool browsers_origin(const std::string& text) {
  if (text == "null") return true;
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string::npos || scheme_end == 0 || scheme_end + 3 == text.size()) return false;
  const auto plain = [](const std::string_view part, const std::string_view marks) {
    return std::all_of(part.begin(), part.end(), [&](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || marks.find(c) != std::string_view::npos;
    });
  };
  // The scheme's own port the browser leaves out.
  if ((text.starts_with("https://") && text.ends_with(":443")) || (text.starts_with("http://") && text.ends_with(":80")))
    return false;
  const std::string_view whole = text;
  return plain(whole.substr(0, scheme_end), "+-.") && plain(whole.substr(scheme_end + 3), "-.:[]");
}

platform::network::ServerOptions parse_options(int argc, char** argv) {
  platform::network::ServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw Refusal{option + " needs a value\n" + usage};
      return argv[++i];
    };
    if (option == "--port") {
      options.port = static_cast<int>(whole(option, value(), 0, 65535));
    } else if (option == "--bind") {
      // Refused here, not when it fails to listen: a name is a bad command line.
      options.bind = value();
      if (!platform::network::numeric_address(options.bind))
        throw Refusal{"--bind takes a numeric address (such as 127.0.0.1 or ::), not " + options.bind.substr(0, 40)};
    } else if (option == "--max-rooms") {
      options.max_rooms = static_cast<std::size_t>(whole(option, value(), 1, 100000));
    } else if (option == "--max-rooms-per-address") {
      options.rooms_per_address = static_cast<std::size_t>(whole(option, value(), 1, 100000));
    } else if (option == "--max-watchers") {
      options.max_watchers = static_cast<std::size_t>(whole(option, value(), 0, 100000));
    } else if (option == "--origin") {
      // Matched as the browser writes it: anything else would shut out every page, unsaid.
      const std::string origin = value();
      if (!browsers_origin(origin))
        throw Refusal{"--origin takes a page's origin as a browser sends it (such as https://example.org, "
                      "with no path, capital or default port), not " + origin.substr(0, 40)};
      options.origins.push_back(origin);
    } else if (option == "--proxy") {
      const std::string proxy = value();
      if (!platform::network::numeric_address(proxy))
        throw Refusal{"--proxy takes a numeric address, not " + proxy.substr(0, 40)};
      options.proxies.push_back(proxy);
    } else {
      throw Refusal{"unknown option " + option.substr(0, 40) + "\n" + usage};
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << usage << "\n\n" << help;
      return 0;
    }
    if (argument == "--version") {
      std::cout << "turfwick-server " TURFWICK_VERSION "\n";
      return 0;
    }
  }
  platform::network::ServerOptions options;
  try {
    options = parse_options(argc, argv);
  } catch (const Refusal& refusal) {
    std::cerr << "turfwick-server: " << refusal.message << '\n';
    return 2;
  }
  // Each room holds two pipes and each connection a socket: 1,000 rooms and
  // thousands of connections need more descriptors than the usual 1,024.
  rlimit descriptors{};
  if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur < descriptors.rlim_max) {
    descriptors.rlim_cur = descriptors.rlim_max;
    setrlimit(RLIMIT_NOFILE, &descriptors);
  }
  // The signals wait for this thread alone; the server's thread never sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  platform::network::Server server(options);
  try {
    server.start();
  } catch (const std::exception& error) {
    std::cerr << "turfwick-server: " << error.what() << '\n';
    return 1;
  }
  std::cout << "turfwick-server: listening on " << server.where() << std::endl;
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  server.stop();
  return 0;
}
