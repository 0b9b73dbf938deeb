// Network play's options on the window's command line: --host with or
// without where to listen (or a server to open the room on), --join and
// --watch with an address; one at a time, never with --replay.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sdl/command_line.h"

namespace {

// Runs lists of arguments through the window's command-line parser and checks the options it fills
// in or the way it refuses. This helper holds the other two parameters constant, so the tables
// vary the arguments alone. A list that is accepted leaves the exit status unset, while a refused
// one sets it and explains itself in the error text.
platform::sdl::CommandLine parse(const std::vector<std::string>& arguments) {
  return platform::sdl::parse_command_line(arguments, "9.8.7", {"settings", "."});
}

}  // namespace

TEST(NetworkCommandLine, TakesTheWaysToPlayOverTheNetwork) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> host;
    std::string join, watch;
  } cases[] = {
      {{"--host"}, "", "", ""},
      {{"--host", "--mute"}, "", "", ""},
      {{"--host", "7655"}, "7655", "", ""},
      {{"--host=127.0.0.1:0"}, "127.0.0.1:0", "", ""},
      {{"--host", "[::1]:0"}, "[::1]:0", "", ""},
      {{"--host", "ws://example.org:8080"}, "ws://example.org:8080", "", ""},
      {{"--join", "example.org/ABCDE-FGHJK"}, std::nullopt, "example.org/ABCDE-FGHJK", ""},
      {{"--join", "ws://10.0.0.2:7655/abcde-fghjk/0123456789ABCDEFGHJKMNPQRS"}, std::nullopt,
       "ws://10.0.0.2:7655/abcde-fghjk/0123456789ABCDEFGHJKMNPQRS", ""},
      {{"--watch=example.org/ABCDEFGHJK"}, std::nullopt, "", "example.org/ABCDEFGHJK"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.arguments);
    ASSERT_FALSE(parsed.exit_status) << parsed.err;
    EXPECT_EQ(parsed.options.host, c.host) << c.arguments[0];
    EXPECT_EQ(parsed.options.join, c.join);
    EXPECT_EQ(parsed.options.watch, c.watch);
  }
}

TEST(NetworkCommandLine, RefusesBadAddressesAndTwoWaysAtOnce) {
  const std::vector<std::vector<std::string>> refused = {
      {"--host", "70000"},         {"--host", "bad host:7"},       {"--join"},
      {"--join", "example.org"},   {"--join", "example.org/ABC"},  {"--watch", "http://example.org/ABCDE-FGHJK"},
      {"--host", "--join", "example.org/ABCDE-FGHJK"},
      // The server listens on numbers only, and on one port.
      {"--host", "localhost:7000"}, {"--host", "127.0.0.1:80:0"}, {"--host", "[::1]:80:0"},
      {"--join", "a/ABCDE-FGHJK", "--watch", "a/ABCDE-FGHJK"},
      {"--watch", "a/ABCDE-FGHJK", "--replay", "r.txt"},
  };
  for (const auto& arguments : refused) {
    const auto parsed = parse(arguments);
    EXPECT_EQ(parsed.exit_status, 2) << arguments.back();
    EXPECT_EQ(std::count(parsed.err.begin(), parsed.err.end(), '\n'), 1) << parsed.err;
  }
}
