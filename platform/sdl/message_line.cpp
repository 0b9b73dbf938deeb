#include "platform/sdl/message_line.h"

#include <cstdio>

#include "platform/shown_text.h"

namespace platform::sdl {

namespace {

// Room for a message that quotes a few cut names.
constexpr std::size_t longest_message = 400;

}  // namespace

void print_message(const std::string& message) {
  std::fprintf(stderr, "turfwick: %s\n", shown_text(message, longest_message).c_str());
}

}  // namespace platform::sdl
