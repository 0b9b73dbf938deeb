// A line the window program says on standard error: "turfwick: " and the
// message, escaped and cut (platform/shown_text.h), whatever it quotes.
#pragma once

#include <string>

namespace platform::sdl {

void print_message(const std::string& message);

}  // namespace platform::sdl
